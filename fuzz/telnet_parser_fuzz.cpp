// The game text parser (in-band tags, telnet echo negotiation, bells) on any
// bytes. The same bytes give the same events whether they come as one
// message or split at any points, and every event keeps to its limits. A
// bell may overtake the text run it arrived in (it only sounds; the text is
// shown at the end of the batch either way), so bells do not split runs.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "session/telnet_protocol_parser.h"

namespace {

// Events as text, adjacent text runs joined (run boundaries follow the calls).
class recording_client : public kest_telnet_parser_client {
public:
    void parser_batch_begin() override {
        FUZZ_CHECK(!in_batch_);
        in_batch_ = true;
    }
    void parser_text(const char* text, int32_t length) override {
        FUZZ_CHECK(in_batch_);
        FUZZ_CHECK(length >= 1 && length <= telnet_protocol_parser::max_run);
        for (int32_t i = 0; i < length; ++i) {
            uint8_t c = static_cast<uint8_t>(text[i]);
            FUZZ_CHECK(c != 0 && c != 7 && c != 255);
        }
        text_.append(text, static_cast<size_t>(length));
    }
    void parser_tag(const char* name, const char* data, int32_t length) override {
        FUZZ_CHECK(in_batch_);
        FUZZ_CHECK(strlen(name) <= static_cast<size_t>(telnet_protocol_parser::max_name));
        FUZZ_CHECK(length >= 0 && length <= telnet_protocol_parser::max_tag_data && data[length] == 0);
        FUZZ_CHECK(memchr(data, ';', static_cast<size_t>(length)) == nullptr);
        FUZZ_CHECK(memchr(data, '\r', static_cast<size_t>(length)) == nullptr);
        event(std::string("tag ") + name + "=" + std::string(data, static_cast<size_t>(length)));
    }
    void parser_echo(bool visible) override { event(visible ? "echo on" : "echo off"); }
    void parser_bell() override {
        FUZZ_CHECK(in_batch_);
        events_.push_back("bell");
    }
    void parser_batch_end() override {
        FUZZ_CHECK(in_batch_);
        in_batch_ = false;
    }

    std::vector<std::string> finish() {
        FUZZ_CHECK(!in_batch_);
        event("");
        return events_;
    }

private:
    void event(std::string text) {
        FUZZ_CHECK(in_batch_ || text.empty());
        if (!text_.empty()) events_.push_back("text " + text_);
        text_.clear();
        if (!text.empty()) events_.push_back(std::move(text));
    }

    bool in_batch_ = false;
    std::string text_;
    std::vector<std::string> events_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet_verbose_log();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<size_t> cuts(input.ConsumeIntegralInRange<size_t>(0, 12));
    for (size_t& cut : cuts) cut = input.ConsumeIntegral<uint16_t>();
    std::vector<uint8_t> message = input.ConsumeRemainingBytes<uint8_t>();
    for (size_t& cut : cuts) cut = message.empty() ? 0 : cut % (message.size() + 1);
    cuts.push_back(0);
    cuts.push_back(message.size());
    std::sort(cuts.begin(), cuts.end());

    recording_client whole_client;
    telnet_protocol_parser whole(whole_client);
    whole.process_tagged_rx_text(message.data(), static_cast<int32_t>(message.size()));

    recording_client split_client;
    telnet_protocol_parser split(split_client);
    for (size_t i = 0; i + 1 < cuts.size(); ++i)
        split.process_tagged_rx_text(message.data() + cuts[i], static_cast<int32_t>(cuts[i + 1] - cuts[i]));

    FUZZ_CHECK(whole_client.finish() == split_client.finish());
    return 0;
}
