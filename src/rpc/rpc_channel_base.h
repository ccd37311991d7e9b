// Protocol negotiation: one line of text each way, then frames.
//
//   client -> server  "REQUEST kest_proto_rpc_1.0\n"
//   server -> client  "ACK kest_proto_rpc_1.0\n"  or  "NACK <reason>" (no line feed)
//
// Everything after the client's request line and the server's ACK line is
// frames (kest_proto_framer). Frames queued before the ACK wait in the framer.
// A client accepts only an ACK of a protocol it offered.
// Main-loop thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/string_buffer.h"
#include "rpc/proto_framer.h"

inline constexpr const char* kest_proto_name_auth = "kest_proto_rpc_1.0";
inline constexpr const char* kest_proto_name_noauth = "kest_proto_rpc_1.0_noauth";

class kest_rpc_channel_base {
public:
    enum channel_mode { mode_client = 1, mode_server = 2 };
    // Offered (client) or allowed (server) protocol sets; chosen protocol is 1 or 3.
    enum protocol_set { offer_auth = 1, offer_both = 2, offer_noauth = 3 };
    enum channel_state {
        state_request_pending = 0,
        state_await_request = 1,
        state_ack_pending = 2,
        state_nack_pending = 3,
        state_await_ack = 4,
        state_failed = 5,
        state_established = 6,
        state_destroyed = 7,
    };

    // A mode other than client or server is reported and leaves the channel failed.
    explicit kest_rpc_channel_base(int mode);
    ~kest_rpc_channel_base();
    kest_rpc_channel_base(const kest_rpc_channel_base&) = delete;
    kest_rpc_channel_base& operator=(const kest_rpc_channel_base&) = delete;

    // Changes the offered (client) or allowed (server) set and resets. Built with offer_auth.
    void set_offered_protocols(int set);
    void reset();

    // The socket's received bytes; returns how many were consumed.
    int32_t rx_store_bytes(const void* data, int32_t length);
    // Fills buffer with what must go out next; returns the count.
    int32_t tx_get_bytes(void* buffer, int32_t size);
    bool tx_pending() const;

    // Queues one message (also before the channel is established).
    int tx_send_block(const kest_frameinfo& frameinfo, const void* payload, uint32_t size) {
        return framer_.tx_send_block(frameinfo, payload, size);
    }
    // The next complete message, once established.
    bool rx_get_block(kest_frameinfo_ptr* frameinfo, kest_byte_block* payload, uint32_t* length);

    // Null while a refusal line still waits to be sent; else the failure reason,
    // or else the framer's failure text.
    const char* failure_reason();
    bool chosen_protocol_is_authenticated() const { return chosen_ == offer_auth; }
    int chosen_protocol() const { return chosen_; }
    int state() const { return state_; }
    int mode() const { return mode_; }
    // The received REQUEST or ACK line.
    const std::string& received_line() const { return received_line_; }
    int32_t rx_free_space() const { return framer_.rx_free_space(); }

    // Records a failure (joined with the framer's failure text when it has one); state failed.
    void set_failure(const char* text);

private:
    int32_t read_line(const uint8_t* data, int32_t length, bool* complete);
    void judge_server_reply();
    void judge_client_request();
    void refuse(const char* nack_reason, const char* failure);
    int32_t copy_line(const std::string& line, void* buffer, int32_t size, const char* what);

    int mode_;
    int offered_ = offer_auth;
    int chosen_ = offer_auth;
    int state_ = state_failed;
    std::string request_line_;
    std::string reply_line_;  // ACK or NACK line of a server
    std::string failure_;
    bool has_failure_ = false;
    std::string received_line_;
    kest_string_buffer line_buffer_;
    kest_proto_framer framer_;
};
