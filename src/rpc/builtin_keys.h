// The keys the client carries and the server key name it expects.
// The key objects are built on first use, once (a second thread asking
// meanwhile waits for them), and kept for the life of the process.
#pragma once

#include "rpc/krk.h"

class kest_rpc_socket_channel;

// The client's own key pair, or null when its blob cannot be opened (reported).
const krk_key* kest_client_key();
// The root public key, or null when its blob cannot be opened (reported).
const krk_key* kest_root_key();
// Builds both keys on a thread of its own and returns at once. Opening the
// client's private key checks it whole (for a 4096-bit key, primality tests
// of its factors: hundreds of milliseconds), which the first connection
// would otherwise wait for; start-up calls this early instead.
void kest_open_builtin_keys_ahead();
// True when key carries a valid certification by the root key.
bool krk_check_certified(const krk_key* key);

// Environment variable that overrides the expected server key name.
inline constexpr const char* kest_server_key_name_variable = "ORMHOLD_SERVER_KEY_NAME";
// The server key name the client accepts: $ORMHOLD_SERVER_KEY_NAME when set
// and not empty, otherwise the name in the build's key set server.pub.
const char* kest_expected_server_key_name();

// A client-mode channel for a kest_server_rpc_socket, with the built-in keys
// and the expected server key name. Without a usable client key the channel
// fails at once with "Internal Error".
kest_rpc_socket_channel* kest_make_client_socket_channel();
