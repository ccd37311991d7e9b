// The client's side of one game connection: the holder rpc_connection and
// the client's socket rpc_socket.
//
// There is at most one connection. rpc_connection never owns its socket (the
// socket world does); it forgets the pointer whenever it asks for a close and
// whenever the socket reports its close. The socket reports each outcome to
// the game session (game_session.h): TLS up (status 2), authenticated
// (status 4), failed (status 1), and finally its close, once.
#pragma once

#include <cstdint>
#include <string>

#include "net/server_rpc_socket.h"

class kest_game_session;
class kest_rpc_channel_interface;
class kest_rpc_socket_channel;
class rpc_connection;

class rpc_socket : public kest_server_rpc_socket {
public:
    // Consecutive keepalive failures that end the connection.
    static constexpr int32_t max_keepalive_failures = 3;
    // Seconds from the socket's creation within which the whole attempt (TCP,
    // TLS, negotiation, authentication) must succeed; a server that accepts
    // and then never answers fails the attempt with "connection handshake timed out".
    static constexpr int64_t handshake_timeout_s = 20;

    // A client-mode socket with the built-in keys (opened on first use).
    // pin_key names the server for the certificate pin ("host:port").
    rpc_socket(rpc_connection* holder, kest_game_session* session, std::string pin_key);

    void do_delayed_close(const char* reason) override;
    void do_transport_failed_close(const char* reason) override;
    void start_connection_success() override;
    void start_connection_failed(const char* reason) override;
    // Also bounds the attempt (handshake_timeout_s).
    void tick() override;
    void keepalive_status(bool failed, int32_t observed, int32_t observed_average, int32_t peer,
                          int32_t peer_average) override;

    // A "text_block" packet with the text as it is; 1 when queued.
    int32_t send_text(const char* text, size_t length);
    // The version information on "versioninfo"; 1 when queued.
    int32_t send_version_info();

    // The window went away: nothing is reported any more.
    void detach();
    // The player ended the connection: an attempt still running is not a failure to report.
    void closed_by_player() { failure_reported_ = true; }
    kest_game_session* session() const { return session_; }
    kest_rpc_channel_interface& channel_interface();
    int32_t keepalive_failures() const { return keepalive_failures_; }

private:
    static int32_t rpc_channel_connected_callback(kest_server_rpc_socket* socket, const char* peer_name,
                                                  const char* reason);
    bool certificate_accepted();
    void report_close();

    rpc_connection* holder_;
    kest_game_session* session_;
    kest_rpc_socket_channel* rpc_channel_;
    std::string pin_key_;
    int32_t keepalive_failures_ = 0;
    int64_t handshake_deadline_s_;
    // Whether status 4 or status 1 has been reported for this attempt (or
    // the player ended it, which needs no failure report).
    bool authenticated_ = false;
    bool failure_reported_ = false;
    // The text the disconnect display shows instead of "Connection to server closed.", or empty.
    std::string disconnect_reason_;
};

class rpc_connection {
public:
    explicit rpc_connection(kest_game_session& session) : session_(session) {}
    // A connection still open is closed without reporting back.
    ~rpc_connection();
    rpc_connection(const rpc_connection&) = delete;
    rpc_connection& operator=(const rpc_connection&) = delete;

    // Looks the host up and starts a socket; non-zero when the connect is under
    // way. 0 when a socket exists already, the lookup failed or the port is not 1 to 65535.
    int32_t start_rpc_connect(const char* host, int32_t port);
    // One line to the server with one line feed; a text longer than 5,998
    // bytes is cut to 5,998. Without a connection only logged.
    void send_command(const char* text);
    void send_version_info();
    // Asks the socket for a delayed close and forgets it.
    void close_connection(const char* reason);
    // The socket's close report: shows the disconnected state with the reason
    // (default "Connection to server closed.\n"), closes and forgets the socket.
    void socket_disconnect(const char* reason);

    // A socket exists and its connection is established.
    bool is_connected() const;
    // A socket exists that is still connecting (TCP or TLS).
    bool is_connecting() const;
    bool has_socket() const { return socket_ != nullptr; }
    // The socket's figures when connected; false (all 0) otherwise.
    bool get_latency(int32_t* observed, int32_t* observed_average, int32_t* peer, int32_t* peer_average);
    rpc_socket* socket() const { return socket_; }

private:
    kest_game_session& session_;
    rpc_socket* socket_ = nullptr;
};
