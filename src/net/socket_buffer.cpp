/*
 * Moves outgoing bytes from pooled buffers to a socket, plain or through TLS. A buffer is taken
 * empty, filled elsewhere, then offered to try_write() until that returns 0. The written field
 * carries the progress from one call to the next, so a partly sent buffer resumes where it
 * stopped.
 */
#include "net/socket_buffer.h"

#include "core/bulk_pool.h"
#include "core/notify.h"
#include "core/string_buffer.h"
#include "net/tls_context.h"

namespace {

constexpr int max_interrupted_attempts = 5;

kest_bulk_pool& pool() {
    // Never destroyed: buffers may still be queued on sockets while the process ends.
    static kest_bulk_pool& instance = *new kest_bulk_pool("kest_socket_buffer", sizeof(kest_socket_buffer), 65536);
    return instance;
}

}  // namespace

kest_socket_buffer* kest_socket_buffer::take() {
    auto* buffer = static_cast<kest_socket_buffer*>(pool().take());
    // Only the three header fields are reset. The data array keeps whatever the memory held
    // before, so nothing past length may be read.
    buffer->next = nullptr;
    buffer->length = 0;
    buffer->written = 0;
    return buffer;
}

void kest_socket_buffer::release(kest_socket_buffer* buffer) { pool().give_back(buffer); }

void kest_socket_buffer::release_chain(kest_socket_buffer* first) {
    while (first) {
        // The link is read before the release, because the buffer belongs to the pool afterwards.
        kest_socket_buffer* next = first->next;
        release(first);
        first = next;
    }
}

int32_t kest_socket_buffer::try_write(SSL* tls, kest_network_socket& socket) {
    for (int attempt = 0; attempt < max_interrupted_attempts; ++attempt) {
        int32_t rest = length - written;
        if (rest <= 0) {
            kest_string_buffer line;
            line.append_printf("Error in kest_socket_buffer::try_write(), data size was zero?  xlen was %d.", length);
            library_code_notify(line.text(), KEST_NOTIFY_SOFTFAIL, KEST_AREA_SERVER_SOCKET);
            return 0;
        }
        int32_t count;
        if (tls) {
            kest_ssl_clear_errors();
            count = SSL_write(tls, data + written, rest);
            // A TLS failure counts as zero bytes: written stays put, the result is 1, and the next
            // call starts at the same byte.
            if (count < 0) count = 0;
        } else {
            count = socket.send(data + written, rest);
            if (count < 0) {
                switch (count) {
                case KEST_SOCKET_WOULD_BLOCK: return 1;
                // Tries the send again at once; after five interruptions in a row the loop ends
                // and the result is -1.
                case KEST_SOCKET_INTERRUPTED: continue;
                case KEST_SOCKET_TIMED_OUT:
                case KEST_SOCKET_HOST_UNREACHABLE:
                case KEST_SOCKET_CONNECTION_RESET:
                case KEST_SOCKET_BROKEN_PIPE: return -1;
                default: {
                    kest_string_buffer line;
                    line.append_printf(
                        "Error in kest_socket_buffer::try_write(), write failed with kest_network_socket error code %d.",
                        count);
                    library_code_notify(line.text(), KEST_NOTIFY_PWARN, KEST_AREA_SERVER_SOCKET);
                    return -1;
                }
                }
            }
        }
        if (count >= rest) {
            written = length;
            return 0;
        }
        // With length 1000 and written 400, rest is 600; a count of 250 moves written to 650 and
        // leaves 350 for the next call.
        written = static_cast<uint16_t>(written + count);
        return 1;
    }
    return -1;
}
