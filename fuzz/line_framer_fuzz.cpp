// The checksummed line framer fed a stream that mixes well-formed frames,
// raw bytes and resets, delivered in pieces of any size. While only
// well-formed frames arrived since the last reset, every payload must come
// out whole and in order; raw bytes may fail the stream but never crash it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <deque>
#include <string>

#include "fuzz_support.h"
#include "rpc/line_framer_basic.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet_verbose_log();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    kest_line_framer_basic receiver;
    kest_line_framer_basic sender;
    std::deque<std::string> expected;
    bool stream_clean = true;

    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: {  // a well-formed frame
            std::string payload = input.ConsumeRandomLengthString(4096);
            FUZZ_CHECK(sender.tx_store_data_block(payload.data(), static_cast<uint32_t>(payload.size())) == 1);
            std::string wire = fuzz::drain(sender);
            FUZZ_CHECK(wire.size() == payload.size() + kest_line_framer_basic::header_size);
            fuzz::feed_in_pieces(receiver, wire, input);
            expected.push_back(payload);
            break;
        }
        case 1: {  // raw bytes
            std::string raw = input.ConsumeRandomLengthString(256);
            if (raw.empty()) break;
            fuzz::feed_in_pieces(receiver, raw, input);
            stream_clean = false;
            break;
        }
        case 2:
            receiver.reset();
            expected.clear();
            stream_clean = true;
            break;
        case 3:
            break;
        }
        while (receiver.rx_get_data_block_available()) {
            kest_byte_block block;
            uint32_t length = 0;
            FUZZ_CHECK(receiver.rx_take_data_block(&block, &length));
            FUZZ_CHECK(length <= kest_line_framer_basic::max_frame_size);
            if (stream_clean) {
                FUZZ_CHECK(!expected.empty());
                FUZZ_CHECK(expected.front().size() == length);
                FUZZ_CHECK(length == 0 || memcmp(expected.front().data(), block.get(), length) == 0);
                expected.pop_front();
            }
        }
        if (stream_clean) FUZZ_CHECK(!receiver.failed() && expected.empty());
        FUZZ_CHECK(receiver.failed() == (receiver.failure_text() != nullptr));
    }
    return 0;
}
