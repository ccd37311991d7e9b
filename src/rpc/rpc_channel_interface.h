// The application face of an RPC connection: named packet and transaction
// services, transactions with time-outs, and the "rpc/ping" keepalive with
// its latency figures.
//
// The socket that carries the channel moves messages in (rx_store_block) and
// out (tx_take) once per main-loop iteration and calls keepalive_tick() once
// per second. Main-loop thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "rpc/line_framer_basic.h"
#include "rpc/proto/kest_rpc.pb.h"
#include "rpc/proto/kest_server_rpc.pb.h"
#include "rpc/rpc_channel_handlers.h"

using kest_frameinfo_ptr = std::unique_ptr<kest_frameinfo>;

// Told the outcome of every ping: failed, then observed latency, its average,
// the peer's latency and its average (milliseconds).
using kest_rpc_keepalive_callback = void (*)(void* user_data, bool failed, int32_t observed, int32_t observed_average,
                                             int32_t peer, int32_t peer_average);

class kest_rpc_channel_interface {
public:
    static constexpr int32_t first_ping_countdown_s = 30;

    // Registers the "rpc/ping" service.
    kest_rpc_channel_interface();
    // Frees queued items, pending transactions (without completing them) and handlers.
    ~kest_rpc_channel_interface();
    kest_rpc_channel_interface(const kest_rpc_channel_interface&) = delete;
    kest_rpc_channel_interface& operator=(const kest_rpc_channel_interface&) = delete;

    // Both take ownership (a refused handler is freed); 1, or 0 for a null or duplicate service name.
    int register_packet_handler(kest_rpc_channel_packet_handler_base* handler);
    int register_transaction_handler(kest_rpc_channel_transaction_handler_base* handler);

    // Queues a one-way message; 1, or 0 when disabled or the message cannot be serialised.
    int tx_send_packet(const char* service_name, const google::protobuf::MessageLite& message);
    // Takes ownership, assigns the next id and queues the request; 1, or 0 (the transaction is then freed).
    int tx_own_and_send_transaction(kest_rpc_channel_transaction_private_base* transaction);
    void send_transaction_response(const kest_frameinfo& request, const google::protobuf::MessageLite& response);
    void send_transaction_failure_response(const kest_frameinfo& request, int32_t failure_code, const char* failure_text);

    // A received message from the channel.
    void rx_store_block(const kest_frameinfo& frameinfo, const uint8_t* payload, uint32_t length);

    bool tx_pending() const { return !outgoing_.empty(); }
    // The oldest queued message, handed over with its header; false when none.
    bool tx_take(kest_frameinfo_ptr* frameinfo, kest_byte_block* payload, uint32_t* length);

    // Once per second: ages pending transactions by 1,000 ms, expires those
    // that run out, and sends "rpc/ping" every 27 to 33 seconds.
    void keepalive_tick();
    // On close: nothing more can be sent and pending transactions time out.
    void disable();
    bool disabled() const { return disabled_; }

    void set_keepalive_callback(kest_rpc_keepalive_callback callback, void* user_data);
    // The millisecond clock used to time pings (default kest_time_ms).
    void set_clock(std::function<int64_t()> clock) { clock_ = std::move(clock); }

    int32_t observed_latency() const { return observed_latency_; }
    int32_t observed_average() const { return observed_average_; }
    int32_t peer_latency() const { return peer_latency_; }
    int32_t peer_average() const { return peer_average_; }
    int32_t ping_countdown() const { return ping_countdown_; }
    size_t pending_transactions() const { return pending_.size(); }

    // Completion of a ping transaction.
    void update_my_latency(kest_rpc_channel_transaction_private_base* ping, const kest_server_rpc::keepalive_info* response);

private:
    struct outgoing_item {
        kest_frameinfo_ptr frameinfo;
        kest_byte_block payload;
        uint32_t length = 0;
    };

    bool serialise(const google::protobuf::MessageLite& message, const char* who, const char* service,
                   kest_byte_block* block, uint32_t* length);
    void queue(kest_frameinfo_ptr frameinfo, kest_byte_block payload, uint32_t length);
    void handle_received_packet(const kest_frameinfo& frameinfo, const uint8_t* payload, uint32_t length);
    void handle_received_transaction(const kest_frameinfo& frameinfo, const uint8_t* payload, uint32_t length);
    void handle_transaction_response(const kest_frameinfo& frameinfo, const uint8_t* payload, uint32_t length);
    void send_ping();

    std::deque<outgoing_item> outgoing_;
    std::list<std::unique_ptr<kest_rpc_channel_transaction_private_base>> pending_;  // newest first
    std::vector<std::unique_ptr<kest_rpc_channel_packet_handler_base>> packet_handlers_;
    std::vector<std::unique_ptr<kest_rpc_channel_transaction_handler_base>> transaction_handlers_;
    int64_t ping_sent_ms_ = 0;
    int32_t ping_countdown_ = first_ping_countdown_s;
    int32_t observed_latency_ = 0;
    int32_t observed_average_ = 0;
    int32_t peer_latency_ = 0;
    int32_t peer_average_ = 0;
    kest_rpc_keepalive_callback keepalive_callback_ = nullptr;
    void* keepalive_data_ = nullptr;
    bool disabled_ = false;
    std::function<int64_t()> clock_;
};

