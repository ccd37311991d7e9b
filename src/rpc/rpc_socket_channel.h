// The channel an RPC socket (kest_server_rpc_socket) carries: the
// authenticated channel for the bytes and the channel interface for the
// messages, joined the way the socket expects (net/socket_channel.h).
#pragma once

#include <cstdint>

#include "net/socket_channel.h"
#include "rpc/rpc_channel_authenticated.h"
#include "rpc/rpc_channel_interface.h"

class kest_rpc_socket_channel : public kest_socket_channel {
public:
    // The keys are not owned and must outlive the channel (see kest_rpc_channel_authenticated).
    kest_rpc_socket_channel(const krk_key* own_key, const krk_key* root_key, int mode,
                            const char* expected_peer_name = nullptr);

    void attach(kest_socket_channel_listener* listener) override;
    int32_t receive_space() override;
    void receive_bytes(const uint8_t* data, int32_t length) override;
    int32_t take_outgoing(uint8_t* destination, int32_t max_length) override;
    bool has_outgoing() override { return channel_.tx_pending() || interface_.tx_pending(); }
    // Once established: received messages to their handlers, queued messages to the stream.
    void process() override;
    void tick() override { interface_.keepalive_tick(); }
    const char* failure_string() override { return channel_.failure_reason(); }
    bool interface_closed() override { return interface_.disabled(); }
    void disable() override { interface_.disable(); }
    const char* peer_name() override;
    void get_latency(int32_t* observed, int32_t* observed_average, int32_t* peer, int32_t* peer_average) override;

    kest_rpc_channel_interface& channel_interface() { return interface_; }
    kest_rpc_channel_authenticated& channel() { return channel_; }

private:
    static void on_status(kest_rpc_channel_authenticated* channel, void* self, const char* reason);
    static void on_keepalive(void* self, bool failed, int32_t observed, int32_t observed_average, int32_t peer,
                             int32_t peer_average);

    kest_socket_channel_listener* listener_ = nullptr;
    kest_rpc_channel_interface interface_;
    kest_rpc_channel_authenticated channel_;
};
