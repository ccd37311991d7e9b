// The web-address finder on any line and any click position. The text has
// no terminator (its own heap block, so reading past it is caught). A found
// address lies inside the text around the click, holds only address
// characters and a dot, passes looks_like_url, and without a scheme holds no
// "@" (mail addresses are not opened).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <memory>
#include <string>

#include "display/url_finder.h"
#include "fuzz_support.h"

namespace {

bool address_char(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 33 && u <= 126 && !strchr("!\"'*<>`", c);
}

bool has_scheme(const std::string& address) {
    for (const char* scheme : {"http://", "https://", "ftp://"})
        if (address.rfind(scheme, 0) == 0) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    bool any_offset = input.ConsumeBool();
    int32_t offset = input.ConsumeIntegral<int32_t>();
    std::string line = input.ConsumeRemainingBytesAsString();
    int32_t length = static_cast<int32_t>(line.size());
    // Mostly a click on the line (or just beside it), sometimes any number.
    if (!any_offset) offset = static_cast<int32_t>(static_cast<uint32_t>(offset) % static_cast<uint32_t>(length + 2)) - 1;
    std::unique_ptr<char[]> text(new char[line.size()]);
    memcpy(text.get(), line.data(), line.size());

    looks_like_url(text.get(), length);  // any bytes, no terminator
    int32_t start = -7, end = -7;
    if (!find_url_at(text.get(), length, offset, &start, &end)) {
        FUZZ_CHECK(start == -7 && end == -7);
        return 0;
    }
    FUZZ_CHECK(0 <= start && start <= offset && offset <= end && end < length);
    std::string address(text.get() + start, static_cast<size_t>(end - start + 1));
    for (char c : address) FUZZ_CHECK(address_char(c));
    FUZZ_CHECK(address.find('.') != std::string::npos);
    FUZZ_CHECK(looks_like_url(address.data(), static_cast<int32_t>(address.size())));
    FUZZ_CHECK(has_scheme(address) || address.find('@') == std::string::npos);
    return 0;
}