// Receives packets of one service carrying messages of type T.
template <class T>
class kest_rpc_channel_packet_handler : public kest_rpc_channel_packet_handler_base {
public:
    explicit kest_rpc_channel_packet_handler(const char* service_name)
        : kest_rpc_channel_packet_handler_base(service_name, T::default_instance().GetTypeName()) {}

    void handle(kest_rpc_channel_interface* channel, const kest_frameinfo& frameinfo, const uint8_t* payload,
                uint32_t length) override {
        auto message =
            kest_rpc_try_extract<T>(frameinfo, payload, length, "kest_rpc_channel_packet_handler::try_extract_proto()");
        if (message) do_packet_handler(channel, frameinfo, *message);
    }

    virtual void do_packet_handler(kest_rpc_channel_interface* channel, const kest_frameinfo& frameinfo, T& message) = 0;
};

// Answers requests of type Req with a Resp, or with an error response when
// handle_transaction sets a non-zero failure code. A request that cannot be
// extracted gets no answer at all (the requester times out).
template <class Req, class Resp>
class kest_rpc_channel_transaction_handler : public kest_rpc_channel_transaction_handler_base {
public:
    explicit kest_rpc_channel_transaction_handler(const char* service_name)
        : kest_rpc_channel_transaction_handler_base(service_name, Req::default_instance().GetTypeName()) {}

    void handle_request(kest_rpc_channel_interface* channel, const kest_frameinfo& frameinfo, const uint8_t* payload,
                        uint32_t length) override {
        auto request = kest_rpc_try_extract<Req>(frameinfo, payload, length,
                                                 "kest_rpc_channel_transaction_handler::try_extract_proto()");
        if (!request) return;
        Resp response;
        int32_t failure_code = 0;
        std::string failure_text;
        handle_transaction(channel, frameinfo, *request, response, &failure_code, &failure_text);
        if (failure_code)
            channel->send_transaction_failure_response(frameinfo, failure_code, failure_text.c_str());
        else
            channel->send_transaction_response(frameinfo, response);
    }

    virtual void handle_transaction(kest_rpc_channel_interface* channel, const kest_frameinfo& frameinfo,
                                    const Req& request, Resp& response, int32_t* failure_code,
                                    std::string* failure_text) = 0;
};

// A transaction with its request and (once answered) response messages.
template <class Req, class Resp>
class kest_rpc_channel_transaction_base : public kest_rpc_channel_transaction_private_base {
public:
    explicit kest_rpc_channel_transaction_base(const char* service_name, int32_t timeout_ms = default_timeout_ms)
        : kest_rpc_channel_transaction_private_base(service_name, timeout_ms) {}

    void handle_response(const kest_frameinfo& frameinfo, const uint8_t* payload, uint32_t length) override {
        if (frameinfo.failure_type() != kest_rpc::RPC_FAILURE_TYPE_NONE) {
            set_failure(frameinfo.failure_type(), frameinfo.failure_message());
        } else {
            response = kest_rpc_try_extract<Resp>(frameinfo, payload, length,
                                                  "kest_rpc_channel_transaction_base::try_extract_proto()");
            if (!response) set_failure(kest_rpc::RPC_FAILURE_TYPE_RESPONSE_PARSE_FAILURE, "response proto parse failed");
        }
        completion();
    }
    const google::protobuf::MessageLite& request_message() const override { return request; }

    Req request;
    std::unique_ptr<Resp> response;  // set on success
};

// A transaction whose completion calls callback(transaction, user_data).
template <class Req, class Resp, class Owner>
class kest_rpc_channel_transaction_cb_1arg : public kest_rpc_channel_transaction_base<Req, Resp> {
public:
    using callback_type = void (*)(kest_rpc_channel_transaction_cb_1arg* transaction, Owner* user_data);

    kest_rpc_channel_transaction_cb_1arg(const char* service_name, callback_type callback, Owner* user_data,
                                         int32_t timeout_ms = kest_rpc_channel_transaction_private_base::default_timeout_ms)
        : kest_rpc_channel_transaction_base<Req, Resp>(service_name, timeout_ms), callback_(callback), user_data_(user_data) {}

    void completion() override {
        if (callback_) callback_(this, user_data_);
    }

private:
    callback_type callback_;
    Owner* user_data_;
};

// Serves "rpc/ping": answers with this side's observed latency, never fails.
class rpc_channel_keepalive_service
    : public kest_rpc_channel_transaction_handler<kest_server_rpc::keepalive_info, kest_server_rpc::keepalive_info> {
public:
    rpc_channel_keepalive_service() : kest_rpc_channel_transaction_handler("rpc/ping") {}
    void handle_transaction(kest_rpc_channel_interface* channel, const kest_frameinfo& frameinfo,
                            const kest_server_rpc::keepalive_info& request, kest_server_rpc::keepalive_info& response,
                            int32_t* failure_code, std::string* failure_text) override {
        response.set_latency_ms(channel->observed_latency());
    }
};
