// Shared pieces of the fuzz targets.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <google/protobuf/stubs/logging.h>

#include "core/debug_log.h"

namespace fuzz {

// Every report is formatted (so its formatting is exercised too) and written
// to /dev/null, keeping the fuzzer's own output readable.
inline void quiet_verbose_log() {
    debug_level = 3;
    debug_log_open("/dev/null");
}

// Protobuf's own complaints (invalid UTF-8 in a string field, ...) are
// expected on fuzzed input; the code under test reports the failed parse.
inline void quiet_protobuf_log() { google::protobuf::SetLogHandler(nullptr); }

// A broken expectation is a finding: print it and abort so libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                              \
    do {                                                                                   \
        if (!(condition)) {                                                                \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            abort();                                                                       \
        }                                                                                  \
    } while (0)

// Everything a framer has ready to send, as one string.
template <typename framer_type>
std::string drain(framer_type& sender) {
    std::string wire;
    char buffer[1500];
    while (int32_t n = sender.tx_read_bytes(buffer, sizeof buffer)) wire.append(buffer, static_cast<size_t>(n));
    return wire;
}

// Hands bytes to a framer's receive side in pieces of sizes the input picks;
// the receive queue has no limit, so every byte is taken.
template <typename framer_type>
void feed_in_pieces(framer_type& receiver, const std::string& bytes, FuzzedDataProvider& input) {
    size_t at = 0;
    while (at < bytes.size()) {
        size_t piece = input.ConsumeIntegralInRange<size_t>(1, bytes.size() - at);
        FUZZ_CHECK(receiver.rx_store_framed_bytes(bytes.data() + at, static_cast<uint32_t>(piece)) == piece);
        at += piece;
    }
}

}  // namespace fuzz
