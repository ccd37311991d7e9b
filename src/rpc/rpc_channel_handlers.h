// Handlers and transactions of the channel interface (rpc_channel_interface.h
// has the templates built on these bases).
#pragma once

#include <google/protobuf/message_lite.h>

#include <cstdint>
#include <memory>
#include <string>

#include "rpc/proto/kest_rpc.pb.h"

class kest_rpc_channel_interface;
using kest_frameinfo = kest_rpc::kest_proto_framer_frameinfo;

// Checks that the frame header names the expected type, then parses the
// payload into a new message. who ("class::try_extract_proto()") names the
// caller in the reports. Null (reported) on a type mismatch or parse failure.
std::unique_ptr<google::protobuf::MessageLite> kest_rpc_try_extract_proto(const google::protobuf::MessageLite& prototype,
                                                                        const kest_frameinfo& frameinfo,
                                                                        const uint8_t* payload, uint32_t length,
                                                                        const char* who);

template <class T>
std::unique_ptr<T> kest_rpc_try_extract(const kest_frameinfo& frameinfo, const uint8_t* payload, uint32_t length,
                                        const char* who) {
    auto message = kest_rpc_try_extract_proto(T::default_instance(), frameinfo, payload, length, who);
    return std::unique_ptr<T>(static_cast<T*>(message.release()));
}

// Receives the packets of one service.
class kest_rpc_channel_packet_handler_base {
public:
    kest_rpc_channel_packet_handler_base(const char* service_name, const std::string& type_name);
    virtual ~kest_rpc_channel_packet_handler_base() = default;
    virtual void handle(kest_rpc_channel_interface* channel, const kest_frameinfo& frameinfo, const uint8_t* payload,
                        uint32_t length) = 0;
    // Null when the handler was built without a name.
    const char* service_name() const { return has_name_ ? service_name_.c_str() : nullptr; }
    const std::string& type_name() const { return type_name_; }

private:
    bool has_name_;
    std::string service_name_;
    std::string type_name_;
};

// Answers the transaction requests of one service.
class kest_rpc_channel_transaction_handler_base {
public:
    kest_rpc_channel_transaction_handler_base(const char* service_name, const std::string& request_type_name);
    virtual ~kest_rpc_channel_transaction_handler_base() = default;
    virtual void handle_request(kest_rpc_channel_interface* channel, const kest_frameinfo& frameinfo,
                                const uint8_t* payload, uint32_t length) = 0;
    const char* service_name() const { return has_name_ ? service_name_.c_str() : nullptr; }
    const std::string& request_type_name() const { return type_name_; }

private:
    bool has_name_;
    std::string service_name_;
    std::string type_name_;
};

// A request sent and waiting for its response, error response or time-out.
// Owned by the channel interface from tx_own_and_send_transaction until its
// completion has run.
class kest_rpc_channel_transaction_private_base {
public:
    static constexpr int32_t default_timeout_ms = 15000;

    // A negative timeout_ms never expires.
    explicit kest_rpc_channel_transaction_private_base(const char* service_name,
                                                       int32_t timeout_ms = default_timeout_ms);
    virtual ~kest_rpc_channel_transaction_private_base() = default;

    virtual void handle_response(const kest_frameinfo& frameinfo, const uint8_t* payload, uint32_t length) = 0;
    // Records RPC_FAILURE_TYPE_TIMEOUT and runs the completion.
    virtual void handle_timeout();
    virtual const google::protobuf::MessageLite& request_message() const = 0;
    virtual void completion() = 0;

    void set_failure(int32_t code, const std::string& text) {
        failure_code = code;
        failure_text = text;
    }

    int32_t failure_code = 0;  // 0 none, else a kest_rpc::rpc_failure_type value
    std::string failure_text;
    std::string service_name;
    uint32_t transaction_id = 0;
    int32_t timeout_ms;
    int32_t remaining_ms;
};
