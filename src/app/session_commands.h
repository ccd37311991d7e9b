// What the command line asks of the game session: sending a line, connecting,
// disconnecting and the lag report. The session layer implements this;
// where no session is attached, kest_no_session answers as the client does
// when it has no connection.
#pragma once

#include <cstdint>

class kest_command_host;

class kest_session_commands {
public:
    virtual ~kest_session_commands() = default;

    // A connection to the server is established.
    virtual bool is_connected() = 0;
    // Sends one line as a game command (the line feed is added by the session).
    virtual void send_command(const char* text) = 0;
    // Port 0 or less means the default port.
    virtual void connect_to_server(int32_t port) = 0;
    virtual void disconnect_from_server(const char* reason) = 0;
    // The //lag report in the main display.
    virtual void show_lag() = 0;
    // Stops a reconnect that waits or runs; nothing when there is none.
    virtual void cancel_reconnect() {}
};

// No session attached: never connected. Sending logs that no connection is
// available; connecting fails at once, as a failed start of a connection
// does; disconnecting shows the disconnected text; the lag report says that
// there is no connection.
class kest_no_session : public kest_session_commands {
public:
    explicit kest_no_session(kest_command_host& host) : host_(host) {}

    bool is_connected() override { return false; }
    void send_command(const char* text) override;
    void connect_to_server(int32_t port) override;
    void disconnect_from_server(const char* reason) override;
    void show_lag() override;

private:
    kest_command_host& host_;
};
