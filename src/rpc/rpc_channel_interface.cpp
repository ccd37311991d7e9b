/*
 * Turns application messages into headers with serialised payloads on an outgoing queue, and
 * routes received ones by service name to a registered handler or by id to the transaction that
 * waits for them. A sent request stays in pending_ until its response arrives, keepalive_tick()
 * expires it or disable() ends it. Those three paths unlink the transaction before completing it,
 * so its callback may send again or close the interface. Nothing here touches the stream or takes
 * a lock: the owner feeds rx_store_block(), drains tx_take() and supplies the one-second tick that
 * also drives the pings.
 */
#include "rpc/rpc_channel_interface.h"

#include <new>

#include "core/clock.h"
#include "core/notify.h"
#include "core/random.h"
#include "core/string_buffer.h"
#include "rpc/rpc_words.h"

namespace {

using ping_transaction = kest_rpc_channel_transaction_cb_1arg<kest_server_rpc::keepalive_info,
                                                              kest_server_rpc::keepalive_info, kest_rpc_channel_interface>;

// Process-wide, incremented before each use: the first id is 1.
uint32_t last_transaction_id = 0;

// Largest round trip accepted as a measurement, 1,000 seconds; it also guarantees that the 64-bit
// difference fits the int32_t figures.
constexpr int32_t max_round_trip_ms = 1000000;

void report(const kest_string_buffer& msg, uint32_t flags, uint32_t area = KEST_AREA_RPC_CHANNEL_INTERFACE) {
    library_code_notify(msg.text(), flags, area);
}

// (new + 3 x old) / 4 without overflow; the first sample (both figures still 0) is its own average.
int32_t running_average(int32_t latest, int32_t stored_latency, int32_t stored_average) {
    // Callers must pass the stored latency from before this sample, or the first one is not
    // recognised: a first 100 gives (100 + 300) / 4 = 100, but with the latency already
    // overwritten it would give 100 / 4 = 25. A following 200 gives (200 + 300) / 4 = 125. The
    // division truncates, so an average of 100 stays at 100 for samples of 103.
    int64_t old = (stored_latency == 0 && stored_average == 0) ? latest : stored_average;
    return static_cast<int32_t>((int64_t{latest} + 3 * old) / 4);
}

// The response stays owned by the transaction, so the pointer is good only during this call; it is
// null when the ping failed.
void ping_done(ping_transaction* ping, kest_rpc_channel_interface* channel) {
    channel->update_my_latency(ping, ping->response.get());
}

}  // namespace

// With the ping service registered here, every interface can answer its peer's pings, and a later
// handler named "rpc/ping" is refused as a duplicate.
kest_rpc_channel_interface::kest_rpc_channel_interface() : clock_(kest_time_ms) {
    register_transaction_handler(new rpc_channel_keepalive_service);
}

kest_rpc_channel_interface::~kest_rpc_channel_interface() = default;

// Ownership is taken on the first line, so each refusal below frees the handler on return and the
// caller must not use it after a 0. Names are compared with rpc_word_equal(), the same test that
// dispatch uses, so at most one handler can match a received name.
int kest_rpc_channel_interface::register_packet_handler(kest_rpc_channel_packet_handler_base* handler) {
    std::unique_ptr<kest_rpc_channel_packet_handler_base> owned(handler);
    kest_string_buffer msg;
    if (!handler || !handler->service_name()) {
        msg.append("Error in kest_rpc_channel_interface::register_packet_handler(), null service name?");
        report(msg, KEST_NOTIFY_SANITY);
        return 0;
    }
    for (auto& h : packet_handlers_)
        if (rpc_word_equal(h->service_name(), handler->service_name())) {
            msg.append("Error in kest_rpc_channel_interface::register_packet_handler(), duplicate service name '")
                .append(handler->service_name())
                .append("'.");
            report(msg, KEST_NOTIFY_SANITY);
            return 0;
        }
    packet_handlers_.insert(packet_handlers_.begin(), std::move(owned));
    return 1;
}

