/*
 * Turns the program's arguments into a devserver_settings, filling in the default folders first
 * and then letting each option overwrite its field. Options are handled from left to right in name
 * and value pairs, so a repeated option takes its last value. Numbers go through one range-checked
 * parser, and the first bad argument ends the parse with a message. Settings changed before that
 * point stay changed, so a caller should use them only after a true result.
 */
#include "server_options.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <cstdlib>
#include <filesystem>

#ifndef ORMHOLD_DEVSERVER_KEYS_DIR
#define ORMHOLD_DEVSERVER_KEYS_DIR "keys"
#endif

namespace {

// Accepts a whole decimal number from low to high, both included, and leaves *out alone on
// failure. strtoll stops at the first character it cannot use, so "80x" leaves *end at 'x' and is
// refused.
bool parse_number(const std::string& text, int64_t low, int64_t high, int64_t* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old value would make
    // a good number fail.
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno || *end || v < low || v > high) return false;
    *out = v;
    return true;
}

// An XDG_DATA_HOME or HOME that is set but empty counts as unset; with neither, the path starts at
// the current directory.
std::string default_data_dir() {
    const char* xdg = getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/ormhold-devserver";
    const char* home = getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/ormhold-devserver";
}

// The key set installed beside the program (a path relative to its folder),
// else the one the build made.
std::string default_keys_dir() {
#ifdef ORMHOLD_DEVSERVER_INSTALLED_KEYS
    std::error_code error;
    // /proc/self/exe links to the running program, so the keys are found from its own folder
    // whatever the current directory is.
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        std::filesystem::path installed = program.parent_path() / ORMHOLD_DEVSERVER_INSTALLED_KEYS;
        // The folder counts as installed when server.key is in it; otherwise control falls through
        // to the build's folder. The error argument keeps exists from throwing.
        if (std::filesystem::exists(installed / "server.key", error)) return installed.lexically_normal().string();
    }
#endif
    return ORMHOLD_DEVSERVER_KEYS_DIR;
}

}  // namespace

const char* devserver_usage() {
    return "usage: ormhold-devserver [options]\n"
           "  --port [ADDRESS:]PORT   where to listen (default 127.0.0.1:3103; port 0 picks a free one)\n"
           "  --keys DIR              key set with server.key and root.pub (default: the installed or the build's key set)\n"
           "  --data DIR              where the TLS certificate is kept (made on first start)\n"
           "  --script FILE           play this scenario on every connection instead of the world\n"
           "  --record FILE           write every message the clients send as one JSON line\n"
           "  --game-speed N          game minutes per real second (default 1)\n"
           "  --tick-ms MS            keepalive tick interval (default 1000; shorter for tests)\n"
           "  --handshake-timeout-ms MS  drop clients that have not authenticated by then (default 20000)\n"
           "  --help\n";
}

bool parse_server_options(const std::vector<std::string>& args, devserver_settings* s, bool* help,
                          std::string* error) {
    *help = false;
    // Set before the loop so that --keys and --data can replace them.
    s->keys_dir = default_keys_dir();
    s->data_dir = default_data_dir();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        // Help ends the parse at once: arguments after it are not looked at, while a bad one
        // before it has already failed.
        if (option == "--help" || option == "-h") {
            *help = true;
            return true;
        }
        // Checked before the value is taken, so an unknown option in last place is reported as
        // unknown and not as lacking a value. A new option needs an entry here as well as a branch
        // below.
        static const char* const known[] = {"--port", "--keys", "--data", "--script", "--record",
                                            "--game-speed", "--tick-ms", "--handshake-timeout-ms"};
        if (std::find(std::begin(known), std::end(known), option) == std::end(known)) {
            *error = "unknown option '" + option + "'";
            return false;
        }
        if (i + 1 >= args.size()) {
            *error = option + " needs a value";
            return false;
        }
        // Takes the next argument whatever it looks like, even one starting with "--", and moves i
        // past it.
        const std::string& value = args[++i];
        int64_t n = 0;
        if (option == "--port") {
            size_t colon = value.rfind(':');
            std::string port = colon == std::string::npos ? value : value.substr(colon + 1);
            if (colon != std::string::npos) s->address = value.substr(0, colon);
            if (!parse_number(port, 0, 65535, &n)) {
                *error = "bad port '" + value + "'";
                return false;
            }
            s->port = static_cast<int32_t>(n);
        } else if (option == "--keys") {
            s->keys_dir = value;
        } else if (option == "--data") {
            s->data_dir = value;
        } else if (option == "--script") {
            s->script_path = value;
        } else if (option == "--record") {
            s->record_path = value;
        } else if (option == "--game-speed" && parse_number(value, 1, 1440, &n)) {
            // The range check is part of the branch condition, so a number out of range falls
            // through to the final else. For example "--tick-ms 5" is below 10, matches no later
            // branch and is reported as a bad value.
            s->game_speed = static_cast<int32_t>(n);
        } else if (option == "--tick-ms" && parse_number(value, 10, 60000, &n)) {
            s->keepalive_tick_ms = n;
        } else if (option == "--handshake-timeout-ms" && parse_number(value, 10, 3600000, &n)) {
            s->handshake_timeout_ms = n;
        } else {
            *error = "bad value '" + value + "' for " + option;
            return false;
        }
    }
    return true;
}
