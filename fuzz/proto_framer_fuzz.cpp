// The message framer (a routing header frame, then a payload frame) fed a
// stream mixing well-formed messages, well-checksummed frames of any content
// (so the header parse sees arbitrary bytes) and raw bytes, in pieces of any
// size. While only well-formed messages arrived since the last reset, each
// must come out whole, in order, with its header fields intact.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <deque>
#include <string>

#include "fuzz_support.h"
#include "rpc/proto_framer.h"

namespace {

struct sent_message {
    kest_frameinfo info;
    std::string payload;
};

// Names travel as protobuf strings, which must be UTF-8; ASCII keeps them so.
std::string ascii_text(FuzzedDataProvider& input, size_t max_length) {
    std::string text = input.ConsumeRandomLengthString(max_length);
    for (char& c : text) c = static_cast<char>(c & 0x7f);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet_verbose_log();
    fuzz::quiet_protobuf_log();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    kest_proto_framer receiver;
    kest_proto_framer sender;
    kest_line_framer_basic line_sender;
    std::deque<sent_message> expected;
    bool stream_clean = true;

    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: {  // a well-formed message
            sent_message message;
            message.info.set_proto_name(ascii_text(input, 64));
            message.info.set_rpc_service_name(ascii_text(input, 64));
            message.info.set_message_type(static_cast<kest_rpc::rpc_message_type>(input.ConsumeIntegralInRange<int>(0, 4)));
            message.info.set_transaction_id(input.ConsumeIntegral<uint32_t>());
            message.info.set_owner(static_cast<kest_rpc::rpc_owner>(input.ConsumeIntegralInRange<int>(0, 1)));
            message.payload = input.ConsumeRandomLengthString(2048);
            FUZZ_CHECK(sender.tx_send_block(message.info, message.payload.data(),
                                            static_cast<uint32_t>(message.payload.size())) == 1);
            fuzz::feed_in_pieces(receiver, fuzz::drain(sender), input);
            expected.push_back(std::move(message));
            break;
        }
        case 1: {  // one checksummed frame of any content
            std::string payload = input.ConsumeRandomLengthString(512);
            FUZZ_CHECK(line_sender.tx_store_data_block(payload.data(), static_cast<uint32_t>(payload.size())) == 1);
            fuzz::feed_in_pieces(receiver, fuzz::drain(line_sender), input);
            stream_clean = false;
            break;
        }
        case 2: {  // raw bytes
            std::string raw = input.ConsumeRandomLengthString(128);
            if (raw.empty()) break;
            fuzz::feed_in_pieces(receiver, raw, input);
            stream_clean = false;
            break;
        }
        case 3:
            receiver.reset();
            expected.clear();
            stream_clean = true;
            break;
        }
        kest_frameinfo_ptr info;
        kest_byte_block payload;
        uint32_t length = 0;
        while (receiver.rx_take_block(&info, &payload, &length)) {
            FUZZ_CHECK(info != nullptr);
            if (!stream_clean) continue;
            FUZZ_CHECK(!expected.empty());
            const sent_message& want = expected.front();
            FUZZ_CHECK(info->proto_name() == want.info.proto_name());
            FUZZ_CHECK(info->rpc_service_name() == want.info.rpc_service_name());
            FUZZ_CHECK(info->message_type() == want.info.message_type());
            FUZZ_CHECK(info->transaction_id() == want.info.transaction_id());
            FUZZ_CHECK(info->owner() == want.info.owner());
            FUZZ_CHECK(length == want.payload.size());
            FUZZ_CHECK(length == 0 || memcmp(payload.get(), want.payload.data(), length) == 0);
            expected.pop_front();
        }
        if (stream_clean) FUZZ_CHECK(receiver.failure_text() == nullptr && expected.empty());
    }
    return 0;
}
