// The colour argument of every drawing operation.
#pragma once

#include <cstdint>

struct kest_rgb {
    int32_t red = 0;    // 0..255; values outside are clamped when a pixel is written
    int32_t green = 0;
    int32_t blue = 0;

    constexpr kest_rgb() = default;
    constexpr kest_rgb(int32_t r, int32_t g, int32_t b) : red(r), green(g), blue(b) {}
    constexpr bool operator==(const kest_rgb&) const = default;
};
