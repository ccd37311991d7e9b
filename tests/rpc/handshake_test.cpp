// The three-way handshake between client- and server-mode channels, and
// every way it can fail. Misbehaving peers are a negotiation layer that sends
// hand-made authentication messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rpc/rpc_channel_authenticated.h"
#include "rpc_test_support.h"
#include "support/log_capture.h"

using rpc_test::key_set;
using rpc_test::pump;
using rpc_test::text_of;

namespace {

using auth_message = kest_rpc::kest_rpc_channel_auth;

// Records every status callback.
struct status_log {
    std::vector<std::string> calls;  // "up" or the failure reason
    // A plain function pointer cannot carry an object, so the log travels as the void pointer
    // given in watch(). A null reason means the channel came up.
    static void record(kest_rpc_channel_authenticated*, void* self, const char* reason) {
        static_cast<status_log*>(self)->calls.push_back(reason ? reason : "up");
    }
    // The channel is handed this object's address, so the log must stay in place for as long as
    // the channel can still report.
    void watch(kest_rpc_channel_authenticated& channel) { channel.set_status_callback(record, this); }
};

// A peer that speaks the negotiation and frames but writes its authentication messages by hand.
struct raw_peer {
    kest_rpc_channel_base base;
    explicit raw_peer(int mode) : base(mode) {}

    // These forwarding calls have the same names as those of the real channel, which lets pump()
    // drive either kind of peer.
    int32_t tx_get_bytes(void* buffer, int32_t size) { return base.tx_get_bytes(buffer, size); }
    int32_t rx_store_bytes(const void* data, int32_t length) { return base.rx_store_bytes(data, length); }
    // A raw peer does not act on messages by itself. They stay in base until the test calls
    // take().
    bool rx_get_block_available() { return false; }

