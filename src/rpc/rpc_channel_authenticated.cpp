#include "rpc/rpc_channel_authenticated.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <vector>

#include "core/notify.h"
#include "core/string_buffer.h"
#include "rpc/rpc_words.h"

namespace {

constexpr const char* auth_type_name = "kest_rpc.kest_rpc_channel_auth";

void report(const char* text, uint32_t flags) { library_code_notify(text, flags, KEST_AREA_RPC_AUTH_CHANNEL); }

}  // namespace

kest_rpc_channel_authenticated::kest_rpc_channel_authenticated(const krk_key* own_key, const krk_key* root_key, int mode,
                                                               const char* expected_peer_name)
    : mode_(mode), own_key_(own_key), root_key_(root_key), base_(mode) {
    if (expected_peer_name) expected_peer_name_ = expected_peer_name;
    if (mode == kest_rpc_channel_base::mode_server) {
        state_ = auth_await_client_nonce;
    } else if (mode == kest_rpc_channel_base::mode_client) {
        if (base_.chosen_protocol_is_authenticated())
            start_client_handshake();
        else
            state_ = auth_no_authentication;
    } else {
        report("kest_rpc_channel_authenticated created with bogus server/client flag.", KEST_NOTIFY_SANITY);
        general_auth_failure("kest_rpc_channel_authenticated created with bogus server/client flag.");
    }
}

kest_rpc_channel_authenticated::~kest_rpc_channel_authenticated() { OPENSSL_cleanse(nonce_.data(), nonce_.size()); }

void kest_rpc_channel_authenticated::set_status_callback(kest_rpc_channel_status_callback callback, void* user_data) {
    callback_ = callback;
    callback_data_ = user_data;
}

bool kest_rpc_channel_authenticated::make_nonce() {
    static const char alphabet[] = "0123456789abcdefghijklmnopqrstuv";
    uint8_t random[kest_rpc_nonce_length];
    if (RAND_bytes(random, sizeof random) != 1) return false;
    nonce_.clear();
    for (uint8_t r : random) nonce_.push_back(alphabet[r & 31]);
    return true;
}

void kest_rpc_channel_authenticated::start_client_handshake() {
    state_ = auth_await_server_nonce;
    kest_heap_string_buffer key_text(krk_key_text_capacity);
    if (!own_key_ || !own_key_->has_private) {
        report("Error in kest_rpc_channel_authenticated, no private key of our own.", KEST_NOTIFY_SANITY);
        general_auth_failure("Internal Error");
        return;
    }
    if (!make_nonce() || !krk::epkt(own_key_, key_text)) {
        general_auth_failure("Internal Error");
        return;
    }
    kest_rpc::kest_rpc_channel_auth message;
    message.set_auth_message_type(kest_rpc::CLIENT_NONCE);
    message.set_client_nonce(nonce_);
    message.set_client_public_key(key_text.text());
    send_oob_auth_proto(message);
}

int32_t kest_rpc_channel_authenticated::rx_store_bytes(const void* data, int32_t length) {
    int32_t consumed = base_.rx_store_bytes(data, length);
    if (!has_failure_ && state_ != auth_established) {
        if (base_.failure_reason())
            general_auth_failure(nullptr);
        else
            rx_get_block_available();
    }
    return consumed;
}

bool kest_rpc_channel_authenticated::rx_get_block_available() {
    if (has_failure_ || state_ == auth_failed) return false;
    if (state_ != auth_established && base_.state() == kest_rpc_channel_base::state_established &&
        !base_.chosen_protocol_is_authenticated()) {
        become_established();
        return false;
    }
    if (held_info_) return true;
    for (;;) {
        kest_frameinfo_ptr info;
        kest_byte_block payload;
        uint32_t length = 0;
        if (!base_.rx_get_block(&info, &payload, &length)) return false;
        if (info->owner() == kest_rpc::OWNER_AUTH) {
            handle_auth_packet(*info, payload.get(), length);
            if (has_failure_) return false;
            continue;
        }
        if (state_ != auth_established) {
            protocol_error("Error in kest_rpc_channel_authenticated::rx_get_block_available(), got data frame in non-data mode?");
            return false;
        }
        held_info_ = std::move(info);
        held_payload_ = std::move(payload);
        held_length_ = length;
        return true;
    }
}

