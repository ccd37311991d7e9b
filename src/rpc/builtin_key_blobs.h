// The sealed key blobs built into the client. Their definitions are generated
// at build time by `ormhold-keytool seal` from the key set the build was
// given (see the README's key-set section); nothing here is in the sources.
#pragma once

#include <cstdint>

// The client's private key text and the root public key text, each sealed
// with its own blob key (rpc/sealed_blob.h).
extern const uint8_t kest_client_key_blob[];
extern const int32_t kest_client_key_blob_size;
extern const char kest_client_key_blob_key[];
extern const uint8_t kest_root_key_blob[];
extern const int32_t kest_root_key_blob_size;
extern const char kest_root_key_blob_key[];
// The name in the key set's server public key text.
extern const char kest_key_set_server_key_name[];
