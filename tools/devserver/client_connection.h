// One client of the development server: a TLS connection in the server role
// carrying the project's authenticated RPC channel in server mode and its
// channel interface (which answers "rpc/ping" and sends our own keepalive
// pings). Non-blocking throughout; the server's poll loop drives it.
//
// Every message the client sends is shown to the owner before the channel
// interface sees it (for the recording), and a ping request is held back
// while pings are switched off. Packets on "text_block" and "versioninfo"
// reach the owner through handlers on the channel interface.
//
// A connection ends when the peer closes or breaks it, when TLS or the
// channel fails (bad negotiation line, broken frame, failed handshake), when
// the handshake does not finish in time, when pings go unanswered, or when
// the owner asks for a close (then what is queued goes out first).
#pragma once

#include <openssl/ssl.h>

#include <cstdint>
#include <string>

#include "message.h"
#include "recorder.h"
#include "rpc/krk.h"
#include "rpc/rpc_channel_authenticated.h"
#include "rpc/rpc_channel_interface.h"

class client_connection;

class client_connection_owner {
public:
    virtual ~client_connection_owner() = default;
    // The channel is authenticated; application messages flow from now on.
    virtual void connection_established(client_connection& c) = 0;
    // Any message the client sent, decoded when its type is known (decoded false: fields empty).
    virtual void message_arrived(client_connection& c, const kest_frameinfo& info, const devserver_message& message,
                                 bool decoded, uint32_t payload_length) = 0;
    // A "text_block" or "versioninfo" packet.
    virtual void packet_received(client_connection& c, const devserver_message& message) = 0;
};

struct connection_settings {
    int64_t handshake_timeout_ms = 20000;  // TLS and the RPC handshake together
};

class client_connection {
public:
    // Takes over the accepted, non-blocking handle fd.
    client_connection(int32_t id, int fd, std::string peer, SSL_CTX* tls, const krk_key* server_key,
                      const krk_key* root_key, client_connection_owner& owner, const connection_settings& settings,
                      int64_t now_ms);
    ~client_connection();
    client_connection(const client_connection&) = delete;
    client_connection& operator=(const client_connection&) = delete;

    int32_t id() const { return id_; }
    const std::string& peer() const { return peer_; }
    int fd() const { return fd_; }
    // The poll() events to wait for.
    short poll_events() const;
    // After poll(): reads, handshakes, moves messages, writes.
    void service(short revents, int64_t now_ms);
    // Once per keepalive tick (normally a second): transaction time-outs and our pings.
    void keepalive_tick();
    // Deadlines and queued output without waiting for the socket.
    void pump(int64_t now_ms);

    // Queues one message for the client; false when it cannot be encoded or the channel is not up.
    bool send(const devserver_message& message);
    void set_answer_pings(bool on) { answer_pings_ = on; }
    // Sends what is queued, then (after a short grace) ends the connection.
    void close_after_flush(const char* reason);
    // Network faults for the client's tests; each sends what is queued first.
    //   corrupt: one text frame whose last payload byte is changed (bad checksum)
    //   reset:   the first half of one text frame, then a TCP reset
    //   stall:   the first half of one text frame, then silence (pings unanswered)
    enum class fault { corrupt, reset, stall };
    void inject_fault(fault kind);
    bool established() const { return channel_.established(); }
    bool finished() const { return state_ == state_closed; }
    const std::string& close_reason() const { return close_reason_; }
    bool input_hidden() const { return echo_.hidden(); }
    kest_rpc_channel_interface& channel_interface() { return interface_; }

private:
    enum state_t { state_tls_accepting, state_open, state_draining, state_closed };

    static void on_status(kest_rpc_channel_authenticated* channel, void* self, const char* reason);
    static void on_keepalive(void* self, bool failed, int32_t, int32_t, int32_t, int32_t);

    void accept_tls();
    void read_available();
    void move_messages();
    void fill_outgoing();
    void write_pending();
    // Ends at once: nothing more is read or written.
    void drop(const std::string& reason);
    // After a stall: reads and throws away what the client sends, and notices its close.
    void discard_stalled_input();

    int32_t id_;
    int fd_;
    std::string peer_;
    SSL* ssl_ = nullptr;
    client_connection_owner& owner_;
    connection_settings settings_;
    int64_t accepted_ms_;
    state_t state_ = state_tls_accepting;
    bool tls_wants_write_ = false;
    bool answer_pings_ = true;
    bool reported_established_ = false;
    bool keepalive_failed_ = false;
    bool stalled_ = false;  // after fault::stall: reads are discarded, nothing is sent
    int64_t drain_started_ms_ = -1;  // -1 until the first pump after close_after_flush()
    int64_t flushed_ms_ = -1;        // when everything queued had gone out while draining
    std::string outgoing_;          // bytes taken from the channel, not yet accepted by TLS
    std::string close_reason_;
    echo_tracker echo_;
    kest_rpc_channel_interface interface_;
    kest_rpc_channel_authenticated channel_;
};
