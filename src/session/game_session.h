// The main window's game session: connecting and disconnecting, the
// connection states shown in the main display, the lag report, and
// everything the server pushes (game text through telnet_protocol_parser,
// tags, key/value events and the panel messages of packet_handlers.h).
// A logged-in connection lost by a network fault is tried again by itself
// (reconnect_policy.h) and logs in with the login typed for it, held in
// memory (reconnect_login.h).
//
// The operations keep the names the main window gives them to the rest of
// the client (connect_to_server, process_tagged_data, ...); the window itself
// is reached through session_window.h. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "session/reconnect_login.h"
#include "session/reconnect_policy.h"
#include "session/rpc_connection.h"
#include "session/server_certificate_pin.h"
#include "session/session_window.h"
#include "session/telnet_protocol_parser.h"

class kest_game_session : private kest_telnet_parser_client {
public:
    // The login states.
    static constexpr int32_t not_logged_in = 0;
    static constexpr int32_t creating_character = 1;
    static constexpr int32_t logged_in = 2;
    static constexpr int32_t logging_off = 3;

    // Connection status codes of socket_update_start_connection_status.
    static constexpr int32_t status_failed = 1;
    static constexpr int32_t status_tls_up = 2;
    static constexpr int32_t status_authenticated = 4;

    // pin_path: the certificate pin file (kest_server_pin_path() in the client).
    // reconnect_sources: the reconnect's clock and random source (the
    // framework clock and the process-wide generator unless a test hands its own).
    kest_game_session(kest_session_window& window, kest_session_panels& panels, std::string pin_path,
                      kest_reconnect_policy::sources reconnect_sources = default_reconnect_sources());
    static kest_reconnect_policy::sources default_reconnect_sources();
    ~kest_game_session() override = default;

    // --- connection (commands "connect", "//disconnect", "//lag") ---
    // Port 0 or less: the port a connect named last (1 to 65535), else the
    // configured game port, so File / Connect and the Connect button go back to
    // the server the player chose. While an attempt is still running only a
    // notice says so.
    // Connecting by hand also cancels a reconnect.
    void connect_to_server(int32_t port);
    // The player's disconnect: closes a connection or a running attempt (the
    // disconnected display follows when the socket reports its close); with
    // neither, shows it at once. Cancels a reconnect.
    void disconnect_from_server(const char* reason);
    // A line the player sends. Before the login completes it is noted for a
    // later reconnect's login (reconnect_login.h).
    void send_command(const char* text);
    bool is_connected() const { return connection_.is_connected(); }
    // The //lag report.
    void show_lag();

    // --- reconnecting by itself (reconnect_policy.h) ---
    // Starts a scheduled reconnect when it is due; called on every tick.
    void tick_reconnect();
    // Escape: a scheduled reconnect is dropped and a running one closed, with a notice.
    void cancel_reconnect();
    const kest_reconnect_policy& reconnect() const { return reconnect_; }

    // --- what the socket reports ---
    void socket_update_start_connection_status(rpc_connection& holder, int32_t code);
    // The socket's close report (after a failed attempt's status, if any): the
    // disconnected display, then a reconnect when the ending calls for one.
    void connection_closed(const char* reason);
    // Every panel back to the disconnected state, with the reason and how to log in again.
    void show_disconnected(const char* reason);
    // A successful keepalive round trip: the status bar's ping figure.
    void forward_ping(int32_t observed_ms) { panels_.set_ping(observed_ms); }
    // Registers the handlers of every service the server sends (packet_handlers.h).
    void register_packet_handlers(rpc_socket& socket);

    // --- what the server sends ---
    void process_tagged_rx_text(const uint8_t* bytes, int32_t length) {
        parser_.process_tagged_rx_text(bytes, length);
    }
    // A complete tag from the game text; length in bytes.
    void process_tagged_data(const char* tag, const char* data, int32_t length);
    // A "kvp" event; value null when empty.
    void process_rx_kv_pair(const char* key, const char* value, int32_t number);

    kest_session_window& window() { return window_; }
    kest_session_panels& panels() { return panels_; }
    rpc_connection& connection() { return connection_; }
    kest_server_certificate_pins& certificate_pins() { return pins_; }

private:
    void parser_batch_begin() override { window_.clear_new_text_flags(); }
    void parser_text(const char* text, int32_t length) override;
    void parser_tag(const char* name, const char* data, int32_t length) override {
        process_tagged_data(name, data, length);
    }
    void parser_echo(bool visible) override;
    void parser_bell() override { window_.beep(); }
    void parser_batch_end() override { window_.repaint_new_text(); }

    void process_login(const char* value);
    void process_dirs(const char* value, int32_t mask);
    void process_event(const char* value);
    void select_popup_output(const char* name, bool divert);
    // Starts a connection; false (with the disconnected display shown) when it could not even start.
    bool start_connection(int32_t port);
    kest_reconnect_policy::ending ending_of_closed_connection() const;
    // A reconnect's try failed to connect: the next try, or the end of trying.
    void reconnect_attempt_failed();
    void announce_reconnect();

    kest_session_window& window_;
    kest_session_panels& panels_;
    kest_server_certificate_pins pins_;
    int32_t last_port_ = 0;  // 0: none named yet
    kest_reconnect_policy reconnect_;
    kest_reconnect_login login_;
    // The connection now open or opening was ended by the player.
    bool ended_by_player_ = false;
    // The server hides what is typed (a password prompt).
    bool input_hidden_ = false;
    // A reconnect's connection logs in with the held login: the name on the
    // server's first text, the password when the server hides the input.
    bool auto_login_ = false;
    bool sent_login_name_ = false;
    bool sent_login_password_ = false;
    telnet_protocol_parser parser_{*this};
    // Last: its destructor closes a socket that still reports to this session.
    rpc_connection connection_{*this};
};
