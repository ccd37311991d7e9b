/*
 * Runs the text-line handshake as a small state machine, and once it is over passes bytes straight
 * through to the framer. Received bytes are gathered into one line, which the client or server
 * judge turns into an established, ack-pending, nack-pending or failed state. The sending side
 * drives the rest: the client starts waiting for a reply only after tx_get_bytes has handed out
 * its request, and a server becomes established or failed only when its ACK or NACK line has been
 * handed out. The caller therefore has to keep draining tx_get_bytes for the state to move on.
 */
#include "rpc/rpc_channel_base.h"

#include <cstring>

#include "core/notify.h"
#include "rpc/rpc_words.h"

namespace {

void report(const char* text) { library_code_notify(text, KEST_NOTIFY_SANITY, KEST_AREA_RPC_PROTO_FRAMER); }

bool offers_auth(int set) {
    return set == kest_rpc_channel_base::offer_auth || set == kest_rpc_channel_base::offer_both;
}
bool offers_noauth(int set) {
    return set == kest_rpc_channel_base::offer_noauth || set == kest_rpc_channel_base::offer_both;
}

}  // namespace

// A bad mode is recorded as a failure and skips reset(), so the channel stays in the failed state.
// set_offered_protocols() also leaves such a channel alone, as its reset would put it into a
// working state.
kest_rpc_channel_base::kest_rpc_channel_base(int mode) : mode_(mode) {
    if (mode != mode_client && mode != mode_server) {
        report("kest_rpc_channel_base created with bogus server/client flag.");
        set_failure("kest_rpc_channel_base created with bogus server/client flag.");
        return;
    }
    reset();
}

kest_rpc_channel_base::~kest_rpc_channel_base() { state_ = state_destroyed; }

void kest_rpc_channel_base::set_offered_protocols(int set) {
    // An out-of-range set is ignored and the current offer stays in force.
    if (set < offer_auth || set > offer_noauth) return;
    offered_ = set;
    // The request line is built from the offer, so it has to be rebuilt. This restarts the
    // negotiation from the beginning, so change the set before any bytes are exchanged.
    if (mode_ == mode_client || mode_ == mode_server) reset();
}

void kest_rpc_channel_base::reset() {
    framer_.reset();
    line_buffer_.clear();
    failure_.clear();
    has_failure_ = false;
    received_line_.clear();
    reply_line_.clear();
    // Until a line has been judged, this holds the whole offer and can be offer_both; afterwards
    // it is a single protocol.
    chosen_ = offered_;
    if (mode_ == mode_client) {
        // With offer_both the line is "REQUEST kest_proto_rpc_1.0 kest_proto_rpc_1.0_noauth" and a
        // line feed, 53 bytes in all. The first tx_get_bytes buffer must hold it whole.
        request_line_ = "REQUEST";
        if (offers_auth(offered_)) request_line_.append(" ").append(kest_proto_name_auth);
        if (offers_noauth(offered_)) request_line_.append(" ").append(kest_proto_name_noauth);
        request_line_.append("\n");
        state_ = state_request_pending;
    } else {
        state_ = state_await_request;
    }
}

// Joins the caller's text with the framer's, as "text - framer text", or uses whichever one
// exists. A later call replaces the earlier reason. It also forces state_failed, so a caller that
// wants another state must set it afterwards.
void kest_rpc_channel_base::set_failure(const char* text) {
    const char* framer_text = framer_.failure_text();
    if (!text && !framer_text) {
        report("kest_rpc_channel_base double null failure string?");
        failure_ = "kest_rpc_channel_base double null failure string?";
    } else if (text && framer_text) {
        failure_ = std::string(text) + " - " + framer_text;
    } else {
        failure_ = text ? text : framer_text;
    }
    has_failure_ = true;
    state_ = state_failed;
}

const char* kest_rpc_channel_base::failure_reason() {
    // The reason is already recorded at this point but stays hidden, so a caller that closes the
    // connection on a reason does not drop the unsent NACK line.
    if (state_ == state_nack_pending) return nullptr;
    if (has_failure_) return failure_.c_str();
    return framer_.failure_text();
}