bool kest_rpc_channel_authenticated::rx_take_block(kest_frameinfo_ptr* frameinfo, kest_byte_block* payload,
                                                   uint32_t* length) {
    if (!frameinfo || !payload || !length || !rx_get_block_available()) return false;
    *frameinfo = std::move(held_info_);
    *payload = std::move(held_payload_);
    *length = held_length_;
    held_length_ = 0;
    return true;
}

int kest_rpc_channel_authenticated::tx_send_block(const kest_frameinfo& frameinfo, const void* payload, uint32_t length) {
    if (state_ != auth_established) return 0;
    if (frameinfo.owner() == kest_rpc::OWNER_AUTH) {
        report("kest_rpc_channel_authenticated upper layer attempted to send frame owned by us", KEST_NOTIFY_SANITY);
        // A channel that can no longer be trusted must close, not linger silently.
        general_auth_failure("Internal Error");
        return 0;
    }
    return base_.tx_send_block(frameinfo, payload, length);
}

int32_t kest_rpc_channel_authenticated::rx_free_space() {
    int state = base_.state();
    if (state == kest_rpc_channel_base::state_failed || state == kest_rpc_channel_base::state_destroyed) return 0;
    // Corrupt frames leave the negotiation established but the stream unreadable.
    if (has_failure_ || base_.failure_reason()) return 0;
    return base_.rx_free_space();
}

const char* kest_rpc_channel_authenticated::failure_reason() {
    if (has_failure_) return failure_.c_str();
    if (base_.failure_reason()) {
        general_auth_failure(nullptr);
        return failure_.c_str();
    }
    return nullptr;
}

void kest_rpc_channel_authenticated::protocol_error(const char* report_text) {
    report(report_text, KEST_NOTIFY_PERR);
    general_auth_failure("Protocol Error");
}

void kest_rpc_channel_authenticated::handle_auth_packet(const kest_frameinfo& frameinfo, const uint8_t* payload,
                                                        uint32_t length) {
    if (!rpc_word_equal(frameinfo.proto_name().c_str(), auth_type_name)) {
        kest_string_buffer msg;
        msg.append("Error in kest_rpc_channel_authenticated::handle_auth_packet(), expected proto type ")
            .append(auth_type_name)
            .append(", got type ")
            .append(frameinfo.proto_name().c_str())
            .append(".");
        protocol_error(msg.text());
        return;
    }
    kest_rpc::kest_rpc_channel_auth message;
    if (!message.ParseFromArray(payload, static_cast<int>(length))) {
        protocol_error("Error in kest_rpc_channel_authenticated::handle_auth_packet(), parse failed.");
        return;
    }
    switch (message.auth_message_type()) {
    case kest_rpc::MESSAGE_TYPE_ABORT:
        general_auth_failure("Peer Requested Close");
        return;
    case kest_rpc::CLIENT_NONCE:
        if (state_ != auth_await_client_nonce)
            return protocol_error("Error in kest_rpc_channel_authenticated::handle_auth_packet(), not in cnonce wait state.");
        return server_handle_client_nonce(message);
    case kest_rpc::SERVER_NONCE_HASH:
        if (state_ != auth_await_server_nonce)
            return protocol_error("Error in kest_rpc_channel_authenticated::handle_auth_packet(), not in snonce wait state.");
        return client_handle_server_nonce(message);
    case kest_rpc::CLIENT_HASH:
        if (state_ != auth_await_client_hash)
            return protocol_error("Error in kest_rpc_channel_authenticated::handle_auth_packet(), not in hash wait state.");
        return server_try_finish_3way_handshake(message);
    case kest_rpc::SERVER_RESPONSE:
        if (state_ != auth_await_verdict)
            return protocol_error(
                "Error in kest_rpc_channel_authenticated::handle_auth_packet(), not in verdict wait state.");
        return client_handle_verdict(message);
    default:
        return protocol_error("Error in kest_rpc_channel_authenticated::handle_auth_packet(), parse failed.");
    }
}

