// The keys sealed into this build and the server key name the client expects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "rpc/builtin_keys.h"
#include "rpc/rpc_socket_channel.h"
#include "rpc_test_support.h"

namespace {

// Trailing newlines are removed so that the text can be compared with the text form of a key. A
// file that cannot be opened gives an empty string, not an error.
std::string read_key_set_file(const char* name) {
    std::ifstream in(std::string(ORMHOLD_KEY_SET_DIR) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

// Carries bytes between two channels held by reference, so both must outlive the pair.
struct socket_channel_pair {
    kest_rpc_socket_channel& a;
    kest_rpc_socket_channel& b;
    void pump() {
        uint8_t buffer[32768];
        // Ends at the first round in which neither side has output. The limit of 50 rounds keeps
        // two sides that go on talking from hanging the test.
        for (int i = 0; i < 50; ++i) {
            int32_t n = a.take_outgoing(buffer, sizeof buffer);
            if (n > 0) b.receive_bytes(buffer, n);
            int32_t m = b.take_outgoing(buffer, sizeof buffer);
            if (m > 0) a.receive_bytes(buffer, m);
            if (n <= 0 && m <= 0) return;
        }
    }
};

}  // namespace

TEST(builtin_keys, client_key_and_root_come_from_the_key_set) {
    const krk_key* client = kest_client_key();
    const krk_key* root = kest_root_key();
    ASSERT_NE(client, nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(client->has_private);
    EXPECT_FALSE(root->has_private);
    EXPECT_TRUE(krk_check_certified(client));
    EXPECT_EQ(rpc_test::text_of(*root), read_key_set_file("root.pub"));
    EXPECT_EQ(rpc_test::text_of(*client), read_key_set_file("client.pub"));
    EXPECT_EQ(kest_client_key(), client);  // built once
}

// Runs the handshake twice against the same server key. With the default name it succeeds; with
// another expected name the client must reject the very same key.
TEST(builtin_keys, the_client_channel_authenticates_with_the_key_set_server) {
    krk_key server_key;
    ASSERT_TRUE(krk::ivkt(&server_key, read_key_set_file("server.key").c_str()));
    // A value inherited from the environment would replace the default name checked next.
    unsetenv(kest_server_key_name_variable);
    EXPECT_EQ(kest_expected_server_key_name(), server_key.name);

    for (bool other_name : {false, true}) {
        // Set before the client channel is made. The default case has to run first, because the
        // variable stays set until the end of the loop.
        if (other_name) setenv(kest_server_key_name_variable, "another-server", 1);
        std::unique_ptr<kest_rpc_socket_channel> client(kest_make_client_socket_channel());
        kest_rpc_socket_channel server(&server_key, kest_root_key(), kest_rpc_channel_base::mode_server);
        socket_channel_pair{*client, server}.pump();
        if (!other_name) {
            EXPECT_TRUE(client->channel().established());
            EXPECT_EQ(client->peer_name(), server_key.name);
            EXPECT_STREQ(server.peer_name(), kest_client_key()->name.c_str());
        } else {
            EXPECT_STREQ(client->failure_string(), "Bad Server Public Key");
        }
    }
    // The environment is shared by the whole process, so later tests would otherwise expect the
    // wrong server name.
    unsetenv(kest_server_key_name_variable);
}
