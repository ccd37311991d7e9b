// Shared pieces of the fuzz targets.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

}  // namespace fuzz