// Imports the peer's public key text and checks its certification by the root key.
bool kest_rpc_channel_authenticated::import_peer_key(const std::string& text) {
    peer_key_ = std::make_unique<krk_key>();
    if (text.empty() || !krk::ipkt(peer_key_.get(), text.c_str())) return false;
    peer_name_ = peer_key_->name;
    return root_key_ && krk::vpks(peer_key_.get(), root_key_);
}

void kest_rpc_channel_authenticated::server_handle_client_nonce(const kest_rpc::kest_rpc_channel_auth& message) {
    if (message.client_nonce().size() < static_cast<size_t>(kest_rpc_nonce_length)) {
        general_auth_failure("Bad Client Nonce");
        return;
    }
    if (!import_peer_key(message.client_public_key())) {
        general_auth_failure("Bad Client Public Key");
        return;
    }
    kest_heap_string_buffer key_text(krk_key_text_capacity);
    kest_string_buffer signature;
    if (!make_nonce() || !krk::ss(own_key_, message.client_nonce().c_str(), signature) ||
        !krk::epkt(own_key_, key_text)) {
        general_auth_failure("Internal Error");
        return;
    }
    kest_rpc::kest_rpc_channel_auth reply;
    reply.set_auth_message_type(kest_rpc::SERVER_NONCE_HASH);
    reply.set_server_nonce(nonce_);
    reply.set_server_hash(signature.text());
    reply.set_server_public_key(key_text.text());
    if (send_oob_auth_proto(reply)) state_ = auth_await_client_hash;
}

void kest_rpc_channel_authenticated::client_handle_server_nonce(const kest_rpc::kest_rpc_channel_auth& message) {
    if (message.server_nonce().size() < static_cast<size_t>(kest_rpc_nonce_length)) {
        general_auth_failure("Bad Server Nonce");
        return;
    }
    if (!import_peer_key(message.server_public_key())) {
        general_auth_failure("Bad Server Public Key");
        return;
    }
    if (!expected_peer_name_.empty() && peer_key_->name != expected_peer_name_) {
        kest_string_buffer msg;
        msg.append("Error in kest_rpc_channel_authenticated::client_handle_server_nonce(), server key name '")
            .append(peer_key_->name.c_str())
            .append("' is not the expected '")
            .append(expected_peer_name_.c_str())
            .append("'.");
        report(msg.text(), KEST_NOTIFY_PERR);
        general_auth_failure("Bad Server Public Key");
        return;
    }
    if (!krk::vss(peer_key_.get(), nonce_.c_str(), message.server_hash().c_str())) {
        send_simple(kest_rpc::MESSAGE_TYPE_ABORT);
        general_auth_failure("Invalid Login");
        return;
    }
    kest_string_buffer signature;
    if (!krk::ss(own_key_, message.server_nonce().c_str(), signature)) {
        general_auth_failure("Internal Error");
        return;
    }
    kest_rpc::kest_rpc_channel_auth reply;
    reply.set_auth_message_type(kest_rpc::CLIENT_HASH);
    reply.set_client_hash(signature.text());
    if (send_oob_auth_proto(reply)) state_ = auth_await_verdict;
}

