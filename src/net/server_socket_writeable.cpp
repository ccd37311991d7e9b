/*
 * Drives an outgoing connection from connect through the optional TLS handshake to ordered
 * sending, reading and closing. Readiness events enter through read_fd() and write_fd(), which
 * pick their action from the connection state; outcomes leave through virtual handlers. Every step
 * is non-blocking, so an unfinished one simply returns and is tried again on a later event.
 * Closing only sets a close time for the sweep, and one shared flag keeps close handlers from
 * re-entering each other. A partly written buffer is kept here and must be finished before the
 * subclass is asked for another.
 */
#include "net/server_socket_writeable.h"

#include <cstdio>

#include <arpa/inet.h>
#include <cstring>

#include "core/notify.h"
#include "core/string_buffer.h"
#include "net/main_loop.h"
#include "net/name_lookup.h"
#include "net/socket_buffer.h"
#include "net/tls_context.h"

namespace {

void report(const char* message, uint32_t flags) { library_code_notify(message, flags, KEST_AREA_SERVER_SOCKET); }

}  // namespace

kest_server_socket_writeable::kest_server_socket_writeable(int32_t port, bool make_ssl)
    : kest_server_socket(writeable_kind) {
    port_ = port;
    if (make_ssl) make_ssl_capable();
}

// A partly written buffer has already left the subclass's queue, so this object is its only holder
// and has to release it.
kest_server_socket_writeable::~kest_server_socket_writeable() { kest_socket_buffer::release_chain(requeued_); }

void kest_server_socket_writeable::make_ssl_capable() {
    if (ssl_) {
        report("Error in kest_server_socket_writeable::make_ssl_capable(), socket already SSL enabled.",
               KEST_NOTIFY_SOFTFAIL);
        return;
    }
    // OpenSSL keeps errors in a per-thread queue. Entries left by an earlier call, perhaps for
    // another socket, would be mistaken for the outcome of this one, so the queue is emptied
    // before each group of TLS calls.
    kest_ssl_clear_errors();
    SSL_CTX* context = kest_ssl_context();
    ssl_ = context ? SSL_new(context) : nullptr;
    if (!ssl_) {
        library_code_notify("Unable to allocate SSL struct in kest_server_socket_writeable::make_ssl_capable()!",
                            KEST_NOTIFY_SOFTFAIL, KEST_AREA_SSL);
        kest_ssl_report_library_error(0);
    }
}

void kest_server_socket_writeable::set_tls_host_name(const char* host) {
    // Clearing first means that null or a literal address also removes a name set earlier. The
    // name is read when the handshake is prepared, so it has to be set before the connect
    // completes.
    tls_host_name_[0] = 0;
    if (host && !kest_is_dotted_quad(host)) {
        strncpy(tls_host_name_, host, sizeof tls_host_name_ - 1);
        tls_host_name_[sizeof tls_host_name_ - 1] = 0;
    }
}

void kest_server_socket_writeable::report_ssl(const char* message, uint32_t flags, int error_kind) {
    library_code_notify(message, flags, KEST_AREA_SSL);
    kest_ssl_report_library_error_from_peer(flags, peer_address_text_, port_, error_kind);
}

// ---- connecting ----

