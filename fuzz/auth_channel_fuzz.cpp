// The authenticated channel, client or server, against a scripted peer. The
// peer speaks the negotiation properly and then sends what the input says:
// authentication messages of any bytes, messages assembled from parts (a
// certified key, a key with the wrong name or without certification, a text
// of any bytes; the correct signature over the channel's nonce or any text),
// application frames and raw bytes. The channel may only become established
// after the peer has proved it holds a certified key of the right name.
#include <fuzzer/FuzzedDataProvider.h>

#include <memory>
#include <string>

#include "core/string_buffer.h"
#include "fuzz_support.h"
#include "rpc/krk.h"
#include "rpc/rpc_channel_authenticated.h"

namespace {

// Drives one authenticated channel through a peer that frames its messages with a plain base
// channel of the opposite role. Each pass performs one action chosen by the input, pumps bytes
// both ways, and then compares the channel's state with the peer's own record of whether it has
// proved itself. The peer must read the channel's messages as it pumps, because a correct
// signature needs the nonce found there. The keys are made once at start-up and shared by all
// inputs.
constexpr const char* auth_type_name = "kest_rpc.kest_rpc_channel_auth";
constexpr const char* server_name = "fuzz-server";

struct keys {
    krk_key root, server, client, wrong_name, uncertified;
    std::string server_text, client_text, wrong_name_text, uncertified_text;
};

// Filled before the first input; each peer keeps a reference to a key in here, so it must not be
// replaced while a peer exists.
std::unique_ptr<keys> the_keys;

std::string text_of(const krk_key& key) {
    kest_heap_string_buffer out(krk_key_text_capacity);
    FUZZ_CHECK(krk::epkt(&key, out));
    return out.text();
}

// Small keys keep each run quick; the protocol does not depend on the size.
void make(krk_key& key, const char* name, const krk_key* root) {
    FUZZ_CHECK(krk::generate(&key, name, name, 1024));
    // A null root leaves the key without certification, as for the root itself and the
    // deliberately uncertified key.
    if (root) FUZZ_CHECK(krk::certify(&key, root));
}

// The value is passed as a C string, so anything after a zero byte in it is not signed.
std::string signature(const krk_key& key, const std::string& value) {
    kest_string_buffer out;
    FUZZ_CHECK(krk::ss(&key, value.c_str(), out));
    return out.text();
}

class scripted_peer {
public:
    scripted_peer(kest_rpc_channel_authenticated& channel, bool channel_is_client)
        : channel_(channel),
          channel_is_client_(channel_is_client),
          base_(channel_is_client ? kest_rpc_channel_base::mode_server : kest_rpc_channel_base::mode_client),
          own_(channel_is_client ? the_keys->server : the_keys->client) {}

    // Moves at most one buffer each way per round and stops at the first round in which nothing
    // moved. The limit of eight rounds keeps a run finite even if both sides go on answering each
    // other. Messages are read before the stop test, so the nonce is up to date on return.
    void pump() {
        uint8_t buffer[16384];
        for (int round = 0; round < 8; ++round) {
            bool moved = false;
            if (int32_t n = channel_.tx_get_bytes(buffer, sizeof buffer); n > 0) {
                base_.rx_store_bytes(buffer, n);
                moved = true;
            }
            if (int32_t n = base_.tx_get_bytes(buffer, sizeof buffer); n > 0) {
                channel_.rx_store_bytes(buffer, n);
                moved = true;
            }
            read_channel_messages();
            if (!moved) return;
        }
    }

    // The bytes need not parse as a message. The frame around them is well formed and marked as
    // authentication traffic, so the base channel has to accept it.
    void send_auth_bytes(const std::string& bytes) {
        kest_frameinfo info;
        info.set_proto_name(auth_type_name);
        info.set_owner(kest_rpc::OWNER_AUTH);
        FUZZ_CHECK(base_.tx_send_block(info, bytes.data(), static_cast<uint32_t>(bytes.size())) == 1);
    }

    // A message assembled from valid and invalid parts as the input chooses.
    void send_assembled(FuzzedDataProvider& input) {
        kest_rpc::kest_rpc_channel_auth message;
        int type = input.ConsumeIntegralInRange<int>(0, 6);
        // The type is chosen without regard to the role, so a client channel may also be sent a
        // message type meant for a server.
        message.set_auth_message_type(static_cast<kest_rpc::auth_message_type>(type));
        std::string nonce = ascii_text(input, 40);
        std::string key_text;
        bool key_valid = false;
        switch (input.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            key_text = channel_is_client_ ? the_keys->server_text : the_keys->client_text;
            key_valid = true;
            break;
        case 1: key_text = the_keys->wrong_name_text; break;
        case 2: key_text = the_keys->uncertified_text; break;
        default: key_text = ascii_text(input, 600); break;
        }
        std::string hash;
        bool hash_valid = false;
        if (input.ConsumeBool()) {
            hash = signature(own_, channel_nonce_);
            // The signature is made with the peer's own key, so it counts only if the channel has
            // been given that key, in this message or an earlier one. Next to the wrong-name key,
            // with no valid key sent before, it does not count.
            hash_valid = key_valid || used_valid_key_;
        } else {
            hash = ascii_text(input, 200);
        }
        if (channel_is_client_) {
            message.set_server_nonce(nonce);
            message.set_server_public_key(key_text);
            message.set_server_hash(hash);
            message.set_connect_status(static_cast<kest_rpc::connect_status>(input.ConsumeIntegralInRange<int>(0, 2)));
            message.set_server_fail_string(ascii_text(input, 40));
            // A client channel gets its proof in a single message: the key and the signature must
            // arrive together, after the channel's nonce is known.
            if (type == kest_rpc::SERVER_NONCE_HASH && key_valid && hash_valid && !channel_nonce_.empty())
                proved_ = true;
        } else {
            message.set_client_nonce(nonce);
            message.set_client_public_key(key_text);
            message.set_client_hash(hash);
            // A server channel gets its proof in two steps. For example, a CLIENT_NONCE with the
            // valid key sets used_valid_key_, the next pump learns the server's nonce, and a
            // CLIENT_HASH that signs it then sets proved_. The flag stays set, so the second
            // message may carry a different key text.
            if (type == kest_rpc::CLIENT_NONCE && key_valid) used_valid_key_ = true;
            if (type == kest_rpc::CLIENT_HASH && used_valid_key_ && hash_valid && !channel_nonce_.empty())
                proved_ = true;
        }
        std::string bytes;
        FUZZ_CHECK(message.SerializeToString(&bytes));
        send_auth_bytes(bytes);
    }

