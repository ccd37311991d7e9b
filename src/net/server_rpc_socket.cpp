/*
 * Joins a socket channel to the writeable server socket: bytes read from the connection are handed
 * to the channel, and bytes the channel wants sent are packed into socket buffers. Processing and
 * ticks are passed on to the channel, and both ways of closing disable it before the base class
 * acts. Connection results arrive in status_handler(), where two flags separate the first report,
 * the loss of a working connection and an unexpected repeat. The first failure reason recorded is
 * kept and used from then on.
 */
#include "net/server_rpc_socket.h"

#include <cstring>

#include "core/notify.h"
#include "core/string_buffer.h"
#include "net/socket_buffer.h"

namespace {

void report(const kest_text_buffer& line, uint32_t flags) {
    library_code_notify(line.text(), flags, KEST_AREA_SERVER_RPC_SOCKET);
}

const char* or_null(const char* text) { return text ? text : "(null)"; }

// The copy belongs to the caller and needs delete[]. Copying lets a stored reason outlive the text
// it came from.
char* copy_text(const char* text) {
    size_t length = strlen(text);
    char* copy = new char[length + 1];
    memcpy(copy, text, length + 1);
    return copy;
}

}  // namespace

// Takes ownership of channel, which the destructor deletes. It must not be null, since attach() is
// called on it at once.
kest_server_rpc_socket::kest_server_rpc_socket(int32_t port, kest_socket_channel* channel, status_callback callback)
    : kest_server_socket_writeable(port, true), channel_(channel), callback_(callback) {
    channel_->attach(this);
}

kest_server_rpc_socket::~kest_server_rpc_socket() {
    delete channel_;
    delete[] stored_failure_reason_;
}

const char* kest_server_rpc_socket::name() { return channel_->peer_name(); }

int32_t kest_server_rpc_socket::start_connection(const char* address_text, int32_t port) {
    // Both flags start afresh for each attempt; otherwise the first report of a second attempt
    // would be taken for a reentry or a lost connection.
    status_entered_ = false;
    channel_up_ = false;
    return kest_server_socket_writeable::start_connection(address_text, port);
}

void kest_server_rpc_socket::process() { channel_->process(); }

void kest_server_rpc_socket::tick() {
    // Ticks stop once a close is requested, while process() goes on being forwarded.
    if (close_requested()) return;
    channel_->tick();
}

// Outgoing bytes come from the channel through next_outgoing_buffer(), so text passed here is
// reported and not sent.
void kest_server_rpc_socket::write(const char* text) {
    kest_string_buffer line;
    line.append("Error in kest_server_rpc_socket, write() should never be called.  String '");
    line.append(text).append("'.");
    report(line, KEST_NOTIFY_SANITY);
}

void kest_server_rpc_socket::do_delayed_close(const char* reason) {
    kest_string_buffer line;
    line.append("kest_server_rpc_socket::do_delayed_close(), reason '").append(or_null(reason)).append("'.");
    trace(line.text());
    channel_->disable();
    // The base class gets the original reason, which may be null; or_null() serves only the trace
    // line.
    kest_server_socket_writeable::do_delayed_close(reason);
}

void kest_server_rpc_socket::do_transport_failed_close(const char* reason) {
    kest_string_buffer line;
    line.append("kest_server_rpc_socket::do_transport_failed_close(), reason '").append(or_null(reason)).append("'.");
    trace(line.text());
    channel_->disable();
    kest_server_socket_writeable::do_transport_failed_close(reason);
}

void kest_server_rpc_socket::start_connection_failed(const char* reason) {
    // A null reason means success to status_handler(), so a failure without a text has to be given
    // one here.
    status_handler(reason ? reason : "(unknown from start_connection_failed)");
}

bool kest_server_rpc_socket::get_latency(int32_t* observed, int32_t* observed_average, int32_t* peer,
                                         int32_t* peer_average) {
    channel_->get_latency(observed, observed_average, peer, peer_average);
    // Only the observed values decide the result, so peer values may be filled in even when this
    // returns false. observed and observed_average must not be null.
    return *observed != 0 || *observed_average != 0;
}

const char* kest_server_rpc_socket::failure_reason() {
    if (stored_failure_reason_) return stored_failure_reason_;
    // Storing the channel's reason also reports it, once: later calls return at the line above.
    // The "channel closed" answer below is neither stored nor reported.
    if (const char* reason = channel_->failure_string()) return store_failure(reason);
    // The socket's own close disables the interface too; that is no failure,
    // or a delayed close could never drain its queue.
    if (!close_requested() && channel_->interface_closed()) return "channel closed";
    return nullptr;
}