int32_t kest_server_socket_writeable::start_connection(const char* address_text, int32_t port) {
    // The state stays idle until there is a handle, so the two early returns below leave no
    // pending connect for check_connection() to follow up.
    connection_state_ = idle;
    if (port <= 0) {
        report("Invalid port number passed in to start_connection()", KEST_NOTIFY_SOFTFAIL);
        return 0;
    }
    if (!socket_.create()) {
        report("Error allocating socket in start_connection()", KEST_NOTIFY_HARDFAIL);
        report("This is a critical error, please notify coder!", KEST_NOTIFY_HARDFAIL);
        return 0;
    }
    strncpy(peer_address_text_, address_text ? address_text : "", sizeof peer_address_text_ - 1);
    peer_address_text_[sizeof peer_address_text_ - 1] = 0;
    if (!socket_.set_nonblocking())
        report("Warning, unable to set non-blocking flag on new connecting socket.", KEST_NOTIFY_SOFTFAIL);

    peer_socket_address_ = sockaddr_in{};
    peer_socket_address_.sin_family = AF_INET;
    peer_socket_address_.sin_port = htons(static_cast<uint16_t>(port));
    connection_state_ = connecting;
    // Set before anything can fail, so that a failed connect is reported with
    // its own reason and not as a time-out.
    connect_deadline_ = server_time_s + connect_timeout_s;
    connect_error_ = 0;

    // Starting from an error lets a null or malformed address take the same path as a refused
    // connect, without touching the network.
    int32_t result = KEST_SOCKET_BAD_ARGUMENT;
    if (address_text && kest_is_dotted_quad(address_text) &&
        inet_pton(AF_INET, address_text, &peer_socket_address_.sin_addr) == 1)
        result = socket_.connect(peer_socket_address_);

    // A connect can complete at once. Without TLS, start_connection_success() then runs inside
    // this call, before the caller sees the 1.
    if (result == 0 || result == KEST_SOCKET_IS_CONNECTED) {
        if (ssl_)
            start_ssl_connect();
        else
            set_established();
        trace("kest_server_socket_writeable::start_connection() - success");
        return 1;
    }
    if (kest_network_socket_error_is_retryable(result) || result == KEST_SOCKET_ALREADY) {
        trace("kest_server_socket_writeable::start_connection() - in progress");
        return 1;
    }
    kest_string_buffer line;
    line.append("Error in kest_server_socket_writeable::start_connection() - got non-retryable error '");
    line.append(kest_network_socket_error_text(result)).append("'.");
    trace(line.text());
    // The state remains connecting and the error is kept, so the next check_connection() reports
    // it through start_connection_failed(). The caller gets 0 now, without its failure handler
    // being run from inside this call.
    connect_error_ = result;
    return 0;
}

void kest_server_socket_writeable::check_connection() {
    // The deadline is tested before the result: a connect started at second 100 fails at second
    // 110 even if it completes in that same second.
    if (server_time_s >= connect_deadline_) {
        trace("kest_server_socket_writeable::check_connection() - timed out");
        start_connection_failed("connection start timed out");
        return;
    }
    // A saved error takes precedence over asking the socket, because after a malformed address no
    // connect was ever made and the socket would have nothing to tell.
    int32_t result = connect_error_ ? connect_error_ : socket_.connect_result();
    if (result == 0 || result == KEST_SOCKET_IS_CONNECTED) {
        if (ssl_)
            start_ssl_connect();
        else
            set_established();
        return;
    }
    if (kest_network_socket_error_is_retryable(result) || result == KEST_SOCKET_ALREADY) return;
    trace("kest_server_socket_writeable::check_connection() - failed");
    start_connection_failed(kest_network_socket_error_text(result));
}

