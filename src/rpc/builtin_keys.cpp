#include "rpc/builtin_keys.h"

#include <cstdlib>
#include <memory>

#include "rpc/builtin_key_blobs.h"
#include "rpc/rpc_socket_channel.h"

namespace {

// Null after a failed open; the failure is reported once and not retried.
const krk_key* load_once(std::unique_ptr<krk_key>& slot, bool& tried, bool private_part) {
    if (!tried) {
        tried = true;
        auto key = std::make_unique<krk_key>();
        bool opened = private_part ? krk::importv2(key.get(), kest_client_key_blob, kest_client_key_blob_size,
                                                   kest_client_key_blob_key)
                                   : krk::import2(key.get(), kest_root_key_blob, kest_root_key_blob_size,
                                                  kest_root_key_blob_key);
        if (opened) slot = std::move(key);
    }
    return slot.get();
}

}  // namespace

const krk_key* kest_client_key() {
    static std::unique_ptr<krk_key> key;
    static bool tried = false;
    return load_once(key, tried, true);
}

const krk_key* kest_root_key() {
    static std::unique_ptr<krk_key> key;
    static bool tried = false;
    return load_once(key, tried, false);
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
