// Where the game server is, and what the client tells it about itself.
//
// The host and port default to the game's server and may be overridden by
// the environment (ORMHOLD_GAME_HOST, ORMHOLD_GAME_PORT), so tests and
// ./run.sh can point the client at a server on loopback.
#pragma once

#include <cstdint>

inline constexpr const char* kest_default_game_host = "game.ormhold.com";
inline constexpr int32_t kest_default_game_port = 3103;
inline constexpr const char* kest_game_host_variable = "ORMHOLD_GAME_HOST";
inline constexpr const char* kest_game_port_variable = "ORMHOLD_GAME_PORT";

// Sent in the version information once the server has accepted the client.
inline constexpr const char* kest_client_version = "1.105-w32-rc1";
inline constexpr const char* kest_client_protocol = "zClient";

// $ORMHOLD_GAME_HOST when set and not empty, else the default.
const char* kest_game_host();
// The port the connect commands use when they name none: $ORMHOLD_GAME_PORT
// when it is a number from 1 to 65535, else 3103.
int32_t kest_game_port();