// Transaction handlers live in their own list, so a packet service and a transaction service may
// share a name. Refusal and ownership work as in register_packet_handler().
int kest_rpc_channel_interface::register_transaction_handler(kest_rpc_channel_transaction_handler_base* handler) {
    std::unique_ptr<kest_rpc_channel_transaction_handler_base> owned(handler);
    kest_string_buffer msg;
    if (!handler || !handler->service_name()) {
        msg.append("Error in kest_rpc_channel_interface::register_transaction_handler(), null service name?");
        report(msg, KEST_NOTIFY_SANITY);
        return 0;
    }
    for (auto& h : transaction_handlers_)
        if (rpc_word_equal(h->service_name(), handler->service_name())) {
            msg.append("Error in kest_rpc_channel_interface::register_transaction_handler(), duplicate service name '")
                .append(handler->service_name())
                .append("'.");
            report(msg, KEST_NOTIFY_SANITY);
            return 0;
        }
    transaction_handlers_.insert(transaction_handlers_.begin(), std::move(owned));
    return 1;
}

// Serialises message into a new block; who names the caller in the reports.
bool kest_rpc_channel_interface::serialise(const google::protobuf::MessageLite& message, const char* who,
                                           const char* service, kest_byte_block* block, uint32_t* length) {
    size_t size = message.ByteSizeLong();
    kest_string_buffer msg;
    // The limit is tested before the size is narrowed to int for the serialiser. The length output
    // is written only on success.
    if (size > kest_line_framer_basic::max_frame_size) {
        msg.append_printf("Error in kest_rpc_channel_interface::%s(), service '%s', proto frame size %d is too large.", who,
                          service, static_cast<int>(size));
        report(msg, KEST_NOTIFY_SANITY);
        return false;
    }
    // The nothrow form turns a failed allocation into a reported error instead of an exception. An
    // empty message gets a one-byte block and a length of 0.
    block->reset(new (std::nothrow) uint8_t[size ? size : 1]);
    if (!*block || !message.SerializeToArray(block->get(), static_cast<int>(size))) {
        msg.append_printf("Error in kest_rpc_channel_interface::%s(), service '%s', proto serialize failed?", who, service);
        report(msg, KEST_NOTIFY_SANITY);
        return false;
    }
    *length = static_cast<uint32_t>(size);
    return true;
}

// Takes both pointers over and keeps sending order; the payload may be null, as it is for error
// responses.
void kest_rpc_channel_interface::queue(kest_frameinfo_ptr frameinfo, kest_byte_block payload, uint32_t length) {
    outgoing_.push_back(outgoing_item{std::move(frameinfo), std::move(payload), length});
}

bool kest_rpc_channel_interface::tx_take(kest_frameinfo_ptr* frameinfo, kest_byte_block* payload, uint32_t* length) {
    // A null output pointer is refused before anything is moved, so the message stays at the head
    // of the queue.
    if (outgoing_.empty() || !frameinfo || !payload || !length) return false;
    outgoing_item& item = outgoing_.front();
    *frameinfo = std::move(item.frameinfo);
    *payload = std::move(item.payload);
    *length = item.length;
    outgoing_.pop_front();
    return true;
}

int kest_rpc_channel_interface::tx_send_packet(const char* service_name, const google::protobuf::MessageLite& message) {
    // The substitute keeps the %s formats valid for a null name, and the same text goes into the
    // header.
    const char* service = service_name ? service_name : "(null)";
    if (disabled_) {
        kest_string_buffer msg;
        msg.append_printf("Warning in kest_rpc_channel_interface::tx_send_packet(), service '%s', interface is disabled.",
                          service);
        report(msg, KEST_NOTIFY_SOFTFAIL);
        return 0;
    }
    kest_byte_block block;
    uint32_t length = 0;
    if (!serialise(message, "tx_send_packet", service, &block, &length)) return 0;
    auto info = std::make_unique<kest_frameinfo>();
    info->set_proto_name(message.GetTypeName());
    info->set_rpc_service_name(service);
    info->set_message_type(kest_rpc::RPC_MESSAGE_TYPE_PACKET);
    // Success means queued, not delivered: a packet carries no transaction id and nothing tracks
    // it from here.
    queue(std::move(info), std::move(block), length);
    return 1;
}

