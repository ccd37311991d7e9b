// A socket that carries one RPC channel over TLS. The channel (see
// socket_channel.h) turns bytes into messages; this socket reads into it,
// writes what it produces, runs its per-iteration and per-second work, and
// turns its outcomes into the owner's status callback or a close.
#pragma once

#include <cstdint>

#include "net/server_socket_writeable.h"
#include "net/socket_channel.h"

class kest_server_rpc_socket : public kest_server_socket_writeable, private kest_socket_channel_listener {
public:
    // Called once per connection attempt with the socket, the peer's name and
    // the failure reason (null when the channel is up). The result is passed back
    // to the channel.
    using status_callback = int32_t (*)(kest_server_rpc_socket* socket, const char* peer_name, const char* reason);

    // Bytes read per readable socket and read round at most. An iteration runs
    // further rounds while data is ready and its intake budget lasts
    // (kest_intake_budget_us), processing the messages after each round.
    static constexpr int32_t max_read_per_round = 262144;
    // Bytes of the channel's stream put into one outgoing buffer at most.
    static constexpr int32_t max_buffer_fill = 31996;

    // Always TLS-capable. Takes ownership of channel (not null) and attaches to it.
    // Without a callback the socket closes itself once the status is known.
    kest_server_rpc_socket(int32_t port, kest_socket_channel* channel, status_callback callback);
    ~kest_server_rpc_socket() override;

    const char* name() override;
    const char* type_name() override { return "rpc"; }

    int32_t start_connection(const char* address_text, int32_t port) override;
    void process() override;
    void tick() override;
    // Never used on an RPC socket: reported as a sanity failure.
    void write(const char* text) override;
    void do_delayed_close(const char* reason) override;
    void do_transport_failed_close(const char* reason) override;
    void start_connection_failed(const char* reason) override;
    bool get_latency(int32_t* observed, int32_t* observed_average, int32_t* peer, int32_t* peer_average) override;
    const char* failure_reason() override;
    kest_socket_buffer* next_outgoing_buffer() override;
    bool output_waiting() override { return channel_->has_outgoing(); }
    void read_data() override;
    // One keepalive outcome; a failure closes the connection with "rpc keepalive timeout".
    virtual void keepalive_status(bool failed, int32_t observed, int32_t observed_average, int32_t peer,
                                  int32_t peer_average);

    // The status handler: acts on its first call of a connection attempt. A
    // failure reported after the channel was up is the end of the connection,
    // not a second status: it closes the socket with that reason.
    int32_t status_handler(const char* reason);
    // The channel reported itself up for this attempt.
    bool channel_was_up() const { return channel_up_; }

    kest_socket_channel* channel() const { return channel_; }

    // Tests lower the round size so a few rounds fit in what a default kernel
    // buffers on loopback; the client always reads max_read_per_round.
    void set_read_round_limit(int32_t bytes) { read_round_limit_ = bytes > 0 ? bytes : max_read_per_round; }

private:
    int32_t channel_status(const char* reason) override { return status_handler(reason); }
    void channel_keepalive_status(bool failed, int32_t observed, int32_t observed_average, int32_t peer,
                                  int32_t peer_average) override {
        keepalive_status(failed, observed, observed_average, peer, peer_average);
    }

    // Keeps the first failure reason and logs it, once per socket.
    const char* store_failure(const char* reason);

    kest_socket_channel* channel_;
    bool status_entered_ = false;
    bool channel_up_ = false;
    char* stored_failure_reason_ = nullptr;  // the first failure reason, owned
    status_callback callback_;
    int32_t read_round_limit_ = max_read_per_round;
};