    // The owner marks a frame as handshake or data. Passing OWNER_NONE turns the same message into
    // a data frame, which is how the data frame row provokes its error.
    void send(const auth_message& message, kest_rpc::rpc_owner owner = kest_rpc::OWNER_AUTH) {
        kest_frameinfo info;
        info.set_proto_name("kest_rpc.kest_rpc_channel_auth");
        info.set_owner(owner);
        std::string bytes = message.SerializeAsString();
        // ASSERT leaves just this function, which must return void for that reason. The calling
        // test carries on after a failure here.
        ASSERT_EQ(base.tx_send_block(info, bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
    }
    // The next authentication message received, or an empty one.
    auth_message take() {
        kest_frameinfo_ptr info;
        kest_byte_block payload;
        uint32_t length = 0;
        auth_message message;
        // With nothing waiting, the default message is returned, so callers must check a field to
        // know whether anything arrived. EXPECT is used inside because ASSERT cannot appear in a
        // function that returns a value.
        if (base.rx_get_block(&info, &payload, &length)) {
            EXPECT_EQ(info->owner(), kest_rpc::OWNER_AUTH);
            EXPECT_EQ(info->proto_name(), "kest_rpc.kest_rpc_channel_auth");
            EXPECT_TRUE(message.ParseFromArray(payload.get(), static_cast<int>(length)));
        }
        return message;
    }
};

std::string sign(const krk_key& key, const std::string& value) {
    kest_string_buffer out;
    // The value is passed as a C string, so it must not contain a zero byte. The nonces used here
    // are plain text.
    EXPECT_TRUE(krk::ss(&key, value.c_str(), out));
    return out.text();
}

// Builds the server's reply to the client nonce. Nonce, hash and key come in separately so that a
// row can spoil one and leave the others right.
auth_message server_nonce_hash(const std::string& nonce, const std::string& hash, const std::string& key_text) {
    auth_message m;
    m.set_auth_message_type(kest_rpc::SERVER_NONCE_HASH);
    m.set_server_nonce(nonce);
    m.set_server_hash(hash);
    m.set_server_public_key(key_text);
    return m;
}

auth_message of_type(kest_rpc::auth_message_type type) {
    auth_message m;
    m.set_auth_message_type(type);
    return m;
}

}  // namespace

TEST(handshake, client_and_server_authenticate_and_exchange_messages) {
    key_set keys;
    // Each side holds its own key and the shared root. The client also names the server it
    // expects, while the server accepts any name and learns it from the handshake.
    kest_rpc_channel_authenticated client(keys.client.get(), keys.root.get(), kest_rpc_channel_base::mode_client,
                                          "test-server");
    kest_rpc_channel_authenticated server(keys.server.get(), keys.root.get(), kest_rpc_channel_base::mode_server);
    status_log client_status, server_status;
    client_status.watch(client);
    server_status.watch(server);
    // One pump carries protocol negotiation and all handshake messages, since both sides must be
    // established right after it.
    pump(client, server);

    EXPECT_TRUE(client.established());
    EXPECT_TRUE(server.established());
    // Comparing the whole list also proves that success is reported exactly once.
    EXPECT_EQ(client_status.calls, std::vector<std::string>{"up"});
    EXPECT_EQ(server_status.calls, std::vector<std::string>{"up"});
    EXPECT_STREQ(client.peer_name(), "test-server");
    // The server was given no name for its peer, so this one can only have come from the
    // handshake.
    EXPECT_STREQ(server.peer_name(), "test-client");
    EXPECT_EQ(client.failure_reason(), nullptr);

    kest_frameinfo info;
    info.set_rpc_service_name("text_block");
    ASSERT_EQ(client.tx_send_block(info, "look", 4), 1);
    info.set_rpc_service_name("reply");
    ASSERT_EQ(server.tx_send_block(info, "", 0), 1);
    pump(client, server);
    kest_frameinfo_ptr got;
    kest_byte_block payload;
    uint32_t length = 0;
    ASSERT_TRUE(server.rx_take_block(&got, &payload, &length));
    EXPECT_EQ(got->rpc_service_name(), "text_block");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(payload.get()), length), "look");
    ASSERT_TRUE(client.rx_take_block(&got, &payload, &length));
    EXPECT_EQ(got->rpc_service_name(), "reply");
    // Handshake frames are consumed inside the channel, so after the reply nothing is left for the
    // layer above.
    EXPECT_FALSE(client.rx_get_block_available());

    // The layer above may not send authentication frames.
    log_capture log;
    // Sending such a frame does more than return 0: it fails the whole channel. That is why this
    // check comes last.
    info.set_owner(kest_rpc::OWNER_AUTH);
    EXPECT_EQ(client.tx_send_block(info, "", 0), 0);
    EXPECT_EQ(client.state(), kest_rpc_channel_authenticated::auth_failed);
    EXPECT_NE(log.text().find("kest_rpc_channel_authenticated upper layer attempted to send frame owned by us"),
              std::string::npos);
}

TEST(handshake, client_nonce_and_key_are_what_the_server_needs) {
    key_set keys;
    kest_rpc_channel_authenticated client(keys.client.get(), keys.root.get(), kest_rpc_channel_base::mode_client);
    raw_peer server(kest_rpc_channel_base::mode_server);
    pump(client, server);
    auth_message hello = server.take();
    EXPECT_EQ(hello.auth_message_type(), kest_rpc::CLIENT_NONCE);
    EXPECT_EQ(hello.client_public_key(), text_of(*keys.client));
    ASSERT_EQ(hello.client_nonce().size(), 16u);
    // The alphabet has 32 characters, 0-9 and a-v, so each carries 5 bits and 16 characters hold
    // up to 80 bits.
    EXPECT_EQ(hello.client_nonce().find_first_not_of("0123456789abcdefghijklmnopqrstuv"), std::string::npos);

    kest_rpc_channel_authenticated second(keys.client.get(), keys.root.get(), kest_rpc_channel_base::mode_client);
    raw_peer other(kest_rpc_channel_base::mode_server);
    pump(second, other);
    // Both channels share the same keys, so the difference must come from a fresh nonce per
    // channel. With a repeated nonce, a signature from an earlier handshake would fit a later one.
    EXPECT_NE(other.take().client_nonce(), hello.client_nonce());
}

