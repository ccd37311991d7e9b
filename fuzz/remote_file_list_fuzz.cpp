// The soundpack file list reader fed compressed bytes in pieces: either the
// input itself (any bytes as a compressed stream) or the input's text gzipped
// here, as one member or two (to reach the line parser). A list that is
// accepted holds only records the parser allows, never more than the cap,
// and every name the updater would write stays inside the soundpack
// directory and clear of the updater's own files.
#include <fuzzer/FuzzedDataProvider.h>

#include <filesystem>
#include <string>
#include <strings.h>

#include "fuzz_support.h"
#include "support/gzip_text.h"
#include "updater/file_manifest.h"
#include "updater/remote_file_list.h"

namespace {

// Checked with the file system library's own path arithmetic, not the
// updater's: the name below a directory, lexically normalised, is still below it.
void check_stays_inside(const std::string& name) {
    namespace fs = std::filesystem;
    for (char c : name) FUZZ_CHECK(static_cast<unsigned char>(c) >= 32 && c != 127 && c != '\\');
    fs::path relative = (fs::path("/soundpack") / name).lexically_normal().lexically_relative("/soundpack");
    FUZZ_CHECK(!relative.empty() && !relative.is_absolute());
    FUZZ_CHECK(*relative.begin() != ".." && *relative.begin() != ".");
    FUZZ_CHECK(relative.generic_string() == name);  // one file, one name
    std::string first = relative.begin()->string();
    for (const char* own : {"tmp", "download.lck", "update_exclude.lst", "update_manifest.lst"})
        FUZZ_CHECK(strcasecmp(first.c_str(), own) != 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet_verbose_log();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    bool compress_here = input.ConsumeBool();
    bool two_members = input.ConsumeBool();
    std::string bytes = input.ConsumeRandomLengthString(size);
    if (compress_here && two_members) {
        // The fastest level: this runs for every input.
        bytes = gzip(bytes.substr(0, bytes.size() / 2), 1) + gzip(bytes.substr(bytes.size() / 2), 1);
    } else if (compress_here) {
        bytes = gzip(bytes, 1);
    }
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
        if (mzu_managed_name_allowed(record.name.c_str())) check_stays_inside(record.name);
    }
    return 0;
}