// Appends bytes up to the first line feed (not stored) to the line buffer and
// returns how many were used; *complete tells whether the line feed was seen.
int32_t kest_rpc_channel_base::read_line(const uint8_t* data, int32_t length, bool* complete) {
    *complete = false;
    // The count includes the line feed, so the caller's next unread byte is the first one after
    // the line.
    int32_t used = 0;
    while (used < length) {
        uint8_t c = data[used++];
        if (c == '\n') {
            *complete = true;
            break;
        }
        line_buffer_.append(static_cast<char>(c));
    }
    return used;
}

int32_t kest_rpc_channel_base::rx_store_bytes(const void* data, int32_t length) {
    if (!data || length <= 0) return 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    switch (state_) {
    case state_request_pending:
        // Our own request has not been handed out yet, so nothing the peer sends can be an answer
        // to it.
        set_failure("bad server protocol - got early bytes");
        return 0;
    case state_await_ack:
    case state_await_request: {
        bool complete = false;
        int32_t used = read_line(bytes, length, &complete);
        bool client = state_ == state_await_ack;
        if (line_buffer_.overflowed()) {
            if (client)
                set_failure("bad server protocol - got lots of trash");
            else
                refuse("bad request", "bad client protocol - got lots of trash");
            return used;
        }
        // A partial line stays in line_buffer_ and the next call continues it: "REQ" followed by
        // "UEST ..." is judged as one line.
        if (!complete) return used;
        received_line_ = line_buffer_.text();
        line_buffer_.clear();
        if (client)
            judge_server_reply();
        else
            judge_client_request();
        // Bytes behind the line are already frames and belong to the framer. A server takes them
        // even while its ACK is still unsent. After a refusal or failure they are left unconsumed,
        // and the returned count shows it.
        if (used < length && (state_ == state_established || state_ == state_ack_pending))
            used += static_cast<int32_t>(framer_.rx_store_framed_bytes(bytes + used, static_cast<uint32_t>(length - used)));
        return used;
    }
    case state_established:
        return static_cast<int32_t>(framer_.rx_store_framed_bytes(bytes, static_cast<uint32_t>(length)));
    case state_nack_pending:
    case state_failed:
    case state_destroyed:
        return 0;
    default:
        report("kest_rpc_channel_base::rx_store_bytes() should never be reached.");
        set_failure("kest_rpc_channel_base::rx_store_bytes() should never be reached.");
        return 0;
    }
}

void kest_rpc_channel_base::judge_server_reply() {
    const char* line = received_line_.c_str();
    const char* first = rpc_word_at(line, 0);
    const char* second = rpc_word_at(line, 1);
    if (rpc_word_equal(first, "NACK")) {
        std::string reason = "server had no matching protocols";
        if (second) reason.append(": ").append(second);
        set_failure(reason.c_str());
    } else if (rpc_word_equal(first, "ACK")) {
        if (!second)
            set_failure("bad server ack - no args found");
        else if (rpc_word_equal(second, kest_proto_name_auth) && offers_auth(offered_))
            chosen_ = offer_auth, state_ = state_established;
        else if (rpc_word_equal(second, kest_proto_name_noauth) && offers_noauth(offered_))
            chosen_ = offer_noauth, state_ = state_established;
        else
            set_failure("bad server protocol - all request types invalid or unknown");
    } else if (rpc_word_equal(first, "REQUEST")) {
        set_failure("server sent us REQUEST instead of ack, perhaps not in server mode?");
    } else {
        set_failure("server sent us trash instead of ack");
    }
}