// Each row plays a misbehaving server against a real client.
TEST(handshake, client_failures_have_exact_reasons) {
    key_set keys;
    // This root has a familiar name but its own key pair. A key certified by it must be refused
    // although the names look right.
    auto stranger_root = rpc_test::make_key("test-root");
    auto uncertified = rpc_test::make_key("test-server", stranger_root.get());
    // Certified by the real root, so only the comparison with the expected name "test-server" can
    // reject it.
    auto wrong_name = rpc_test::make_key("someone-else", keys.root.get());

    enum answer { nonce_hash, nonce_hash_then_verdict_fail, abort, data_frame, early_verdict };
    // One scenario: what the server sends, which part of it is wrong, and the exact failure
    // reason. A null server_key sends an empty key text, and a null report skips the log check.
    struct row {
        const char* what;
        answer kind;
        int nonce_length;
        const krk_key* server_key;
        bool sign_right_nonce;
        const char* reason;
        const char* report;
    } rows[] = {
        {"short nonce", nonce_hash, 15, keys.server.get(), true, "Bad Server Nonce", nullptr},
        {"uncertified key", nonce_hash, 16, uncertified.get(), true, "Bad Server Public Key", nullptr},
        {"no key", nonce_hash, 16, nullptr, true, "Bad Server Public Key", nullptr},
        {"wrong server name", nonce_hash, 16, wrong_name.get(), true, "Bad Server Public Key", "is not the expected"},
        {"wrong signature", nonce_hash, 16, keys.server.get(), false, "Invalid Login", nullptr},
        {"refusal", nonce_hash_then_verdict_fail, 16, keys.server.get(), true, "Client Credentials Rejected",
         "kest_rpc_channel_authenticated::client_handle_auth_failure(), server rejected us."},
        {"abort", abort, 16, keys.server.get(), true, "Peer Requested Close", nullptr},
        {"data frame", data_frame, 16, keys.server.get(), true, "Protocol Error",
         "got data frame in non-data mode?"},
        {"verdict too early", early_verdict, 16, keys.server.get(), true, "Protocol Error", "not in verdict wait state."},
    };
    for (const row& r : rows) {
        log_capture log;
        // A failed channel stays failed, so every row needs a new one.
        kest_rpc_channel_authenticated client(keys.client.get(), keys.root.get(), kest_rpc_channel_base::mode_client,
                                              "test-server");
        status_log status;
        status.watch(client);
        raw_peer server(kest_rpc_channel_base::mode_server);
        pump(client, server);
        std::string client_nonce = server.take().client_nonce();
        // Without a nonce the server has nothing to sign, so the remaining steps would prove
        // nothing.
        ASSERT_EQ(client_nonce.size(), 16u) << r.what;

        std::string server_nonce(static_cast<size_t>(r.nonce_length), 'n');
        // The hash is made with the real server key even where another key is sent. Those rows
        // expect the key reason and not "Invalid Login", so the key must be judged before the
        // hash.
        std::string hash = sign(*keys.server, r.sign_right_nonce ? client_nonce : "some other nonce");
        std::string key_text = r.server_key ? text_of(*r.server_key) : "";
        switch (r.kind) {
        case nonce_hash:
            server.send(server_nonce_hash(server_nonce, hash, key_text));
            break;
        case nonce_hash_then_verdict_fail: {
            server.send(server_nonce_hash(server_nonce, hash, key_text));
            // The client has to process the challenge before its proof can be taken. It is then
            // waiting for a verdict, so the refusal below is valid, unlike in the early verdict
            // row.
            pump(client, server);
            auth_message proof = server.take();
            EXPECT_EQ(proof.auth_message_type(), kest_rpc::CLIENT_HASH);
            // The proof must cover this server's nonce under the client's key, so the refusal that
            // follows meets a client that did everything right.
            EXPECT_TRUE(krk::vss(keys.client.get(), server_nonce.c_str(), proof.client_hash().c_str()));
            auth_message verdict = of_type(kest_rpc::SERVER_RESPONSE);
            verdict.set_connect_status(kest_rpc::CONNECT_FAIL);
            server.send(verdict);
            break;
        }
        case abort:
            server.send(of_type(kest_rpc::MESSAGE_TYPE_ABORT));
            break;
        case data_frame:
            // The type is the one the client is waiting for, so the owner alone makes this a
            // protocol error.
            server.send(of_type(kest_rpc::SERVER_NONCE_HASH), kest_rpc::OWNER_NONE);
            break;
        case early_verdict:
            // The same message type is valid after the client's proof. Here no challenge has been
            // sent, so the client is still waiting for the server's nonce.
            server.send(of_type(kest_rpc::SERVER_RESPONSE));
            break;
        }
        pump(client, server);

        EXPECT_FALSE(client.established()) << r.what;
        EXPECT_STREQ(client.failure_reason(), r.reason) << r.what;
        // The list must hold this one reason, so "up" was not reported before the failure.
        EXPECT_EQ(status.calls, std::vector<std::string>{r.reason}) << r.what;
        if (r.report) {
            EXPECT_NE(log.text().find(r.report), std::string::npos) << r.what << "\n" << log.text();
        }
        if (std::string(r.reason) == "Invalid Login") {
            // On a bad signature the client tells the server as well. The last pump has already
            // carried this abort across.
            EXPECT_EQ(server.take().auth_message_type(), kest_rpc::MESSAGE_TYPE_ABORT);
        }
        // Nothing more happens on a failed channel.
        server.send(of_type(kest_rpc::MESSAGE_TYPE_ABORT));
        pump(client, server);
        EXPECT_EQ(status.calls.size(), 1u) << r.what;
    }
}