void kest_rpc_channel_authenticated::server_try_finish_3way_handshake(const kest_rpc::kest_rpc_channel_auth& message) {
    if (!krk::vss(peer_key_.get(), nonce_.c_str(), message.client_hash().c_str())) {
        report("Error in kest_rpc_channel_authenticated::try_finish_3way_handshake(), bad hash compare.", KEST_NOTIFY_PERR);
        send_simple(kest_rpc::SERVER_RESPONSE, kest_rpc::CONNECT_FAIL);
        general_auth_failure("Invalid Client Credentials");
        return;
    }
    send_simple(kest_rpc::SERVER_RESPONSE, kest_rpc::CONNECT_SUCCESS);
    if (!has_failure_) become_established();
}

void kest_rpc_channel_authenticated::client_handle_verdict(const kest_rpc::kest_rpc_channel_auth& message) {
    if (message.connect_status() == kest_rpc::CONNECT_SUCCESS) {
        become_established();
        return;
    }
    report("kest_rpc_channel_authenticated::client_handle_auth_failure(), server rejected us.", KEST_NOTIFY_PERR);
    general_auth_failure("Client Credentials Rejected");
}

void kest_rpc_channel_authenticated::become_established() {
    state_ = auth_established;
    OPENSSL_cleanse(nonce_.data(), nonce_.size());
    nonce_.clear();
    if (callback_) callback_(this, callback_data_, nullptr);
}

void kest_rpc_channel_authenticated::send_simple(kest_rpc::auth_message_type type, kest_rpc::connect_status status) {
    kest_rpc::kest_rpc_channel_auth message;
    message.set_auth_message_type(type);
    if (status != kest_rpc::CONNECT_STATUS_INVALID) message.set_connect_status(status);
    send_oob_auth_proto(message);
}

bool kest_rpc_channel_authenticated::send_oob_auth_proto(const kest_rpc::kest_rpc_channel_auth& message) {
    size_t size = message.ByteSizeLong();
    if (size > static_cast<size_t>(kest_rpc_max_auth_message)) {
        kest_string_buffer msg;
        msg.append_printf("Error in kest_rpc_channel_authenticated::send_oob_auth_proto(), proto frame size %d is too large.",
                          static_cast<int>(size));
        report(msg.text(), KEST_NOTIFY_SANITY);
        // Without this message the handshake could never finish.
        general_auth_failure("Internal Error");
        return false;
    }
    std::vector<uint8_t> bytes(size);
    if (!message.SerializeToArray(bytes.data(), static_cast<int>(size))) {
        report("Error in kest_rpc_channel_authenticated::send_oob_auth_proto(), proto serialize failed?", KEST_NOTIFY_SANITY);
        general_auth_failure("Internal Error");
        return false;
    }
    kest_frameinfo info;
    info.set_proto_name(auth_type_name);
    info.set_owner(kest_rpc::OWNER_AUTH);
    return base_.tx_send_block(info, bytes.data(), static_cast<uint32_t>(size)) == 1;
}

void kest_rpc_channel_authenticated::general_auth_failure(const char* reason) {
    OPENSSL_cleanse(nonce_.data(), nonce_.size());
    nonce_.clear();
    peer_key_.reset();
    state_ = auth_failed;
    if (has_failure_) {
        kest_string_buffer msg;
        msg.append("kest_rpc_channel_authenticated::general_auth_failure(), already got failure reason '")
            .append(failure_.c_str())
            .append("', new fail string '")
            .append(reason ? reason : "")
            .append("'.");
        report(msg.text(), KEST_NOTIFY_SANITY);
    } else {
        const char* base_reason = base_.failure_reason();
        if (base_reason)
            failure_ = reason ? std::string(reason) + " - " + base_reason : std::string(base_reason);
        else if (reason)
            failure_ = reason;
        else {
            report("kest_rpc_channel_authenticated double null failure string?", KEST_NOTIFY_SANITY);
            failure_ = "internal failure - double null(?)";
        }
        has_failure_ = true;
    }
    if (callback_) callback_(this, callback_data_, failure_.c_str());
}
