// The soundpack file list reader fed compressed bytes in pieces: either the
// input itself (any bytes as a compressed stream) or the input's text gzipped
// here (to reach the line parser). A list that is accepted holds only
// records the parser allows, never more than the cap.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzz_support.h"
#include "support/gzip_text.h"
#include "updater/remote_file_list.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet_verbose_log();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    bool compress_here = input.ConsumeBool();
    std::string bytes = input.ConsumeRandomLengthString(size);
    if (compress_here) bytes = gzip(bytes, 1);  // the fastest level: this runs for every input
    http_fetch_remote_manifest_data reader;
    FUZZ_CHECK(reader.begin());
    bool ok = true;
    size_t at = 0;
    while (at < bytes.size() && ok) {
        size_t piece = input.remaining_bytes() ? input.ConsumeIntegralInRange<size_t>(1, bytes.size() - at) : bytes.size() - at;
        ok = reader.download_data_callback(bytes.data() + at, static_cast<int32_t>(piece));
        at += piece;
    }
    int32_t count = reader.finish(ok);
    FUZZ_CHECK(count == -1 || count == static_cast<int32_t>(reader.records().size()));
    FUZZ_CHECK(count <= http_fetch_remote_manifest_data::max_records);
    for (const mzu_file_entry& record : reader.records()) {
        FUZZ_CHECK(record.hash.size() >= 10 && record.size >= 0 && !record.name.empty());
        for (int i = 0; i < 10; ++i) FUZZ_CHECK(isxdigit(static_cast<unsigned char>(record.hash[i])));
    }
    return 0;
}
