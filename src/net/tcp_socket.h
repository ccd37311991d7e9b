// A self-contained TCP connection with optional TLS that waits for readiness
// itself, with time-outs. For worker threads such as the soundpack updater's
// HTTP client; the game connection uses the socket world instead.
//
// Every wait blocks the calling thread for at most the given time in
// milliseconds; a negative time waits without limit.
//
// Read and write results: a positive count of bytes moved; 0 for "nothing now,
// try again" (would block, interrupted, TLS wants more I/O, the wait timed out,
// or a null/empty buffer); -1 when the connection is finished, after which the
// socket is closed and unconnected. After -1 from a read, read_error() 0 means
// the peer ended the stream in an orderly way; anything else is the failure code.
#pragma once

#include <cstdint>
#include <netinet/in.h>
#include <openssl/ssl.h>

#include "net/network_socket.h"

class kest_tcp_socket {
public:
    enum state_t : int32_t { unconnected = 1, connecting = 2, tls_connecting = 4, connected = 8 };

    kest_tcp_socket() = default;
    // Reports "socket not closed." when still open, then closes; frees the TLS object.
    ~kest_tcp_socket();
    kest_tcp_socket(const kest_tcp_socket&) = delete;
    kest_tcp_socket& operator=(const kest_tcp_socket&) = delete;

    // Only while unconnected; 1 on success, 0 (reported) otherwise.
    int32_t enable_ssl();
    int32_t disable_ssl();
    // The name sent in the TLS handshake as the server name (SNI). Null or a
    // literal address sends none. At most 255 characters are kept.
    void set_tls_host_name(const char* host);

    // Connects to address (its port is ignored) at port and, with TLS enabled,
    // completes the handshake, all within timeout_ms. 1 when connected, -1 on
    // failure (write_error() says why), 0 when no TLS object could be created
    // (the socket then stays connecting with its handle open; close() it).
    int32_t start_nonblocking_connect(const sockaddr_in& address, int32_t port, int32_t timeout_ms);
    // Polls a pending TCP connect without waiting and returns the state.
    int32_t update_state();

    int32_t nonblocking_read(void* buffer, int32_t size);
    // Waits up to timeout_ms for data, then reads. With TLS, bytes already
    // decrypted are returned without waiting.
    int32_t timed_read(void* buffer, int32_t size, int32_t timeout_ms);
    // Waits up to timeout_ms for writability, then writes once (one send or one
    // TLS record); the caller loops over partial writes.
    int32_t nonblocking_write(const void* data, int32_t length, int32_t timeout_ms);
    // State unconnected, handle closed. The TLS object stays until the next connect.
    void close();

    int32_t state() const { return state_; }
    int32_t read_error() const { return read_error_; }
    int32_t write_error() const { return write_error_; }
    bool ssl_enabled() const { return ssl_enabled_; }
    SSL* tls_object() const { return ssl_; }

private:
    int32_t ssl_try_connect(bool blocking, int64_t deadline_ms);
    int32_t ssl_retry_connect();
    int32_t finish_handshake(int64_t deadline_ms);
    int32_t fail_write(int32_t code);
    int32_t fail_read(int32_t code);

    SSL* ssl_ = nullptr;
    bool ssl_enabled_ = false;
    kest_network_socket socket_;
    sockaddr_in peer_{};
    int32_t state_ = unconnected;
    int32_t read_error_ = 0;
    int32_t write_error_ = 0;
    int16_t handshake_wants_ = KEST_WAIT_READ;  // the direction the unfinished handshake waits for
    char host_name_[256] = {};
};
