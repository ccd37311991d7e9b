// The HTTP message engine fed a response whole and in pieces of sizes the
// input picks: both must end the same way (failed or not, status, body, how
// far the message got), and a body by length never exceeds its length.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzz_support.h"
#include "updater/http_data_processor.h"

namespace {

// Turns one input into a response and a supply of cut sizes, then compares two runs over the same
// response. Each run drives a fresh processor whose callbacks land in a sink, which gathers the
// body and counts the calls. The outcome is condensed into a result, so the two runs share no
// state and can be compared with a single ==.
class sink : public kest_http_processor_owner {
public:
    std::string body;
    int received = 0, completed = 0;
    bool http_message_received(kest_http_data_processor_oline&) override {
        ++received;
        return true;
    }
    void http_message_complete(kest_http_data_processor_oline&) override { ++completed; }
    bool http_body_data_received(kest_http_data_processor_oline&, const char* data, int32_t count) override {
        FUZZ_CHECK(count > 0);
        body.append(data, static_cast<size_t>(count));
        return true;
    }
};

// The defaulted == covers every field, so a field added here joins the comparison by itself.
struct result {
    bool failed, finished, ended;
    int32_t status;
    std::string body;
    int received, completed;
    bool operator==(const result&) const = default;
};

// Null pieces means one feed of the whole response; an empty response skips the loop and goes
// straight to end_of_stream().
result run(const std::string& response, FuzzedDataProvider* pieces) {
    sink owner;
    kest_http_data_processor_oline processor(&owner);
    processor.set_close_requested(true);
    FUZZ_CHECK(processor.start_http_GET("host", "/path"));
    size_t at = 0;
    bool failed = false;
    while (at < response.size() && !failed) {
        // The minimum of 1 keeps the loop advancing. With 10 bytes and a first cut of 4, the next
        // is picked from 1 to 6; once the cut bytes run out, the provider returns the minimum, so
        // the rest goes byte by byte.
        size_t piece = pieces ? pieces->ConsumeIntegralInRange<size_t>(1, response.size() - at) : response.size();
        int32_t n = processor.feed(response.data() + at, static_cast<int32_t>(piece));
        FUZZ_CHECK(n <= static_cast<int32_t>(piece));
        failed = n < 0;
        // Moves by the piece, not by n, so bytes that feed() leaves untaken are not offered again.
        at += piece;
    }
    bool ended = !failed && processor.end_of_stream();
    if (processor.headers_complete() && !processor.chunked() && processor.content_length() >= 0)
        FUZZ_CHECK(static_cast<int64_t>(owner.body.size()) <= processor.content_length());
    return {processor.failed(), processor.finished(), ended, processor.status_code(), owner.body, owner.received,
            owner.completed};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet_verbose_log();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // A backslash followed by a different character ends this string, and what follows becomes the
    // cuts.
    std::string response = input.ConsumeRandomLengthString(size);
    std::string cuts = input.ConsumeRemainingBytesAsString();
    // The provider only points into cuts, so cuts must outlive it.
    FuzzedDataProvider pieces(reinterpret_cast<const uint8_t*>(cuts.data()), cuts.size());
    FUZZ_CHECK(run(response, nullptr) == run(response, &pieces));
    return 0;
}
