/*
 * Reads the server's host and port from the environment on every call, falling back to the
 * built-in defaults for unusable values.
 */
#include "session/session_settings.h"

#include <cstdlib>

#include "core/words.h"

const char* kest_game_host() {
    const char* host = getenv(kest_game_host_variable);
    return host && *host ? host : kest_default_game_host;
}

int32_t kest_game_port() {
    int32_t port = 0;
    const char* text = getenv(kest_game_port_variable);
    if (text && parse_int_arg(text, &port) && port >= 1 && port <= 65535) return port;
    return kest_default_game_port;
}
