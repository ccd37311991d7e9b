// What an RPC socket (kest_server_rpc_socket) needs from the one channel it
// carries. The RPC layer implements this interface around its authenticated
// channel and its channel interface; the socket only moves bytes and calls.
//
// Every call comes from the main-loop (GUI) thread, from inside one of the
// socket world's passes; none may block. A channel must never close or delete
// the socket: it records a failure reason (failure_string) and, for the two
// notifications below, calls its listener; the socket decides about closing.
#pragma once

#include <cstdint>

// Implemented by the socket; the channel calls it (through attach()).
class kest_socket_channel_listener {
public:
    // The connection is up (reason null) or has failed (reason: a short text).
    // Call it once when the channel becomes established and on every failure;
    // the socket acts on the first call of each connection attempt only.
    // Returns the owner's result (ignored by most channels).
    virtual int32_t channel_status(const char* reason) = 0;
    // The outcome of one keepalive round trip, with the four latency figures in
    // milliseconds. A failure makes the socket close ("rpc keepalive timeout").
    virtual void channel_keepalive_status(bool failed, int32_t observed, int32_t observed_average, int32_t peer,
                                          int32_t peer_average) = 0;

protected:
    ~kest_socket_channel_listener() = default;
};

class kest_socket_channel {
public:
    virtual ~kest_socket_channel() = default;

    // Called once by the socket's constructor; the listener outlives the channel.
    virtual void attach(kest_socket_channel_listener* listener) = 0;

    // How many received bytes the channel takes now. 0 once it cannot take any
    // (negotiation failed, shut down): the socket then stops reading and closes
    // with failure_string(). The socket never reads more than 262,144 bytes per
    // read round whatever this says; process() runs after every round.
    virtual int32_t receive_space() = 0;
    // Received bytes, in order, as they came off the connection (TLS already removed).
    virtual void receive_bytes(const uint8_t* data, int32_t length) = 0;
    // Copies at most max_length bytes of the outgoing byte stream into
    // destination and removes them from the channel; 0 when nothing is waiting.
    virtual int32_t take_outgoing(uint8_t* destination, int32_t max_length) = 0;
    // True while anything waits to go out: bytes for take_outgoing, or items
    // that the next process() turns into such bytes.
    virtual bool has_outgoing() = 0;

    // Once per main-loop iteration from the moment the TCP connect is done
    // (also during the TLS handshake, and while a delayed close drains the
    // queue): when the channel is established, move received packets to their
    // handlers and queued items to the outgoing stream; otherwise do nothing.
    virtual void process() = 0;
    // Once per second, while no close has been requested: keepalive work (age
    // pending transactions by 1,000 ms, expire them, send the next ping).
    virtual void tick() = 0;

    // The channel's failure reason, or null while it has none.
    virtual const char* failure_string() = 0;
    // True once the channel's interface has been closed by the layer above.
    virtual bool interface_closed() = 0;
    // The socket is closing: stop taking and producing packets.
    virtual void disable() = 0;

    // The peer's name for traces and the owner's status callback (never null).
    virtual const char* peer_name() = 0;
    // Latency figures in milliseconds: observed round trip and its running
    // average, and the peer's reported figure and its average.
    virtual void get_latency(int32_t* observed, int32_t* observed_average, int32_t* peer, int32_t* peer_average) = 0;
};