    // No owner is set, unlike in send_auth_bytes, and the result of the send is not checked
    // because a refusal is acceptable here.
    void send_application_frame(FuzzedDataProvider& input) {
        kest_frameinfo info;
        info.set_proto_name(ascii_text(input, 40));
        info.set_rpc_service_name(ascii_text(input, 20));
        std::string payload = input.ConsumeRandomLengthString(200);
        base_.tx_send_block(info, payload.data(), static_cast<uint32_t>(payload.size()));
    }

    // Bypasses the peer's base channel, so these bytes reach the channel without a frame and may
    // fall between well-formed ones.
    void send_raw(const std::string& bytes) {
        if (!bytes.empty()) channel_.rx_store_bytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    }

    bool proved() const { return proved_; }

    static std::string ascii_text(FuzzedDataProvider& input, size_t max_length) {
        std::string text = input.ConsumeRandomLengthString(max_length);
        // Clearing the top bit turns 0xC3 into 0x43, for instance; bytes below 0x80 are valid
        // UTF-8, which protobuf expects of string fields. Zero bytes can still occur.
        for (char& c : text) c = static_cast<char>(c & 0x7f);
        return text;
    }

private:
    // Learns the nonce the channel asks the peer to sign.
    void read_channel_messages() {
        kest_frameinfo_ptr info;
        kest_byte_block payload;
        uint32_t length = 0;
        while (base_.rx_get_block(&info, &payload, &length)) {
            if (info->owner() != kest_rpc::OWNER_AUTH) continue;
            kest_rpc::kest_rpc_channel_auth message;
            // These bytes were written by the channel under test, so unlike the peer's messages
            // they must parse.
            FUZZ_CHECK(message.ParseFromArray(payload.get(), static_cast<int>(length)));
            // A client channel sends its nonce in CLIENT_NONCE and a server channel in
            // SERVER_NONCE_HASH; a later message replaces the nonce held.
            if (message.auth_message_type() == kest_rpc::CLIENT_NONCE) channel_nonce_ = message.client_nonce();
            if (message.auth_message_type() == kest_rpc::SERVER_NONCE_HASH) channel_nonce_ = message.server_nonce();
        }
    }

    kest_rpc_channel_authenticated& channel_;
    bool channel_is_client_;
    kest_rpc_channel_base base_;
    const krk_key& own_;
    std::string channel_nonce_;
    bool used_valid_key_ = false;
    bool proved_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet_verbose_log();
    fuzz::quiet_protobuf_log();
    the_keys = std::make_unique<keys>();
    keys& k = *the_keys;
    // The root comes first because the other keys are certified with it, and the texts are taken
    // last, once certification is done.
    make(k.root, "fuzz-root", nullptr);
    make(k.server, server_name, &k.root);
    make(k.client, "fuzz-client", &k.root);
    make(k.wrong_name, "someone-else", &k.root);
    // Carries the name a client expects, so the missing certification is what must rule it out.
    make(k.uncertified, server_name, nullptr);
    k.server_text = text_of(k.server);
    k.client_text = text_of(k.client);
    k.wrong_name_text = text_of(k.wrong_name);
    k.uncertified_text = text_of(k.uncertified);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    bool client = input.ConsumeBool();
    const keys& k = *the_keys;
    // Only a client channel is told which peer name to expect; a server channel gets null.
    kest_rpc_channel_authenticated channel(client ? &k.client : &k.server, &k.root,
                                           client ? kest_rpc_channel_base::mode_client : kest_rpc_channel_base::mode_server,
                                           client ? server_name : nullptr);
    scripted_peer peer(channel, client);
    // Lets the channel send its opening bytes first, so a nonce among them is known before the
    // input chooses a message.
    peer.pump();

    while (input.remaining_bytes() > 0 && channel.state() != kest_rpc_channel_authenticated::auth_failed) {
        switch (input.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: peer.send_auth_bytes(input.ConsumeRandomLengthString(1000)); break;
        case 1: peer.send_assembled(input); break;
        case 2: peer.send_application_frame(input); break;
        case 3: peer.send_raw(input.ConsumeRandomLengthString(100)); break;
        }
        peer.pump();
        // The check runs one way: a peer that has proved itself may still face a channel that is
        // not established, for instance after sending a connect status that refuses it.
        if (channel.established()) FUZZ_CHECK(peer.proved());
        if (channel.state() == kest_rpc_channel_authenticated::auth_failed) FUZZ_CHECK(channel.failure_reason() != nullptr);
        kest_frameinfo_ptr info;
        kest_byte_block payload;
        // Takes every waiting block, so application frames sent before authentication are caught
        // if the channel hands them out early.
        uint32_t length = 0;
        while (channel.rx_take_block(&info, &payload, &length)) FUZZ_CHECK(channel.established());
    }
    return 0;
}
