#include "session/reconnect_login.h"

#include <openssl/crypto.h>

namespace {

// Overwrites the bytes before letting them go, so no copy of a password
// lingers in freed memory.
void wipe(std::string& text) {
    if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

// The line without its surrounding blanks.
std::string trimmed(const std::string& line) {
    size_t first = line.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    size_t last = line.find_last_not_of(" \t\r\n");
    return line.substr(first, last - first + 1);
}

}  // namespace

void kest_reconnect_login::connection_started() {
    wipe(typed_name_);
    wipe(typed_password_);
}

void kest_reconnect_login::note_line(const std::string& line, bool hidden) {
    if (hidden) {
        wipe(typed_password_);
        typed_password_ = line;
        return;
    }
    std::string name = trimmed(line);
    if (name.empty()) return;
    wipe(typed_name_);
    typed_name_ = std::move(name);
}

void kest_reconnect_login::login_completed() {
    if (typed_name_.empty()) return;
    wipe(name_);
    wipe(password_);
    name_.swap(typed_name_);
    password_.swap(typed_password_);
}

void kest_reconnect_login::forget() {
    connection_started();
    wipe(name_);
    wipe(password_);
}
