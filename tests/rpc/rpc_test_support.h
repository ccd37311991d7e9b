// Shared pieces of the RPC tests: freshly made key sets (nothing secret is
// stored in the test sources) and a loop that moves bytes between two channels.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "rpc/krk.h"
#include "rpc/rpc_channel_authenticated.h"

namespace rpc_test {

// Small keys keep the tests quick; the protocol does not depend on the size.
constexpr int test_key_bits = 1024;

inline std::unique_ptr<krk_key> make_key(const char* name, const krk_key* root = nullptr) {
    auto key = std::make_unique<krk_key>();
    EXPECT_TRUE(krk::generate(key.get(), name, name, test_key_bits));
    if (root) {
        EXPECT_TRUE(krk::certify(key.get(), root));
    }
    return key;
}

// A root with a server and a client key certified by it.
struct key_set {
    std::unique_ptr<krk_key> root = make_key("test-root");
    std::unique_ptr<krk_key> server = make_key("test-server", root.get());
    std::unique_ptr<krk_key> client = make_key("test-client", root.get());
};

// Anything that has tx_get_bytes and rx_store_bytes.
template <class A, class B>
void pump(A& a, B& b, int rounds = 50) {
    uint8_t buffer[32768];
    for (int i = 0; i < rounds; ++i) {
        bool moved = false;
        if (int32_t n = a.tx_get_bytes(buffer, sizeof buffer); n > 0) {
            b.rx_store_bytes(buffer, n);
            moved = true;
        }
        if (int32_t n = b.tx_get_bytes(buffer, sizeof buffer); n > 0) {
            a.rx_store_bytes(buffer, n);
            moved = true;
        }
        a.rx_get_block_available();
        b.rx_get_block_available();
        if (!moved) return;
    }
}

inline std::string text_of(const krk_key& key, bool private_part = false) {
    kest_heap_string_buffer out(krk_key_text_capacity);
    EXPECT_TRUE(private_part ? krk::evkt(&key, out) : krk::epkt(&key, out));
    return out.text();
}

}  // namespace rpc_test
