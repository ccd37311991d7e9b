/*
 * Runs one TCP connection, with TLS on top when enabled, through the states unconnected,
 * connecting, tls_connecting and connected; without TLS the third is skipped. The TLS choice and
 * host name are read when the handshake is set up, so they must be in place before connecting. The
 * connect and handshake steps return 1 when done, 0 when they must wait and -1 on failure. Reads
 * and writes return a byte count, 0 when nothing could be moved yet, or -1. Failures on an open
 * connection go through fail_read() or fail_write(), which keep the reason and close the socket.
 */
#include "net/tcp_socket.h"

#include <chrono>
#include <cstring>
#include <poll.h>

#include "core/notify.h"
#include "net/name_lookup.h"
#include "net/tls_context.h"

namespace {

int64_t monotonic_ms() {
    using namespace std::chrono;
    // The steady clock is not moved by changes to the system time, so deadlines keep their length.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// -1 when there is no deadline; otherwise the milliseconds left (at least 0).
int32_t time_left(int64_t deadline_ms) {
    if (deadline_ms < 0) return -1;
    int64_t left = deadline_ms - monotonic_ms();
    return left > 0 ? static_cast<int32_t>(left) : 0;
}

void report(const char* message, uint32_t flags) { library_code_notify(message, flags, KEST_AREA_SOCKET); }

}  // namespace

kest_tcp_socket::~kest_tcp_socket() {
    if (socket_.is_open()) {
        report("Error in ~kest_tcp_socket(), socket not closed.", KEST_NOTIFY_SOFTFAIL);
        socket_.close();
    }
    // SSL_free accepts null, and it does not close the descriptor given through SSL_set_fd; that
    // is left to socket_.
    SSL_free(ssl_);
}

// Only sets the flag; the TLS object is created by ssl_try_connect() once TCP is up. A repeated
// call is reported but still returns 1.
int32_t kest_tcp_socket::enable_ssl() {
    if (state_ != unconnected) {
        report("Error in kest_tcp_socket::enable_ssl(), socket not in unconnected state.", KEST_NOTIFY_SOFTFAIL);
        return 0;
    }
    if (ssl_enabled_) report("Error in kest_tcp_socket::enable_ssl(), ssl already enabled.", KEST_NOTIFY_SOFTFAIL);
    ssl_enabled_ = true;
    return 1;
}

int32_t kest_tcp_socket::disable_ssl() {
    if (state_ != unconnected) {
        report("Error in kest_tcp_socket::disable_ssl(), socket not in unconnected state.", KEST_NOTIFY_SOFTFAIL);
        return 0;
    }
    ssl_enabled_ = false;
    // Reads and writes choose TLS by testing ssl_, not the flag, so an object left from an earlier
    // connection would send a plain one down the TLS path.
    SSL_free(ssl_);
    ssl_ = nullptr;
    return 1;
}

void kest_tcp_socket::set_tls_host_name(const char* host) {
    // The name stays empty for null or a numeric address, and the handshake then sends no server
    // name: that extension carries DNS names, not IP literals.
    host_name_[0] = 0;
    if (host && !kest_is_dotted_quad(host)) {
        strncpy(host_name_, host, sizeof host_name_ - 1);
        // strncpy writes no terminator when the name fills the space, so a longer name is cut and
        // ended here.
        host_name_[sizeof host_name_ - 1] = 0;
    }
}

int32_t kest_tcp_socket::fail_write(int32_t code) {
    write_error_ = code;
    close();
    return -1;
}

// The code outlives the close, so the caller can read it after the -1. Code 0 means that the peer
// ended the connection in an orderly way.
int32_t kest_tcp_socket::fail_read(int32_t code) {
    read_error_ = code;
    close();
    return -1;
}

// Leaves ssl_ allocated; it is freed by the next TLS connect, by disable_ssl() or by the
// destructor.
void kest_tcp_socket::close() {
    state_ = unconnected;
    socket_.close();
}

// The socket is non-blocking but the call is not: it waits for the connect and the handshake until
// the time-out, or without limit when timeout_ms is negative.
int32_t kest_tcp_socket::start_nonblocking_connect(const sockaddr_in& address, int32_t port, int32_t timeout_ms) {
    if (state_ == connecting || state_ == tls_connecting) {
        // A refused second start sets the code but leaves the existing connection alone, hence no
        // fail_write() here.
        write_error_ = KEST_SOCKET_IN_PROGRESS;
        return -1;
    }
    if (state_ == connected) {
        write_error_ = KEST_SOCKET_IS_CONNECTED;
        return -1;
    }
    // One deadline covers both phases. With a time-out of 5000 ms and a TCP connect that takes
    // 1200, about 3800 remain for the handshake.
    int64_t deadline = timeout_ms >= 0 ? monotonic_ms() + timeout_ms : -1;
    if (socket_.is_open()) {
        report("Error in kest_tcp_socket::start_nonblocking_connect(), socket not closed.", KEST_NOTIFY_SOFTFAIL);
        socket_.close();
    }
    if (!socket_.create()) {
        report("Error in kest_tcp_socket::start_nonblocking_connect(), unable to create new socket?",
               KEST_NOTIFY_HARDFAIL);
        write_error_ = KEST_SOCKET_OUT_OF_DESCRIPTORS;
        return -1;
    }
    state_ = connecting;
    peer_ = sockaddr_in{};
    peer_.sin_family = AF_INET;
    peer_.sin_port = htons(static_cast<uint16_t>(port));
    peer_.sin_addr = address.sin_addr;
    socket_.set_nonblocking();

    int32_t result = socket_.connect(peer_);
    // The connect may finish at once. A plain connection is then complete and returns 1 from here.
    if (result == 0 || result == KEST_SOCKET_IS_CONNECTED) {
        write_error_ = 0;
        int32_t tls = ssl_try_connect(false, deadline);
        if (tls != 0) return tls;
    } else {
        write_error_ = result;
        // A retryable code means the connect is under way, and the wait below picks up its
        // outcome.
        if (!kest_network_socket_error_is_retryable(result) && result != KEST_SOCKET_ALREADY) return fail_write(result);
    }

    // The result is negative for a failed wait, 0 for a time-out, and otherwise a set of poll
    // flags.
    int32_t ready = socket_.wait(KEST_WAIT_WRITE, time_left(deadline));
    if (ready < 0) return fail_write(KEST_SOCKET_UNKNOWN_ERROR);
    if (ready == 0) return fail_write(KEST_SOCKET_TIMED_OUT);
    if ((ready & (POLLERR | POLLHUP | POLLNVAL)) || !(ready & POLLOUT)) {
        // A failed connect shows up as writable with the reason in SO_ERROR.
        int32_t error = socket_.pending_error();
        return fail_write(error != KEST_SOCKET_NO_ERROR ? error : KEST_SOCKET_CONNECTION_RESET);
    }
    // A connect that was done at once may have left its handshake waiting:
    // finish that handshake instead of starting a new one.
    if (state_ == tls_connecting) return finish_handshake(deadline);
    return ssl_try_connect(true, deadline);
}

int32_t kest_tcp_socket::ssl_try_connect(bool blocking, int64_t deadline_ms) {
    if (!ssl_enabled_) {
        state_ = connected;
        return 1;
    }
    const char* failure = nullptr;
    if (state_ != connecting) {
        failure = "Error in kest_tcp_socket::ssl_try_connect(), socket not in connecting state.";
    } else {
        // Drops the object of an earlier connection, since each connection starts with a fresh TLS
        // session object.
        SSL_free(ssl_);
        SSL_CTX* context = kest_ssl_context();
        kest_ssl_clear_errors();
        ssl_ = context ? SSL_new(context) : nullptr;
        if (!ssl_) {
            report("Unable to allocate SSL struct in kest_tcp_socket::ssl_try_connect(), did you run "
                   "kest_ssl_network_startup()?",
                   KEST_NOTIFY_SOFTFAIL);
            kest_ssl_report_library_error(0);
            return 0;
        }
        if (SSL_set_cipher_list(ssl_, kest_ssl_cipher_list) != 1)
            failure = "Error in kest_tcp_socket::ssl_try_connect(), unable to set cipher list?";
        else if (SSL_set_fd(ssl_, socket_.handle()) != 1)
            failure = "Error in kest_tcp_socket::ssl_try_connect(), set_fd failed?";
        else if (host_name_[0])
            SSL_set_tlsext_host_name(ssl_, host_name_);
    }
    if (failure) {
        report(failure, KEST_NOTIFY_SOFTFAIL);
        return fail_write(KEST_SOCKET_CONNECTION_RESET);
    }
    SSL_set_connect_state(ssl_);
    state_ = tls_connecting;
    // The non-blocking form makes a single attempt, so 0 leaves the state at tls_connecting with
    // the handshake unfinished.
    if (!blocking) return ssl_retry_connect();
    return finish_handshake(deadline_ms);
}

// Drives the handshake to its end, waiting for the socket in between, but never
// past the connect's deadline: a peer that accepts and then stays silent must
// not hold the calling thread forever.
int32_t kest_tcp_socket::finish_handshake(int64_t deadline_ms) {
    for (;;) {
        int32_t result = ssl_retry_connect();
        if (result != 0) return result;
        // Waits in the direction OpenSSL last asked for. Waiting for writability while the peer's
        // answer is due would return at once and spin.
        int32_t ready = socket_.wait(handshake_wants_, time_left(deadline_ms));
        if (ready == 0) return fail_write(KEST_SOCKET_TIMED_OUT);
        // A retryable wait error goes round again, still bound by the deadline. Error flags on the
        // handle are positive and pass through, so the next SSL_connect meets the failure.
        if (ready < 0 && !kest_network_socket_error_is_retryable(ready)) return fail_write(ready);
    }
}

int32_t kest_tcp_socket::ssl_retry_connect() {
    if (!ssl_) {
        report("Error in kest_tcp_socket::ssl_retry_connect(), NULL ssl context?", KEST_NOTIFY_SOFTFAIL);
        return fail_write(KEST_SOCKET_CONNECTION_RESET);
    }
    // OpenSSL collects errors in a per-thread queue; entries left by earlier calls could be
    // mistaken for the outcome of this one.
    kest_ssl_clear_errors();
    int result = SSL_connect(ssl_);
    if (result == 1) {
        state_ = connected;
        return 1;
    }
    int kind = kest_ssl_error_kind(ssl_, result);
    if (kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE) {
        // Remembered for finish_handshake(), as a handshake can need either direction at any step.
        handshake_wants_ = kind == SSL_ERROR_WANT_READ ? KEST_WAIT_READ : KEST_WAIT_WRITE;
        return 0;
    }
    if (kind == SSL_ERROR_ZERO_RETURN) {
        report("Controlled ssl close in kest_tcp_socket::ssl_retry_connect(), bailing.", KEST_NOTIFY_PWARN);
    } else if (result == 0) {
        report("Warning in kest_tcp_socket::ssl_retry_connect(), SSL connect failed due to protocol issue.",
               KEST_NOTIFY_PWARN);
    } else {
        report("SSL connect failed in kest_tcp_socket::ssl_retry_connect().", KEST_NOTIFY_PWARN);
        kest_ssl_report_library_error(kind);
    }
    return fail_write(KEST_SOCKET_CONNECTION_RESET);
}

// Polls a pending connect once without waiting. A result of 0 matches no branch and leaves the
// state at connecting.
int32_t kest_tcp_socket::update_state() {
    if (state_ != connecting) return state_;
    int32_t ready = socket_.wait(KEST_WAIT_WRITE, 0);
    // Negative codes must be handled before the flag tests, because their set high bits would
    // match poll flags.
    if (ready < 0) {
        write_error_ = ready;
        if (!kest_network_socket_error_is_retryable(ready)) close();
    } else if (ready & (POLLERR | POLLHUP | POLLNVAL)) {
        int32_t error = socket_.pending_error();
        fail_write(error != KEST_SOCKET_NO_ERROR ? error : KEST_SOCKET_CONNECTION_RESET);
    } else if (ready & POLLOUT) {
        ssl_try_connect(false, -1);
    }
    return state_;
}

int32_t kest_tcp_socket::nonblocking_read(void* buffer, int32_t size) {
    if (state_ != connected) {
        read_error_ = KEST_SOCKET_NOT_CONNECTED;
        return -1;
    }
    if (!buffer || size <= 0) return 0;
    if (ssl_) {
        kest_ssl_clear_errors();
        int result = SSL_read(ssl_, buffer, size);
        if (result > 0) return result;
        int kind = kest_ssl_error_kind(ssl_, result);
        // TLS may have to write before it can read, for instance to answer a key update, so both
        // kinds just mean that no data is available yet.
        if (kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE) return 0;
        // The second case is a peer that closed TCP without a TLS close message: a system-call
        // failure with no error code behind it. Both end with -1 and read_error_ 0.
        bool orderly = kind == SSL_ERROR_ZERO_RETURN ||
                       (kind == SSL_ERROR_SYSCALL && kest_network_socket_last_error() == KEST_SOCKET_NO_ERROR);
        if (orderly) return fail_read(0);
        report("Unexpected ssl close in kest_tcp_socket::nonblocking_read().", KEST_NOTIFY_INFO);
        kest_ssl_report_library_error(kind);
        return fail_read(KEST_SOCKET_CONNECTION_RESET);
    }
    int32_t result = socket_.recv(buffer, size);
    if (result > 0) return result;
    // A recv of 0 bytes into a buffer of at least one byte means that the peer has finished
    // sending.
    if (result == 0) return fail_read(0);
    read_error_ = result;
    // The code stays in read_error_ although the connection lives on, so it matters only after a
    // -1.
    if (kest_network_socket_error_is_retryable(result)) return 0;
    return fail_read(result);
}

int32_t kest_tcp_socket::timed_read(void* buffer, int32_t size, int32_t timeout_ms) {
    if (state_ != connected) {
        read_error_ = KEST_SOCKET_NOT_CONNECTED;
        return -1;
    }
    if (!buffer || size < 1) return 0;
    if (ssl_) {
        // Decrypted bytes may already sit in the TLS object, where a wait on the handle would not
        // notice them and could run to its time-out with data at hand.
        int32_t result = nonblocking_read(buffer, size);
        if (result != 0) return result;
    }
    int32_t ready = socket_.wait(KEST_WAIT_READ, timeout_ms);
    if (ready == 0) return 0;
    if (ready < 0) {
        if (kest_network_socket_error_is_retryable(ready)) return 0;
        return fail_read(ready);
    }
    if (ready & POLLNVAL) return fail_read(KEST_SOCKET_CONNECTION_RESET);
    // An error or hang-up is read like data: the read reports what happened.
    if (ready & (POLLIN | POLLERR | POLLHUP)) return nonblocking_read(buffer, size);
    return 0;
}

// Waits up to timeout_ms for room, then makes one attempt. The count may be below length, and the
// caller has to offer the rest again.
int32_t kest_tcp_socket::nonblocking_write(const void* data, int32_t length, int32_t timeout_ms) {
    if (state_ != connected) {
        write_error_ = KEST_SOCKET_NOT_CONNECTED;
        return -1;
    }
    if (!data || length <= 0) return 0;
    int32_t ready = socket_.wait(KEST_WAIT_WRITE, timeout_ms);
    if (ready == 0) return 0;
    if (ready < 0) return fail_write(KEST_SOCKET_UNKNOWN_ERROR);
    if (ready & (POLLERR | POLLNVAL)) {
        int32_t error = socket_.pending_error();
        return fail_write(error != KEST_SOCKET_NO_ERROR ? error : KEST_SOCKET_CONNECTION_RESET);
    }
    if (!(ready & POLLOUT)) return 0;
    if (state_ != connected) {
        write_error_ = KEST_SOCKET_NOT_CONNECTED;
        return -1;
    }
    if (ssl_) {
        kest_ssl_clear_errors();
        // After a 0 result OpenSSL expects the repeated call to carry the same bytes, since part
        // of their record may already be on its way.
        int result = SSL_write(ssl_, data, length);
        if (result > 0) return result;
        int kind = kest_ssl_error_kind(ssl_, result);
        if (kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE) return 0;
        if (kind == SSL_ERROR_ZERO_RETURN) {
            report("Clean SSL shutdown in kest_tcp_socket::nonblocking_write().", KEST_NOTIFY_INFO);
            // Code 0 marks an orderly end here too, as it does on the read side.
            return fail_write(0);
        }
        report("Unexpected ssl close in kest_tcp_socket::nonblocking_write().", KEST_NOTIFY_INFO);
        return fail_write(KEST_SOCKET_CONNECTION_RESET);
    }
    int32_t result = socket_.send(data, length);
    if (result >= 0) return result;
    write_error_ = result;
    // No room counts as 0 bytes written and keeps the connection; other codes close it.
    if (kest_network_socket_error_is_retryable(result)) return 0;
    return fail_write(result);
}
