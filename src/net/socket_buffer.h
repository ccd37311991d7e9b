// A pooled chunk of outgoing bytes that remembers how much of it has been
// written; the outgoing queue of a socket is made of them. Buffers come from
// the "kest_socket_buffer" bulk pool and are never returned to the heap, so
// the per-frame path allocates nothing once the pool has grown. Main-loop
// thread only: the pool is not locked.
#pragma once

#include <cstdint>
#include <openssl/ssl.h>

#include "net/network_socket.h"

struct kest_socket_buffer {
    static constexpr int32_t capacity = 32000;  // bytes of data

    kest_socket_buffer* next;  // link for queues
    uint16_t length;           // valid data bytes
    uint16_t written;          // of those, bytes already written
    uint8_t data[capacity];

    // An empty buffer (no link, nothing valid) from the pool.
    static kest_socket_buffer* take();
    static void release(kest_socket_buffer* buffer);
    // Releases the buffer and every buffer linked after it; null does nothing.
    static void release_chain(kest_socket_buffer* first);

    // Writes the unwritten part, through tls when given, else with a plain send.
    // 0 when everything has been written, 1 when some or none was written and
    // the rest must wait, -1 when the connection failed. Through TLS a failure
    // shows up on the read side instead, so the result is then never -1.
    int32_t try_write(SSL* tls, kest_network_socket& socket);
};