void kest_rpc_channel_base::judge_client_request() {
    const char* line = received_line_.c_str();
    if (!rpc_word_equal(rpc_word_at(line, 0), "REQUEST")) {
        refuse("bad request", "bad client protocol - no request found");
        return;
    }
    if (!rpc_word_at(line, 1)) {
        refuse("bad request args", "bad client protocol - no request args found");
        return;
    }
    bool wants_auth = false, wants_noauth = false;
    // Scans all the words after REQUEST. Unknown names are skipped, so a client may list protocols
    // this server does not have.
    for (int i = 1; const char* word = rpc_word_at(line, i); ++i) {
        wants_auth |= rpc_word_equal(word, kest_proto_name_auth);
        wants_noauth |= rpc_word_equal(word, kest_proto_name_noauth);
    }
    // Authentication wins whenever both sides allow it, whatever the order in the request. With
    // offer_both on the server, a request naming the _noauth protocol first and the authenticated
    // one second still gets the authenticated one.
    if (wants_auth && offers_auth(offered_)) {
        chosen_ = offer_auth;
    } else if (wants_noauth && offers_noauth(offered_)) {
        chosen_ = offer_noauth;
    } else {
        refuse("no valid protocols", "bad client protocol - all request types invalid or unknown");
        return;
    }
    reply_line_ = std::string("ACK ") + (chosen_ == offer_auth ? kest_proto_name_auth : kest_proto_name_noauth) + "\n";
    state_ = state_ack_pending;
}

// Server: queue a refusal line; the failure counts once the line has gone out.
void kest_rpc_channel_base::refuse(const char* nack_reason, const char* failure) {
    reply_line_ = std::string("NACK ") + nack_reason;
    set_failure(failure);
    // Must come after set_failure(), which sets state_failed; in that state tx_get_bytes() would
    // return 0 and the NACK line would never go out.
    state_ = state_nack_pending;
}

int32_t kest_rpc_channel_base::copy_line(const std::string& line, void* buffer, int32_t size, const char* what) {
    int32_t length = static_cast<int32_t>(line.size());
    // A line is never split over two calls: it fits whole or the channel fails. "ACK
    // kest_proto_rpc_1.0" with its line feed needs 23 bytes.
    if (length > size) {
        kest_string_buffer msg;
        msg.append_printf("kest_rpc_channel_base tx buffer needs at least %d bytes for %s, only got %d.", length, what, size);
        report(msg.text());
        set_failure(msg.text());
        return -1;
    }
    memcpy(buffer, line.data(), static_cast<size_t>(length));
    return length;
}

int32_t kest_rpc_channel_base::tx_get_bytes(void* buffer, int32_t size) {
    if (!buffer || size <= 0) return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    switch (state_) {
    case state_request_pending: {
        int32_t n = copy_line(request_line_, out, size, "initial negotiation string");
        if (n < 0) return 0;
        state_ = state_await_ack;
        return n;
    }
    case state_ack_pending: {
        int32_t n = copy_line(reply_line_, out, size, "nack send");
        if (n < 0) return 0;
        state_ = state_established;
        // Frames already queued share the buffer with the ACK: with 100 bytes of room the line
        // takes 23 and the framer may fill the other 77.
        return n + framer_.tx_read_bytes(out + n, size - n);
    }
    case state_nack_pending: {
        int32_t n = copy_line(reply_line_, out, size, "nack send");
        // The refusal is offered only once. From here on failure_reason() reports the failure,
        // whether or not the line fitted.
        state_ = state_failed;
        return n < 0 ? 0 : n;
    }
    case state_established:
        return framer_.tx_read_bytes(out, size);
    default:
        return 0;
    }
}

bool kest_rpc_channel_base::tx_pending() const {
    switch (state_) {
    case state_request_pending:
    case state_ack_pending:
    case state_nack_pending:
        return true;
    case state_established:
        // Only an established channel asks the framer, so blocks queued while the client awaits
        // its ACK do not count as pending.
        return framer_.tx_pending();
    default:
        return false;
    }
}

bool kest_rpc_channel_base::rx_get_block(kest_frameinfo_ptr* frameinfo, kest_byte_block* payload, uint32_t* length) {
    // A server can already hold complete frames while its ACK is unsent; they are not given out
    // until the ACK has been.
    if (state_ != state_established) return false;
    return framer_.rx_take_block(frameinfo, payload, length);
}