// A refused transaction is freed without its completion being run, so the return value is the
// caller's only notice. After a 1 the interface owns it until it completes or the interface is
// destroyed.
int kest_rpc_channel_interface::tx_own_and_send_transaction(kest_rpc_channel_transaction_private_base* transaction) {
    std::unique_ptr<kest_rpc_channel_transaction_private_base> owned(transaction);
    if (!transaction) return 0;
    const char* service = transaction->service_name.c_str();
    if (disabled_) {
        kest_string_buffer msg;
        msg.append_printf(
            "Warning in kest_rpc_channel_interface::tx_own_and_send_transaction(), service '%s', interface is disabled.",
            service);
        report(msg, KEST_NOTIFY_SOFTFAIL);
        return 0;
    }
    kest_byte_block block;
    uint32_t length = 0;
    if (!serialise(transaction->request_message(), "tx_own_and_send_transaction", service, &block, &length)) return 0;
    // The id is taken only after serialisation has succeeded, so a refused request uses none up.
    // The counter is shared by all interfaces in the process, so the ids on one connection may
    // have gaps.
    transaction->transaction_id = ++last_transaction_id;
    auto info = std::make_unique<kest_frameinfo>();
    info->set_proto_name(transaction->request_message().GetTypeName());
    info->set_rpc_service_name(service);
    info->set_message_type(kest_rpc::RPC_MESSAGE_TYPE_TRANSACTION_REQUEST);
    info->set_transaction_id(transaction->transaction_id);
    info->set_transaction_timeout(transaction->timeout_ms);
    queue(std::move(info), std::move(block), length);
    // The request has only been queued so far, so its response cannot arrive before the
    // transaction is listed here.
    pending_.push_front(std::move(owned));
    return 1;
}

void kest_rpc_channel_interface::send_transaction_response(const kest_frameinfo& request,
                                                           const google::protobuf::MessageLite& response) {
    size_t size = response.ByteSizeLong();
    kest_string_buffer msg;
    if (size > kest_line_framer_basic::max_frame_size) {
        msg.append_printf("Error in kest_rpc_channel_interface::send_transaction_response(), proto frame size %d is too large.",
                          static_cast<int>(size));
        report(msg, KEST_NOTIFY_SANITY);
        // The requester is sent an error in place of the response, so it can complete now rather
        // than wait for its time-out.
        send_transaction_failure_response(request, kest_rpc::RPC_FAILURE_TYPE_RESPONSE_TOO_LARGE, msg.text());
        return;
    }
    kest_byte_block block(new (std::nothrow) uint8_t[size ? size : 1]);
    if (!block || !response.SerializeToArray(block.get(), static_cast<int>(size))) {
        msg.append("Error in kest_rpc_channel_interface::send_transaction_response(), proto serialize failed?");
        report(msg, KEST_NOTIFY_SANITY);
        send_transaction_failure_response(request, kest_rpc::RPC_FAILURE_TYPE_UNKNOWN, msg.text());
        return;
    }
    auto info = std::make_unique<kest_frameinfo>();
    info->set_proto_name(response.GetTypeName());
    info->set_message_type(kest_rpc::RPC_MESSAGE_TYPE_TRANSACTION_RESPONSE);
    // The echoed id is all the requester uses to find its transaction, so no service name is set.
    info->set_transaction_id(request.transaction_id());
    queue(std::move(info), std::move(block), static_cast<uint32_t>(size));
}

void kest_rpc_channel_interface::send_transaction_failure_response(const kest_frameinfo& request, int32_t failure_code,
                                                                   const char* failure_text) {
    // Zero must not go out: a header without a failure type is how the requester recognises a
    // success, and it would then try to parse the absent payload as a response.
    if (failure_code == 0) {
        kest_string_buffer msg("Error in kest_rpc_channel_interface::send_transaction_failure_response(), no failure code set.");
        report(msg, KEST_NOTIFY_SANITY);
        failure_code = kest_rpc::RPC_FAILURE_TYPE_UNKNOWN;
        if (!failure_text) failure_text = "(caller did not specify an error code)";
    }
    auto info = std::make_unique<kest_frameinfo>();
    info->set_message_type(kest_rpc::RPC_MESSAGE_TYPE_TRANSACTION_ERROR_RESPONSE);
    info->set_transaction_id(request.transaction_id());
    // Unknown codes from a handler still travel: proto3 enums keep any value.
    info->set_failure_type(static_cast<kest_rpc::rpc_failure_type>(failure_code));
    if (failure_text) info->set_failure_message(failure_text);
    // An error response travels entirely in its header, so there is no payload block.
    queue(std::move(info), nullptr, 0);
}

