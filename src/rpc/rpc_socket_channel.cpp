/*
 * Joins the byte channel to the message interface and presents the pair to a socket. Received
 * bytes go into the channel, process() moves whole messages between the two halves, and
 * take_outgoing() fetches the bytes to send. Status and keepalive callbacks from the halves are
 * passed on to the attached listener.
 */
#include "rpc/rpc_socket_channel.h"

#include <climits>

kest_rpc_socket_channel::kest_rpc_socket_channel(const krk_key* own_key, const krk_key* root_key, int mode,
                                                 const char* expected_peer_name)
    : channel_(own_key, root_key, mode, expected_peer_name) {
    // Both callbacks keep a raw pointer to this object, so it must stay at the same address while
    // they are set.
    channel_.set_status_callback(on_status, this);
    interface_.set_keepalive_callback(on_keepalive, this);
}

void kest_rpc_socket_channel::attach(kest_socket_channel_listener* listener) {
    // A failure while the channel was being built (no usable key of our own)
    // reaches the socket through failure_string() on its next write.
    listener_ = listener;
}

void kest_rpc_socket_channel::on_status(kest_rpc_channel_authenticated*, void* self, const char* reason) {
    auto* me = static_cast<kest_rpc_socket_channel*>(self);
    // Without a listener the report is dropped here, not stored.
    if (me->listener_) me->listener_->channel_status(reason);
}

void kest_rpc_socket_channel::on_keepalive(void* self, bool failed, int32_t observed, int32_t observed_average,
                                           int32_t peer, int32_t peer_average) {
    auto* me = static_cast<kest_rpc_socket_channel*>(self);
    if (me->listener_) me->listener_->channel_keepalive_status(failed, observed, observed_average, peer, peer_average);
}

int32_t kest_rpc_socket_channel::receive_space() {
    int32_t space = channel_.rx_free_space();
    return space < 0 ? INT32_MAX : space;  // -1: the incoming queue has no limit
}

void kest_rpc_socket_channel::receive_bytes(const uint8_t* data, int32_t length) { channel_.rx_store_bytes(data, length); }

int32_t kest_rpc_socket_channel::take_outgoing(uint8_t* destination, int32_t max_length) {
    return channel_.tx_get_bytes(destination, max_length);
}

void kest_rpc_socket_channel::process() {
    // Until then, messages queued by the application simply wait in interface_. Received messages
    // are handled first, so responses that handlers queue leave in the same call.
    if (!channel_.established()) return;
    kest_frameinfo_ptr info;
    kest_byte_block payload;
    uint32_t length = 0;
    while (channel_.rx_take_block(&info, &payload, &length)) interface_.rx_store_block(*info, payload.get(), length);
    while (interface_.tx_take(&info, &payload, &length)) channel_.tx_send_block(*info, payload.get(), length);
}

const char* kest_rpc_socket_channel::peer_name() {
    const char* name = channel_.peer_name();
    // Callers get an empty string rather than null when the channel has no peer name.
    return name ? name : "";
}

void kest_rpc_socket_channel::get_latency(int32_t* observed, int32_t* observed_average, int32_t* peer,
                                          int32_t* peer_average) {
    *observed = interface_.observed_latency();
    *observed_average = interface_.observed_average();
    *peer = interface_.peer_latency();
    *peer_average = interface_.peer_average();
}
