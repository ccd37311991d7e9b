// Protocol negotiation fed any reply (client) or request (server) line and
// whatever follows it, in pieces of any size. A client may only settle on a
// protocol it offered and the server acknowledged; a server only on one it
// allows and the client requested.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "rpc/rpc_channel_base.h"
#include "rpc/rpc_words.h"

namespace {

bool allows(int set, int chosen) {
    return set == kest_rpc_channel_base::offer_both || set == chosen;
}

bool line_names(const std::string& line, int first_word, const char* protocol) {
    for (int i = first_word; const char* word = rpc_word_at(line.c_str(), i); ++i)
        if (rpc_word_equal(word, protocol)) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet_verbose_log();
    fuzz::quiet_protobuf_log();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    bool client = input.ConsumeBool();
    int offered = input.ConsumeIntegralInRange<int>(kest_rpc_channel_base::offer_auth, kest_rpc_channel_base::offer_noauth);
    kest_rpc_channel_base channel(client ? kest_rpc_channel_base::mode_client : kest_rpc_channel_base::mode_server);
    channel.set_offered_protocols(offered);

    char out[4096];
    if (client) FUZZ_CHECK(channel.tx_get_bytes(out, sizeof out) > 0);

    while (input.remaining_bytes() > 0) {
        std::string piece = input.ConsumeRandomLengthString(512);
        if (piece.empty()) piece = input.ConsumeRemainingBytesAsString();
        int32_t used = channel.rx_store_bytes(piece.data(), static_cast<int32_t>(piece.size()));
        FUZZ_CHECK(used >= 0 && used <= static_cast<int32_t>(piece.size()));
        // The server answers as soon as it has judged the request.
        channel.tx_get_bytes(out, sizeof out);
        if (channel.state() == kest_rpc_channel_base::state_failed) {
            FUZZ_CHECK(channel.failure_reason() != nullptr);
            break;
        }
    }

    if (channel.state() == kest_rpc_channel_base::state_established) {
        int chosen = channel.chosen_protocol();
        const char* name = chosen == kest_rpc_channel_base::offer_auth ? kest_proto_name_auth : kest_proto_name_noauth;
        FUZZ_CHECK(allows(offered, chosen));
        const std::string& line = channel.received_line();
        if (client) {
            FUZZ_CHECK(rpc_word_equal(rpc_word_at(line.c_str(), 0), "ACK"));
            FUZZ_CHECK(rpc_word_equal(rpc_word_at(line.c_str(), 1), name));
        } else {
            FUZZ_CHECK(rpc_word_equal(rpc_word_at(line.c_str(), 0), "REQUEST"));
            FUZZ_CHECK(line_names(line, 1, name));
        }
    }
    return 0;
}
