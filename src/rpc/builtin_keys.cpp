#include "rpc/builtin_keys.h"

#include <cstdlib>
#include <future>
#include <memory>

#include "rpc/builtin_key_blobs.h"
#include "rpc/rpc_socket_channel.h"

namespace {

// Null after a failed open; the failure is reported once and not retried.
std::unique_ptr<krk_key> open_key(bool private_part) {
    auto key = std::make_unique<krk_key>();
    bool opened = private_part ? krk::importv2(key.get(), kest_client_key_blob, kest_client_key_blob_size,
                                               kest_client_key_blob_key)
                               : krk::import2(key.get(), kest_root_key_blob, kest_root_key_blob_size,
                                              kest_root_key_blob_key);
    if (!opened) key.reset();
    return key;
}

}  // namespace

const krk_key* kest_client_key() {
    static const std::unique_ptr<krk_key> key = open_key(true);
    return key.get();
}

const krk_key* kest_root_key() {
    static const std::unique_ptr<krk_key> key = open_key(false);
    return key.get();
}

void kest_open_builtin_keys_ahead() {
    // Made at the first call, after the crypto library started, so that at exit the future's
    // destructor waits for the thread before the library's own clean-up runs.
    static std::future<void> opening_ahead;
    if (opening_ahead.valid()) return;
    opening_ahead = std::async(std::launch::async, [] {
        kest_root_key();
        kest_client_key();
    });
}

bool krk_check_certified(const krk_key* key) {
    const krk_key* root = kest_root_key();
    return root && krk::vpks(key, root);
}

const char* kest_expected_server_key_name() {
    const char* name = getenv(kest_server_key_name_variable);
    return name && *name ? name : kest_key_set_server_key_name;
}

kest_rpc_socket_channel* kest_make_client_socket_channel() {
    return new kest_rpc_socket_channel(kest_client_key(), kest_root_key(), kest_rpc_channel_base::mode_client,
                                       kest_expected_server_key_name());
}
