// The XML reader driven by a random sequence of its calls over any bytes,
// with destination buffers of any size. What it hands out always fits the
// buffer, is terminated and holds only printable ASCII; and the declaration
// check takes any first line.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/xml_reader.h"
#include "fuzz_support.h"

namespace {

// Bytes come from the front of the input; the calls are chosen from its back.
class provider_reader : public kest_xml_reader {
public:
    explicit provider_reader(FuzzedDataProvider& input) : input_(input) {}
    int read_char() override {
        std::vector<uint8_t> byte = input_.ConsumeBytes<uint8_t>(1);
        return byte.empty() ? -1 : byte[0];
    }

private:
    FuzzedDataProvider& input_;
};

void check_text(const std::vector<char>& buffer) {
    size_t length = strnlen(buffer.data(), buffer.size());
    FUZZ_CHECK(length < buffer.size());
    for (size_t i = 0; i < length; ++i) FUZZ_CHECK(buffer[i] >= 32 && buffer[i] <= 126);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet_verbose_log();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    std::string first_line = input.ConsumeRandomLengthString(200);
    kest_xml_reader::check_xml_header_string(first_line.c_str());

    provider_reader reader(input);
    while (!reader.end_of_input() && input.remaining_bytes() > 0) {
        std::vector<char> buffer(input.ConsumeIntegralInRange<size_t>(1, 1200), 'x');
        int buffer_size = static_cast<int>(buffer.size());
        switch (input.ConsumeIntegralInRange<int>(0, 4)) {
        case 0:
            if (reader.read_tag(buffer.data(), buffer_size)) {
                check_text(buffer);
                FUZZ_CHECK(reader.depth() > 0);
            }
            break;
        case 1:
            if (reader.read_data(buffer.data(), buffer_size)) check_text(buffer);
            break;
        case 2: {
            int32_t value = 7;
            reader.read_data(&value);
            break;
        }
        case 3:
            if (reader.read_block(buffer.data(), buffer_size, input.ConsumeBool())) check_text(buffer);
            break;
        case 4:
            reader.skip_data();
            break;
        }
    }
    return 0;
}
