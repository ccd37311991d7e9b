// Solid and gradient rectangles, and discs.
#include <algorithm>
#include <cmath>

#include "draw/bitmap.h"

void kest_bitmap::DrawFilledRectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const kest_rgb& color) {
    // fill_span_rect treats left > right or top > bottom as empty, so the corners are sorted here
    // and callers may give them in either order.
    fill_span_rect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), color);
}

namespace {

// The colour of gradient step i (0-based) of n, in 8.8 fixed point: A grows by
// (B - A) * 256 / n before each step, so step i shows A + (B - A) * (i + 1) / n.
struct gradient {
    int64_t red, green, blue;
    int64_t red_step, green_step, blue_step;

    // n must not be 0; both callers pass the pixel extent plus one, so at least 2. For 0 to 255
    // over three pixels n is 4 and the step 65280 / 4 = 16320, which shows 63, 127 and 191:
    // neither end colour appears exactly.
    gradient(const kest_rgb& a, const kest_rgb& b, int64_t n)
        : red(a.red * 256LL), green(a.green * 256LL), blue(a.blue * 256LL),
          red_step((b.red - static_cast<int64_t>(a.red)) * 256 / n),
          green_step((b.green - static_cast<int64_t>(a.green)) * 256 / n),
          blue_step((b.blue - static_cast<int64_t>(a.blue)) * 256 / n) {}

    void at_step(int64_t i, uint8_t* pixel) const {
        kest_put_rgb(pixel, static_cast<int32_t>((red + red_step * (i + 1)) >> 8),
                     static_cast<int32_t>((green + green_step * (i + 1)) >> 8),
                     static_cast<int32_t>((blue + blue_step * (i + 1)) >> 8));
    }
};

}  // namespace

void kest_bitmap::DrawXGradientRectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const kest_rgb& a,
                                         const kest_rgb& b) {
    // After sorting, colour a belongs to the left edge even when x0 is greater than x1.
    int32_t left = std::min(x0, x1), right = std::max(x0, x1);
    int32_t top = std::min(y0, y1), bottom = std::max(y0, y1);
    if (right < 0 || bottom < 0 || left >= width_ || top >= height_) return;
    // The steps come from the unclipped rectangle, so a clipped one shows its part of the full gradient.
    gradient g(a, b, static_cast<int64_t>(right) - left + 2);
    int32_t first_x = std::max(left, 0), last_x = std::min(right, width_ - 1);
    int32_t first_y = std::max(top, 0), last_y = std::min(bottom, height_ - 1);
    for (int32_t y = first_y; y <= last_y; y++)
        for (int32_t x = first_x; x <= last_x; x++) g.at_step(static_cast<int64_t>(x) - left, pixel_at(x, y));
}

void kest_bitmap::DrawYGradientRectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const kest_rgb& a,
                                         const kest_rgb& b) {
    int32_t left = std::min(x0, x1), right = std::max(x0, x1);
    int32_t top = std::min(y0, y1), bottom = std::max(y0, y1);
    if (right < 0 || bottom < 0 || left >= width_ || top >= height_) return;
    // Here the step depends on the row alone, counted from the unclipped top, so each row has a
    // single colour.
    gradient g(a, b, static_cast<int64_t>(bottom) - top + 2);
    int32_t first_x = std::max(left, 0), last_x = std::min(right, width_ - 1);
    int32_t first_y = std::max(top, 0), last_y = std::min(bottom, height_ - 1);
    for (int32_t y = first_y; y <= last_y; y++)
        for (int32_t x = first_x; x <= last_x; x++) g.at_step(static_cast<int64_t>(y) - top, pixel_at(x, y));
}

void kest_bitmap::DrawFilledCircle(int32_t center_x, int32_t center_y, double radius, const kest_rgb& color) {
    // Written as a negated test because every comparison with a NaN is false; radius < 0 would let
    // it through.
    if (!(radius >= 0)) radius = 0;  // negative or not a number
    if (radius > 44000) return;
    // One row beyond the whole radius is tried on each side, since the half added below can widen
    // the disc; rows that turn out to be outside are skipped by the left_over test.
    int64_t reach = static_cast<int64_t>(std::floor(radius)) + 1;
    // The squared limit is radius * (radius + 0.5), which rounds the disc out a little. Radius 3
    // gives 10: the centre row reaches 3 pixels each way, the row at distance 3 has 1 left over
    // and reaches 1, and distance 4 gives -6 and is skipped. Radius 0 leaves just the centre
    // pixel.
    int64_t square = static_cast<int64_t>(std::floor((radius + 0.5) * radius));
    int64_t first_y = std::max<int64_t>(static_cast<int64_t>(center_y) - reach, 0);
    int64_t last_y = std::min<int64_t>(static_cast<int64_t>(center_y) + reach, height_ - 1);
    for (int64_t y = first_y; y <= last_y; y++) {
        int64_t d = y - center_y;
        int64_t left_over = square - d * d;
        if (left_over < 0) continue;
        int64_t half = static_cast<int64_t>(std::sqrt(static_cast<double>(left_over)));
        // Brings the ends back into 32-bit range before the casts; clipping to the bitmap is left
        // to fill_span_rect.
        int64_t from = std::max<int64_t>(center_x - half, INT32_MIN);
        int64_t to = std::min<int64_t>(center_x + half, INT32_MAX);
        fill_span_rect(static_cast<int32_t>(from), static_cast<int32_t>(y), static_cast<int32_t>(to),
                       static_cast<int32_t>(y), color);
    }
}
