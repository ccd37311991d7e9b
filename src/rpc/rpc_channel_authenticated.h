// The authenticated RPC channel: negotiation (kest_rpc_channel_base), then a
// three-way handshake in which each side proves it holds the private key of
// a public key certified by the common root key:
//
//   client: CLIENT_NONCE        (client nonce, client public key text)
//   server: SERVER_NONCE_HASH   (server nonce, signature over the client nonce, server public key text)
//   client: CLIENT_HASH         (signature over the server nonce)
//   server: SERVER_RESPONSE     (CONNECT_SUCCESS or CONNECT_FAIL)
//
// The client also requires the server key's name to be the expected server
// key name. Authentication messages travel as frames whose header has owner
// OWNER_AUTH; everything else is held for the layer above once established.
// Every failure ends with a reason text and the status callback.
// Main-loop thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "rpc/krk.h"
#include "rpc/proto/kest_rpc.pb.h"
#include "rpc/rpc_channel_base.h"

class kest_rpc_channel_authenticated;

// Called with no reason when the channel became established, and with the
// reason on every failure (a later failure passes the first reason again).
using kest_rpc_channel_status_callback = void (*)(kest_rpc_channel_authenticated* channel, void* user_data,
                                                  const char* failure_reason);

// Largest serialised authentication message, in bytes.
inline constexpr int32_t kest_rpc_max_auth_message = 8192;
// Nonce length in characters (0-9, a-v).
inline constexpr int32_t kest_rpc_nonce_length = 16;

class kest_rpc_channel_authenticated {
public:
    enum auth_state {
        auth_negotiating = 0,
        auth_no_authentication = 1,
        auth_await_client_nonce = 2,
        auth_await_server_nonce = 3,
        auth_await_client_hash = 4,
        auth_await_verdict = 5,
        auth_established = 6,
        auth_failed = 7,
    };

    // own_key is not owned and must outlive the channel; it needs its private
    // part. root_key (not owned) certifies the peer's key. A client also
    // checks the server key's name against expected_peer_name (null: no
    // name check). A client starts its handshake at once; its first message
    // waits in the framer until the server has acknowledged the protocol.
    kest_rpc_channel_authenticated(const krk_key* own_key, const krk_key* root_key, int mode,
                                   const char* expected_peer_name = nullptr);
    ~kest_rpc_channel_authenticated();
    kest_rpc_channel_authenticated(const kest_rpc_channel_authenticated&) = delete;
    kest_rpc_channel_authenticated& operator=(const kest_rpc_channel_authenticated&) = delete;

    // Received bytes; advances the handshake at once. Returns the count consumed.
    int32_t rx_store_bytes(const void* data, int32_t length);
    // True when an application message is held for the layer above.
    bool rx_get_block_available();
    bool rx_take_block(kest_frameinfo_ptr* frameinfo, kest_byte_block* payload, uint32_t* length);
    // Queues an application message once established; 1 or 0.
    int tx_send_block(const kest_frameinfo& frameinfo, const void* payload, uint32_t length);
    int32_t tx_get_bytes(void* buffer, int32_t size) { return base_.tx_get_bytes(buffer, size); }
    bool tx_pending() const { return base_.tx_pending(); }
    // 0 once the channel has failed, otherwise the framer's free room (-1: unlimited).
    int32_t rx_free_space();

    // Its own reason, or the general failure built from the negotiation layer's.
    const char* failure_reason();
    // The name in the peer's key text once imported, else null.
    const char* peer_name() const { return peer_name_.empty() ? nullptr : peer_name_.c_str(); }
    void set_status_callback(kest_rpc_channel_status_callback callback, void* user_data);
    bool established() const { return state_ == auth_established; }
    int state() const { return state_; }
    int mode() const { return mode_; }
    kest_rpc_channel_base& base() { return base_; }

private:
    void start_client_handshake();
    void handle_auth_packet(const kest_frameinfo& frameinfo, const uint8_t* payload, uint32_t length);
    void server_handle_client_nonce(const kest_rpc::kest_rpc_channel_auth& message);
    void client_handle_server_nonce(const kest_rpc::kest_rpc_channel_auth& message);
    void server_try_finish_3way_handshake(const kest_rpc::kest_rpc_channel_auth& message);
    void client_handle_verdict(const kest_rpc::kest_rpc_channel_auth& message);
    bool import_peer_key(const std::string& text);
    bool make_nonce();
    bool send_oob_auth_proto(const kest_rpc::kest_rpc_channel_auth& message);
    void send_simple(kest_rpc::auth_message_type type, kest_rpc::connect_status status = kest_rpc::CONNECT_STATUS_INVALID);
    void become_established();
    void general_auth_failure(const char* reason);
    void protocol_error(const char* report_text);

    int mode_;
    int state_ = auth_negotiating;
    bool has_failure_ = false;
    std::string failure_;
    const krk_key* own_key_;
    const krk_key* root_key_;
    std::string expected_peer_name_;
    std::unique_ptr<krk_key> peer_key_;
    std::string peer_name_;
    std::string nonce_;
    kest_frameinfo_ptr held_info_;
    kest_byte_block held_payload_;
    uint32_t held_length_ = 0;
    kest_rpc_channel_status_callback callback_ = nullptr;
    void* callback_data_ = nullptr;
    kest_rpc_channel_base base_;
};