// Handlers and completions run inside this call, and the payload remains the caller's.
void kest_rpc_channel_interface::rx_store_block(const kest_frameinfo& frameinfo, const uint8_t* payload, uint32_t length) {
    switch (frameinfo.message_type()) {
    case kest_rpc::RPC_MESSAGE_TYPE_PACKET:
        handle_received_packet(frameinfo, payload, length);
        break;
    case kest_rpc::RPC_MESSAGE_TYPE_TRANSACTION_REQUEST:
        handle_received_transaction(frameinfo, payload, length);
        break;
    // Both kinds take one path because the transaction itself tells success from failure by the
    // header's failure type.
    case kest_rpc::RPC_MESSAGE_TYPE_TRANSACTION_RESPONSE:
    case kest_rpc::RPC_MESSAGE_TYPE_TRANSACTION_ERROR_RESPONSE:
        handle_transaction_response(frameinfo, payload, length);
        break;
    default: {
        kest_string_buffer msg("Error in kest_rpc_channel_interface::rx_store_block(), got bogus message type?");
        report(msg, KEST_NOTIFY_PERR);
    }
    }
}

void kest_rpc_channel_interface::handle_received_packet(const kest_frameinfo& frameinfo, const uint8_t* payload,
                                                        uint32_t length) {
    const char* name = frameinfo.rpc_service_name().c_str();
    for (auto& handler : packet_handlers_)
        if (rpc_word_equal(handler->service_name(), name)) {
            handler->handle(this, frameinfo, payload, length);
            // Returning straight after the call means the loop never resumes on a list that the
            // handler may have changed by registering another service.
            return;
        }
    kest_string_buffer msg;
    msg.append("Warning in kest_rpc_channel_interface::handle_received_packet(), unknown packet service name '")
        .append(name)
        .append("'.");
    report(msg, KEST_NOTIFY_PWARN);
}

void kest_rpc_channel_interface::handle_received_transaction(const kest_frameinfo& frameinfo, const uint8_t* payload,
                                                             uint32_t length) {
    const char* name = frameinfo.rpc_service_name().c_str();
    for (auto& handler : transaction_handlers_)
        if (rpc_word_equal(handler->service_name(), name)) {
            handler->handle_request(this, frameinfo, payload, length);
            return;
        }
    kest_string_buffer msg;
    msg.append("Warning in kest_rpc_channel_interface::handle_received_transaction(), unknown transaction service name '")
        .append(name)
        .append("'.");
    report(msg, KEST_NOTIFY_PWARN);
    // Unlike an unknown packet, an unknown request is answered, since a transaction is waiting at
    // the other end.
    send_transaction_failure_response(frameinfo, kest_rpc::RPC_FAILURE_TYPE_UNKNOWN_SERVICE_NAME,
                                      "Unknown transaction service name");
}

void kest_rpc_channel_interface::handle_transaction_response(const kest_frameinfo& frameinfo, const uint8_t* payload,
                                                             uint32_t length) {
    for (auto it = pending_.begin(); it != pending_.end(); ++it)
        if ((*it)->transaction_id == frameinfo.transaction_id()) {
            // The transaction leaves the list before its completion runs. If it were still listed,
            // a completion that called disable() would time out the same transaction again. It is
            // freed when this block returns.
            std::unique_ptr<kest_rpc_channel_transaction_private_base> transaction = std::move(*it);
            pending_.erase(it);
            transaction->handle_response(frameinfo, payload, length);
            return;
        }
    // Reached when the id was already completed or expired, or was never issued here; the message
    // is dropped.
    kest_string_buffer msg;
    msg.append_printf(
        "Error in kest_rpc_channel_interface::handle_transaction_response(), pending transaction id %d not found, possibly "
        "timed out.",
        static_cast<int>(frameinfo.transaction_id()));
    report(msg, KEST_NOTIFY_PWARN);
}