TEST(handshake, client_refuses_an_unoffered_protocol) {
    key_set keys;
    kest_rpc_channel_authenticated client(keys.client.get(), keys.root.get(), kest_rpc_channel_base::mode_client);
    status_log status;
    status.watch(client);
    char request[64];
    // Takes the client's opening request off its output. Its content is not checked, and the
    // answer below is fed in by hand without a peer.
    client.tx_get_bytes(request, sizeof request);
    std::string ack = "ACK kest_proto_rpc_1.0_noauth\n";
    client.rx_store_bytes(ack.data(), static_cast<int32_t>(ack.size()));
    EXPECT_FALSE(client.established());
    EXPECT_FALSE(client.rx_get_block_available());
    EXPECT_STREQ(client.failure_reason(), "bad server protocol - all request types invalid or unknown");
    EXPECT_EQ(status.calls, std::vector<std::string>{"bad server protocol - all request types invalid or unknown"});
    // Zero free space tells the owner of the connection to stop reading, since a failed channel
    // has no use for more bytes.
    EXPECT_EQ(client.rx_free_space(), 0);
}

TEST(handshake, server_failures_have_exact_reasons) {
    key_set keys;
    auto stranger_root = rpc_test::make_key("test-root");
    // The name is the usual client name, so only the certificate from the other root is wrong.
    auto uncertified = rpc_test::make_key("test-client", stranger_root.get());
    struct row {
        const char* what;
        int nonce_length;
        const krk_key* client_key;
        bool prove_right;
        const char* reason;
    } rows[] = {
        {"short nonce", 10, keys.client.get(), true, "Bad Client Nonce"},
        {"uncertified key", 16, uncertified.get(), true, "Bad Client Public Key"},
        {"wrong proof", 16, keys.client.get(), false, "Invalid Client Credentials"},
        {"good", 16, keys.client.get(), true, nullptr},
    };
    for (const row& r : rows) {
        log_capture log;
        kest_rpc_channel_authenticated server(keys.server.get(), keys.root.get(), kest_rpc_channel_base::mode_server);
        status_log status;
        status.watch(server);
        raw_peer client(kest_rpc_channel_base::mode_client);
        auth_message hello = of_type(kest_rpc::CLIENT_NONCE);
        std::string client_nonce(static_cast<size_t>(r.nonce_length), 'c');
        hello.set_client_nonce(client_nonce);
        hello.set_client_public_key(text_of(*r.client_key));
        // Sent before any negotiation bytes have moved. The base layer accepts the block early,
        // and the pump below delivers it along with the negotiation.
        client.send(hello);
        pump(client, server);

        auth_message challenge = client.take();
        // Bad nonces and keys are refused before the server sends a challenge, so those rows skip
        // this part. The wrong proof and good rows go through it.
        if (challenge.auth_message_type() == kest_rpc::SERVER_NONCE_HASH) {
            EXPECT_EQ(challenge.server_nonce().size(), 16u);
            EXPECT_TRUE(krk::vss(keys.server.get(), client_nonce.c_str(), challenge.server_hash().c_str()));
            auth_message proof = of_type(kest_rpc::CLIENT_HASH);
            // The proof is signed with the right key in both cases. In the wrong proof row it
            // covers other text, so the hash comparison is what fails.
            proof.set_client_hash(sign(*keys.client, r.prove_right ? challenge.server_nonce() : "not the nonce"));
            client.send(proof);
            pump(client, server);
            auth_message verdict = client.take();
            EXPECT_EQ(verdict.auth_message_type(), kest_rpc::SERVER_RESPONSE) << r.what;
            // The server sends a verdict either way, so a rejected client learns the result from
            // the message and need not infer it from a closed connection.
            EXPECT_EQ(verdict.connect_status(), r.reason ? kest_rpc::CONNECT_FAIL : kest_rpc::CONNECT_SUCCESS) << r.what;
        }
        if (r.reason) {
            EXPECT_STREQ(server.failure_reason(), r.reason) << r.what;
            EXPECT_EQ(status.calls, std::vector<std::string>{r.reason}) << r.what;
        } else {
            EXPECT_TRUE(server.established());
            // The good row shows that the hand-written client is correct, so the other rows fail
            // because of the one thing they change.
            EXPECT_EQ(status.calls, std::vector<std::string>{"up"});
        }
        if (std::string(r.what) == "wrong proof") {
            EXPECT_NE(log.text().find("kest_rpc_auth_channel.perr Error in "
                                      "kest_rpc_channel_authenticated::try_finish_3way_handshake(), bad hash compare."),
                      std::string::npos);
        }
    }
}

TEST(handshake, broken_frames_end_the_channel) {
    key_set keys;
    kest_rpc_channel_authenticated client(keys.client.get(), keys.root.get(), kest_rpc_channel_base::mode_client);
    status_log status;
    status.watch(client);
    char request[64];
    client.tx_get_bytes(request, sizeof request);
    // The bytes after the newline already belong to the frame layer, although they arrive in the
    // same call. Ten digits fill exactly one header, and '8' and '9' land in the checksum field,
    // where they do not match the eight bytes before them.
    std::string reply = "ACK kest_proto_rpc_1.0\n0123456789";  // a corrupt frame header
    client.rx_store_bytes(reply.data(), static_cast<int32_t>(reply.size()));
    // The framer's own text comes through unchanged as the channel's reason, and it is reported
    // during the store call itself.
    EXPECT_STREQ(client.failure_reason(), "receive data corruption");
    EXPECT_EQ(status.calls, std::vector<std::string>{"receive data corruption"});
    EXPECT_EQ(client.rx_free_space(), 0);  // the socket stops reading
}
