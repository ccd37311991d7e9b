// Colour-flash events as the server sends them ("start end duration
// [colour duration]..."), several at a time, with ticks between them. Every
// colour shown is a real one (each channel 0..255), a list that accepted a
// flash is not empty, and an empty list shows the base colour.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "display/colorflash.h"
#include "fuzz_support.h"

namespace {

bool real_color(const kest_rgb& c) {
    return c.red >= 0 && c.red <= 255 && c.green >= 0 && c.green <= 255 && c.blue >= 0 && c.blue <= 255;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet_verbose_log();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    kest_textctrl_colorflash_list flashes;
    kest_rgb base(input.ConsumeIntegralInRange<int32_t>(0, 255), input.ConsumeIntegralInRange<int32_t>(0, 255),
                  input.ConsumeIntegralInRange<int32_t>(0, 255));
    while (input.remaining_bytes() > 0) {
        std::string args = input.ConsumeRandomLengthString(256);
        if (flashes.parse(args.c_str())) FUZZ_CHECK(!flashes.empty());
        // A few hundred ticks at most per event, so long flashes do not stall the run.
        int32_t ticks = input.ConsumeIntegralInRange<int32_t>(0, 300);
        for (int32_t t = 0; t < ticks; ++t) {
            bool was_empty = flashes.empty();
            kest_rgb color = flashes.next_color(base);
            FUZZ_CHECK(real_color(color));
            if (was_empty) FUZZ_CHECK(color == base && flashes.empty());
        }
    }
    // Short flashes end: keep ticking while something runs, within a bound.
    for (int32_t t = 0; t < 2000 && !flashes.empty(); ++t) FUZZ_CHECK(real_color(flashes.next_color(base)));
    return 0;
}