kest_socket_buffer* kest_server_rpc_socket::next_outgoing_buffer() {
    kest_socket_buffer* buffer = kest_socket_buffer::take();
    int32_t count = channel_->take_outgoing(buffer->data, max_buffer_fill);
    if (count <= 0) {
        // With nothing to send, the buffer goes back here; otherwise it passes to the caller.
        kest_socket_buffer::release(buffer);
        return nullptr;
    }
    buffer->length = static_cast<uint16_t>(count);
    return buffer;
}

void kest_server_rpc_socket::read_data() {
    // One TLS read returns at most one record (about 16 KB), so keep reading
    // until the socket has nothing more or this round's share is used up.
    uint8_t buffer[65536];
    int32_t total = 0;
    while (total < read_round_limit_ && !close_requested()) {
        // A channel that takes nothing more has failed; write_fd() closes the
        // connection with the channel's own reason in this same iteration.
        int32_t space = channel_->receive_space();
        // Bytes already read could not be handed back, so the read is sized to what the channel
        // can accept.
        if (space <= 0) return;
        int32_t size = static_cast<int32_t>(sizeof buffer);
        if (size > space) size = space;
        // Keeps the round within its share: with a limit of 262,144 and 250,000 bytes taken, the
        // next read asks for at most 12,144.
        if (size > read_round_limit_ - total) size = read_round_limit_ - total;
        // A close found behind bytes already read in this pass waits until the
        // channel has processed them, so the peer's last messages arrive.
        hold_read_failures(total > 0);
        int32_t count = read_fd_raw(buffer, size);
        // Lifted straight after the read, so the hold covers that single call and not failures
        // found elsewhere.
        hold_read_failures(false);
        if (count <= 0) return;
        channel_->receive_bytes(buffer, count);
        total += count;
    }
}

void kest_server_rpc_socket::keepalive_status(bool failed, int32_t, int32_t, int32_t, int32_t) {
    // Only the failed flag matters here; the four latency figures are ignored.
    if (failed) transport_failed("rpc keepalive timeout");
}

const char* kest_server_rpc_socket::store_failure(const char* reason) {
    // Repeated failures return the first text, so the warning below appears once and later reasons
    // do not replace it.
    if (stored_failure_reason_) return stored_failure_reason_;
    stored_failure_reason_ = copy_text(reason);
    kest_string_buffer line;
    // A connection that was up did not fail to connect: it was lost.
    line.append(channel_up_ ? "Warning in kest_server_rpc_socket, connection lost, reason '"
                            : "Warning in kest_server_rpc_socket, connect failed, reason '");
    line.append(reason).append("'.");
    report(line, KEST_NOTIFY_SOFTFAIL);
    return stored_failure_reason_;
}

// A null reason reports that the connection is up, any other text that it failed. The first call
// per attempt goes to the callback or the defaults at the end; later calls are handled by the two
// checks before that.
int32_t kest_server_rpc_socket::status_handler(const char* reason) {
    kest_string_buffer line;
    if (status_entered_ && channel_up_ && reason) {
        // Closed with the first reason; the channel may report again while the close runs.
        const char* stored = store_failure(reason);
        if (!close_requested()) transport_failed(stored);
        return 0;
    }
    // Reached by a second success, or by any further report after a failed connect. It is logged
    // and otherwise ignored, so the callback runs at most once per attempt.
    if (status_entered_) {
        line.append("Error in kest_server_rpc_socket, reentry of status callback, fail string '");
        line.append(or_null(reason)).append("', last fail string '").append(or_null(stored_failure_reason_));
        line.append("', peer '").append(name()).append("'.");
        report(line, KEST_NOTIFY_SANITY);
        return 0;
    }
    // Set before the callback runs, so a report made from inside it is recognised as a repeat.
    status_entered_ = true;
    if (!reason) channel_up_ = true;
    // Copied directly rather than through store_failure(), so no warning is written when a
    // callback is there to deal with the failure.
    if (reason && !stored_failure_reason_) stored_failure_reason_ = copy_text(reason);
    if (callback_) return callback_(this, name(), reason);
    // Without a callback nobody would use the connection, so it is closed either way: a failure at
    // once as a transport failure, a success through the delayed close.
    if (stored_failure_reason_) {
        line.append("Warning in kest_server_rpc_socket, connect failed, reason '").append(stored_failure_reason_);
        line.append("', no handler specified so closing socket.");
        report(line, KEST_NOTIFY_SOFTFAIL);
        transport_failed(stored_failure_reason_);
    } else {
        line.append("Warning in kest_server_rpc_socket, connect success, peer '").append(name());
        line.append("', but no handler specified so closing socket.");
        report(line, KEST_NOTIFY_SOFTFAIL);
        close_delayed("no handler specified");
    }
    return 0;
}