void kest_rpc_channel_interface::keepalive_tick() {
    // Unlink first: a completion may send new transactions.
    std::list<std::unique_ptr<kest_rpc_channel_transaction_private_base>> expired;
    for (auto it = pending_.begin(); it != pending_.end();) {
        auto& t = *it;
        // A negative time-out exempts the transaction from ageing; it then ends only by a
        // response, disable() or destruction.
        if (t->timeout_ms < 0) {
            ++it;
        } else if (t->remaining_ms > 1000) {
            // With 2,500 ms remaining, two ticks leave 1,500 and then 500, and the third expires
            // it. Exactly 1,000 expires on the next tick.
            t->remaining_ms -= 1000;
            ++it;
        } else {
            expired.push_back(std::move(t));
            it = pending_.erase(it);
        }
    }
    // Transactions sent by these completions go into pending_, not this list, so they are first
    // aged on the next tick.
    for (auto& t : expired) t->handle_timeout();
    expired.clear();

    // The test sees the value before the decrement, so a countdown of 30 pings on the 30th tick.
    if (ping_countdown_-- >= 2) return;
    // The random draw varies the interval between pings: a draw of 1 gives 1350 * 2 / 100 = 27
    // ticks and a draw of 21 gives 1650 * 2 / 100 = 33.
    ping_countdown_ = (15 * rnd(21) + 1335) * 2 / 100;
    send_ping();
}

void kest_rpc_channel_interface::send_ping() {
    // Stamped before queueing, so the measured round trip includes the time the ping waits in the
    // outgoing queue.
    ping_sent_ms_ = clock_();
    auto* ping = new ping_transaction("rpc/ping", ping_done, this);
    ping->request.set_latency_ms(observed_latency_);
    tx_own_and_send_transaction(ping);
}

void kest_rpc_channel_interface::update_my_latency(kest_rpc_channel_transaction_private_base* ping,
                                                   const kest_server_rpc::keepalive_info* response) {
    // A failed ping leaves all four figures as they were; the callback gets the last known values
    // with the failed flag set.
    if (ping->failure_code != 0 || !response) {
        kest_string_buffer msg;
        msg.append("rpc interface keepalive failed, code ")
            .append_int(ping->failure_code)
            .append(" '")
            .append(ping->failure_text.c_str())
            .append("'.");
        report(msg, KEST_NOTIFY_INFO, KEST_AREA_SERVER_RPC_SOCKET);
        if (keepalive_callback_)
            keepalive_callback_(keepalive_data_, true, observed_latency_, observed_average_, peer_latency_, peer_average_);
        return;
    }
    int32_t peer = response->latency_ms();
    // The average must be updated before peer_latency_ is overwritten, because running_average()
    // detects the first sample from the old value.
    peer_average_ = running_average(peer, peer_latency_, peer_average_);
    peer_latency_ = peer;

    int64_t round_trip = clock_() - ping_sent_ms_;
    // A clock that stepped back or far ahead would distort the average, so such a sample is
    // reported and discarded. The peer's figures, taken from the response itself, have already
    // been updated.
    if (round_trip <= 0 || round_trip > max_round_trip_ms) {
        kest_string_buffer msg;
        msg.append_printf("kest_rpc_channel_interface::update_my_latency() - bogus rpc keepalive latency of %lld ms",
                          static_cast<long long>(round_trip));
        report(msg, KEST_NOTIFY_PWARN, KEST_AREA_SERVER_RPC_SOCKET);
    } else {
        int32_t latency = static_cast<int32_t>(round_trip);
        observed_average_ = running_average(latency, observed_latency_, observed_average_);
        observed_latency_ = latency;
    }
    // Also runs after a discarded round trip: the ping was answered, so failed is false and the
    // observed figures are the previous ones.
    if (keepalive_callback_)
        keepalive_callback_(keepalive_data_, false, observed_latency_, observed_average_, peer_latency_, peer_average_);
}

void kest_rpc_channel_interface::disable() {
    // Set before the completions run, so a callback that tries to send again is refused and cannot
    // refill pending_.
    disabled_ = true;
    std::list<std::unique_ptr<kest_rpc_channel_transaction_private_base>> pending;
    // Swapping the list out keeps the loop apart from pending_, and makes a second call find
    // nothing to complete. Transactions without a time-out are ended here too.
    pending.swap(pending_);
    for (auto& t : pending) t->handle_timeout();
}

// There is one callback slot: a new call replaces the old pair, and a null callback turns
// reporting off. The user data is not owned and must stay valid while it is set.
void kest_rpc_channel_interface::set_keepalive_callback(kest_rpc_keepalive_callback callback, void* user_data) {
    keepalive_callback_ = callback;
    keepalive_data_ = user_data;
}
