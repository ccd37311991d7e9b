// The login a reconnect sends again without asking: the name and the password
// the player typed on the connection that logged in, kept in memory only
// (never written anywhere, never logged) and wiped when replaced.
//
// Lines the player sends before the login completes are noted: a line typed
// while the server hides the input (a password prompt) is the password,
// any other non-empty line the name; the last of each wins. When the login
// completes they become the held login, if a name was typed on that
// connection (a reconnect's own login keeps the one held).
#pragma once

#include <string>

class kest_reconnect_login {
public:
    kest_reconnect_login() = default;
    ~kest_reconnect_login() { forget(); }
    kest_reconnect_login(const kest_reconnect_login&) = delete;
    kest_reconnect_login& operator=(const kest_reconnect_login&) = delete;

    // A new connection begins: lines noted before are dropped.
    void connection_started();
    // A line the player sent before logging in; hidden: typed at a password prompt.
    void note_line(const std::string& line, bool hidden);
    // The server reported the login.
    void login_completed();
    // Everything goes, the held login too.
    void forget();

    bool has_login() const { return !name_.empty(); }
    const std::string& name() const { return name_; }
    const std::string& password() const { return password_; }

private:
    std::string typed_name_;
    std::string typed_password_;
    std::string name_;
    std::string password_;
};
