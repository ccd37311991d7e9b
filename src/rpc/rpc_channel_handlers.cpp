/*
 * Checks and parses incoming messages, and holds the shared parts of handlers and pending
 * transactions. Parsing works on the generic protobuf interface, with a prototype supplying both
 * the expected type name and the new message, so the typed templates stay thin.
 */
#include "rpc/rpc_channel_handlers.h"

#include "core/notify.h"
#include "core/string_buffer.h"
#include "rpc/rpc_words.h"

std::unique_ptr<google::protobuf::MessageLite> kest_rpc_try_extract_proto(const google::protobuf::MessageLite& prototype,
                                                                        const kest_frameinfo& frameinfo,
                                                                        const uint8_t* payload, uint32_t length,
                                                                        const char* who) {
    std::string expected = prototype.GetTypeName();
    // The name is compared before parsing because protobuf bytes do not carry their type; a
    // payload of another type could parse without an error.
    if (!rpc_word_equal(frameinfo.proto_name().c_str(), expected.c_str())) {
        kest_string_buffer msg;
        msg.append("Error in ").append(who).append(", expected proto type '").append(expected.c_str());
        msg.append("', got type '").append(frameinfo.proto_name().c_str()).append("'.");
        library_code_notify(msg.text(), KEST_NOTIFY_PERR, KEST_AREA_RPC_CHANNEL_INTERFACE);
        return nullptr;
    }
    // New() creates a message of the prototype's own concrete type, which is what makes the
    // static_cast in kest_rpc_try_extract valid.
    std::unique_ptr<google::protobuf::MessageLite> message(prototype.New());
    if (!message->ParseFromArray(payload, static_cast<int>(length))) {
        kest_string_buffer msg;
        msg.append("Error in ").append(who).append(", parse failed for type '").append(expected.c_str()).append("'.");
        library_code_notify(msg.text(), KEST_NOTIFY_PERR, KEST_AREA_RPC_CHANNEL_INTERFACE);
        return nullptr;
    }
    return message;
}

kest_rpc_channel_packet_handler_base::kest_rpc_channel_packet_handler_base(const char* service_name,
                                                                           const std::string& type_name)
    : has_name_(service_name != nullptr), service_name_(service_name ? service_name : ""), type_name_(type_name) {}

kest_rpc_channel_transaction_handler_base::kest_rpc_channel_transaction_handler_base(const char* service_name,
                                                                                     const std::string& request_type_name)
    : has_name_(service_name != nullptr), service_name_(service_name ? service_name : ""), type_name_(request_type_name) {}

kest_rpc_channel_transaction_private_base::kest_rpc_channel_transaction_private_base(const char* name, int32_t timeout)
    : timeout_ms(timeout), remaining_ms(timeout) {
    // A null name is only reported. The object is still built, with an empty service_name.
    if (!name)
        library_code_notify("Error in kest_rpc_channel_transaction_private_base constructor, null service name?",
                            KEST_NOTIFY_SANITY, KEST_AREA_RPC_AUTH_CHANNEL);
    else
        service_name = name;
}

void kest_rpc_channel_transaction_private_base::handle_timeout() {
    // The failure has to be recorded before completion() runs, so that the completion can tell a
    // time-out from an answer.
    set_failure(kest_rpc::RPC_FAILURE_TYPE_TIMEOUT, "transaction timeout");
    completion();
}