// Only prepares the TLS object; no handshake bytes move here. The next read_fd() or write_fd()
// sees the new state and calls ssl_try_connect().
void kest_server_socket_writeable::start_ssl_connect() {
    connection_state_ = tls_connecting;
    if (!ssl_) {
        report("Error in kest_server_socket_writeable::start_ssl_connect(), no ssl context?", KEST_NOTIFY_SOFTFAIL);
        start_connection_failed("no ssl context?");
        return;
    }
    kest_ssl_clear_errors();
    SSL_clear(ssl_);
    if (SSL_set_cipher_list(ssl_, kest_ssl_cipher_list) != 1) {
        report("Error in start_ssl_connect, unable to set cipher list?", KEST_NOTIFY_SOFTFAIL);
        start_connection_failed("ssl cipher list failure");
        return;
    }
    // Attaching the handle does not hand over its ownership: freeing the TLS object leaves it
    // open, and socket_ still has to close it.
    if (SSL_set_fd(ssl_, socket_.handle()) != 1) {
        report("Error in kest_server_socket_writeable::start_ssl_connect(), set_fd failed?", KEST_NOTIFY_SOFTFAIL);
        SSL_free(ssl_);
        ssl_ = nullptr;
        start_connection_failed("ssl set fd failed");
        return;
    }
    if (tls_host_name_[0]) SSL_set_tlsext_host_name(ssl_, tls_host_name_);
    // A partly written buffer is retried from its next unwritten byte.
    SSL_set_mode(ssl_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // Selects the client role, which SSL_connect() and any implicit handshake then follow.
    SSL_set_connect_state(ssl_);
}

// Called on both readable and writable events, since a handshake alternates between needing input
// and needing room for output. While it wants either, the state is left alone and the next event
// continues it.
void kest_server_socket_writeable::ssl_try_connect() {
    kest_ssl_clear_errors();
    int result = SSL_connect(ssl_);
    if (result == 1) {
        set_established();
        return;
    }
    int kind = kest_ssl_error_kind(ssl_, result);
    if (kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE) return;
    if (kind == SSL_ERROR_ZERO_RETURN) {
        start_connection_failed("controlled close on connect");
        return;
    }
    report_ssl("Unexpected ssl close in kest_server_socket_writeable::ssl_try_connect(), bailing.", KEST_NOTIFY_INFO,
               kind);
    start_connection_failed("unexpected ssl close");
}

void kest_server_socket_writeable::set_established() {
    int32_t old_state = connection_state_;
    // The state changes before the handler runs, so a handler that asks for a delayed close gets
    // the drain time of an established connection. The old state is saved first because it decides
    // which handler is called.
    connection_state_ = established;
    if (old_state == connecting || old_state == tls_connecting)
        start_connection_success();
    else
        report_connection_accepted();
}

// ---- reading ----

void kest_server_socket_writeable::read_fd() {
    // A closing socket takes in nothing more, while write_fd() may still drain what it has queued.
    if (close_requested()) return;
    switch (connection_state_) {
    case connecting: check_connection(); break;
    case tls_connecting:
        if (ssl_) ssl_try_connect();
        break;
    case established: read_data(); break;
    default: {
        kest_string_buffer line;
        line.append_printf("Error in read_fd(), read on unconnected socket?  Socket state %d.", connection_state_);
        report(line.text(), KEST_NOTIFY_SOFTFAIL);
    }
    }
}

void kest_server_socket_writeable::fail_plain_read(int32_t code) {
    // These two codes mean that there is nothing to read yet, so the connection stays up.
    if (code == KEST_SOCKET_INTERRUPTED || code == KEST_SOCKET_WOULD_BLOCK) return;
    kest_string_buffer reason;
    reason.append_printf("%s (ret %d)", kest_network_socket_error_text(code), code);
    transport_failed(reason.text());
}

int32_t kest_server_socket_writeable::read_fd_raw(uint8_t* buffer, int32_t size) {
    // A zero size must not reach recv(), which would return 0 and be taken for the peer's close
    // below.
    if (close_requested() || size <= 0) return 0;
    if (!ssl_) {
        int32_t count = socket_.recv(buffer, size);
        if (count > 0) {
            ++reads_;
            bytes_read_ += count;
            return count;
        }
        // On a stream socket a count of 0 is the end of the stream; negative values are error
        // codes.
        if (count == 0)
            transport_failed("read fail");
        else
            fail_plain_read(count);
        return 0;
    }

    kest_ssl_clear_errors();
    int result = SSL_read(ssl_, buffer, size);
    if (result > 0) {
        ++reads_;
        bytes_read_ += result;
        return result;
    }
    // The TLS error kind depends on the result of the call just made, and the socket error can be
    // overwritten by later calls, so both are fetched before any reporting.
    int kind = kest_ssl_error_kind(ssl_, result);
    int32_t socket_error = kest_network_socket_last_error();
    kest_string_buffer line;
    if (result == 0) {
        if (kind == SSL_ERROR_ZERO_RETURN) {
            transport_failed("ssl close on read");
        } else if (kind == SSL_ERROR_SYSCALL) {
            transport_failed("ssl close on read syscall");
        } else {
            line.append_printf("Warning - kest_server_socket_writeable::read_fd_raw() zero read, ssl err %d, kest err %d.",
                               kind, socket_error);
            report_ssl(line.text(), KEST_NOTIFY_SOFTFAIL, kind);
            transport_failed("ssl zero read fail");
        }
        return 0;
    }
    switch (kind) {
    // TLS may need to write in order to read, or may hold only part of a record. Neither is a
    // failure, so the caller just sees no data.
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE: return 0;
    case SSL_ERROR_SYSCALL:
        if (socket_error == KEST_SOCKET_INTERRUPTED) return 0;
        // The end of the stream without an error of the socket is a close, not "no error".
        transport_failed(socket_error == KEST_SOCKET_NO_ERROR ? "ssl close on read syscall"
                                                              : kest_network_socket_error_text(socket_error));
        return 0;
    case SSL_ERROR_ZERO_RETURN:
    case SSL_ERROR_NONE:
        // Without a socket error there is no cause to name, so the odd case is reported with a
        // fixed reason. With one, it is treated like a plain read error, including the codes that
        // keep the connection up.
        if (socket_error == KEST_SOCKET_NO_ERROR) {
            line.append_printf("Warning - kest_server_socket_writeable::read_fd_raw() fallthrough, ssl err %d, kest err %d.",
                               kind, socket_error);
            report_ssl(line.text(), KEST_NOTIFY_SOFTFAIL, kind);
            transport_failed("ssl2 read fail");
        } else {
            fail_plain_read(socket_error);
        }
        return 0;
    default:
        report_ssl("Unexpected ssl close fail in kest_server_socket_writeable::read_fd_raw(), bailing.",
                   KEST_NOTIFY_INFO, kind);
        // The null reason is passed on as it is; a held failure remembers it separately from an
        // empty text.
        transport_failed(nullptr);
        return 0;
    }
}

// ---- writing ----

void kest_server_socket_writeable::write_fd() {
    // Asked before any output, so nothing more is sent on a connection that has to end.
    if (const char* reason = failure_reason()) {
        transport_failed(reason);
        return;
    }
    // Application data has to wait for the handshake. Buffers stay with the subclass until then.
    if (connection_state_ == tls_connecting) {
        if (ssl_) ssl_try_connect();
        return;
    }
    if (connection_state_ == tls_accepting) return;

    kest_socket_buffer* buffer = nullptr;
    for (;;) {
        // The unfinished buffer goes first and is taken out of its slot while being worked on.
        // Taking a new one before it would mix two buffers' bytes in the stream.
        buffer = requeued_;
        requeued_ = nullptr;
        if (!buffer) buffer = next_outgoing_buffer();
        if (!buffer) {
            mark_outqueue_empty();
            return;
        }
        int32_t length = buffer->length;
        int32_t result = buffer->try_write(ssl_, socket_);
        if (result < 0) {
            kest_socket_buffer::release(buffer);
            transport_failed("write failed");
            return;
        }
        // A positive result means that bytes remain and the handle accepts no more for now; 0
        // means the buffer is finished. A buffer that needs three calls is therefore counted once,
        // at the end.
        if (result > 0) break;
        ++buffers_written_;
        bytes_written_ += length;
        kest_socket_buffer::release(buffer);
    }
    if (requeued_) {
        report("Error in kest_server_socket_writeable::requeue_outgoing_frame(), requeued_packet was not null?",
               KEST_NOTIFY_SOFTFAIL);
        kest_socket_buffer::release_chain(requeued_);
    }
    // Kept for the next writable event. TLS also requires a blocked write to be repeated with the
    // same data, so the buffer cannot be dropped or replaced.
    requeued_ = buffer;
}

void kest_server_socket_writeable::mark_outqueue_empty() {
    // Acts only during a drain, when the close time lies in the future. If a close asked for at
    // second 100 set 110 and the queue empties at 103, the close time becomes 103 and the sweep
    // need not wait.
    if (!close_requested() || close_time_ <= server_time_s) return;
    trace("kest_server_socket_writeable::mark_outqueue_empty()");
    if (ssl_) {
        kest_ssl_clear_errors();
        int result = SSL_shutdown(ssl_);
        // A result of 0 means that our close notification is out but the peer's has not arrived.
        // That is enough here, so only negative results are examined.
        if (result < 0) {
            int kind = kest_ssl_error_kind(ssl_, result);
            // The TLS object and the close time stay as they are, so a later write_fd() tries
            // again, with the original limit still bounding the wait.
            if (kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE) return;
            if (kind == SSL_ERROR_SYSCALL) {
                int32_t code = kest_network_socket_last_error();
                // A peer that has already gone is ordinary at this point, so these three codes end
                // the session without a report.
                if (code != KEST_SOCKET_TIMED_OUT && code != KEST_SOCKET_CONNECTION_RESET &&
                    code != KEST_SOCKET_BROKEN_PIPE) {
                    kest_string_buffer line;
                    line.append("Ssl syscall error in kest_server_socket_writeable::mark_outqueue_empty(), error string '");
                    line.append(kest_network_socket_error_text(code)).append("'.");
                    report_ssl(line.text(), KEST_NOTIFY_SOFTFAIL, kind);
                }
            } else {
                report_ssl("Unknown ssl error in kest_server_socket_writeable::mark_outqueue_empty(), bailing.",
                           KEST_NOTIFY_SOFTFAIL, kind);
            }
        }
        // The close notification went out (or cannot): the connection object is done.
        SSL_free(ssl_);
        ssl_ = nullptr;
    }
    close_time_ = server_time_s;
}

// ---- closing ----

void kest_server_socket_writeable::close_delayed(const char* reason) {
    trace("kest_server_socket_writeable::close_delayed()");
    // Both close paths share this flag, so a transport failure raised inside a delayed close is
    // ignored as well, and the other way round.
    if (in_close_notification_) {
        trace("kest_server_socket_writeable::close_delayed() - ignoring recursive close notification");
        return;
    }
    in_close_notification_ = true;
    do_delayed_close(reason);
    in_close_notification_ = false;
}

void kest_server_socket_writeable::transport_failed(const char* reason) {
    kest_string_buffer line;
    line.append_printf("kest_server_socket_writeable::transport_failed() - reason '%s'.", reason ? reason : "(null)");
    trace(line.text());
    if (hold_read_failures_) {
        // Only the first held failure is kept; later ones in the same pass would be consequences
        // of a connection already gone.
        if (!read_failure_held_) {
            read_failure_held_ = true;
            held_reason_is_null_ = reason == nullptr;
            // The text is copied because the caller's reason may live in a local string, as in
            // fail_plain_read(), and be gone when the failure is delivered. At most 127 characters
            // are kept.
            snprintf(held_reason_, sizeof held_reason_, "%s", reason ? reason : "");
        }
        return;
    }
    if (in_close_notification_) {
        trace("kest_server_socket_writeable::transport_failed() - ignoring recursive close notification");
        return;
    }
    in_close_notification_ = true;
    do_transport_failed_close(reason);
    in_close_notification_ = false;
}

void kest_server_socket_writeable::finish_held_read_failure() {
    if (!read_failure_held_) return;
    // Cleared before delivery so that the failure is reported once. Holding has to be switched off
    // by then, or transport_failed() would just store the reason again.
    read_failure_held_ = false;
    transport_failed(held_reason_is_null_ ? nullptr : held_reason_);
}

void kest_server_socket_writeable::do_delayed_close(const char*) {
    trace("kest_server_socket_writeable::do_delayed_close()");
    // A connection that never came up has nothing to drain and no TLS session
    // to close: it goes with the next sweep.
    int64_t limit = connection_state_ == established ? server_time_s + delayed_close_limit_s : server_time_s;
    // The close time can only move earlier, so a new request never prolongs one that is already
    // due sooner.
    if (close_time_ == 0 || close_time_ > limit) close_time_ = limit;
    // Idle does not stop the drain: write_fd() turns away only the handshake states and goes on
    // sending queued buffers.
    connection_state_ = idle;
}

void kest_server_socket_writeable::do_transport_failed_close(const char*) {
    trace("kest_server_socket_writeable::do_transport_failed_close()");
    // With the close time already reached, mark_outqueue_empty() does nothing, so no TLS close
    // notification is attempted on the failed connection.
    close_time_ = server_time_s;
    connection_state_ = idle;
}

// ---- default outcomes ----

void kest_server_socket_writeable::report_connection_accepted() {
    trace("kest_server_socket_writeable::report_connection_accepted()");
}

void kest_server_socket_writeable::start_connection_success() {
    report("Error in kest_server_socket_writeable::start_connection_success(), no handler defined.",
           KEST_NOTIFY_SOFTFAIL);
}

void kest_server_socket_writeable::start_connection_failed(const char*) {
    report("Error in kest_server_socket_writeable::start_connection_failed(), no handler defined.",
           KEST_NOTIFY_SOFTFAIL);
}

// All four pointers are written even though the result is false, so none may be null.
bool kest_server_socket_writeable::get_latency(int32_t* observed, int32_t* observed_average, int32_t* peer,
                                               int32_t* peer_average) {
    *observed = *observed_average = *peer = *peer_average = 0;
    return false;
}
