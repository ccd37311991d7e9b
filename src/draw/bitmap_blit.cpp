// Copying one bitmap into another.
#include <algorithm>
#include <cstring>

#include "draw/bitmap.h"

namespace {

// The part of a source placed at (x, y) that lands inside the destination.
struct blit_area {
    int32_t src_x, src_y, dst_x, dst_y, width, height;
    bool empty() const { return width <= 0 || height <= 0; }
};

// Works in 64 bits so that x + src_w cannot overflow. A source 10 wide placed at x = -3 in a
// destination 16 wide gives left 0 and right 7, hence src_x 3, dst_x 0 and width 7.
blit_area clip_blit(int32_t src_w, int32_t src_h, int32_t dst_w, int32_t dst_h, int32_t x, int32_t y) {
    int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + src_w, dst_w);
    int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + src_h, dst_h);
    blit_area a;
    a.dst_x = static_cast<int32_t>(left);
    a.dst_y = static_cast<int32_t>(top);
    a.src_x = static_cast<int32_t>(left - x);
    a.src_y = static_cast<int32_t>(top - y);
    // A source wholly outside gives a negative difference, which becomes 0 so that empty() reports
    // it.
    a.width = static_cast<int32_t>(std::max<int64_t>(right - left, 0));
    a.height = static_cast<int32_t>(std::max<int64_t>(bottom - top, 0));
    return a;
}

}  // namespace

void kest_bitmap::DrawBitmapIgnoreAlpha(const kest_bitmap& source, int32_t x, int32_t y) {
    blit_area a = clip_blit(source.width_, source.height_, width_, height_, x, y);
    if (a.empty()) return;
    // Rows are contiguous, so each goes in one call; memmove allows the two ranges to overlap when
    // source is this same bitmap.
    for (int32_t row = 0; row < a.height; row++)
        memmove(pixel_at(a.dst_x, a.dst_y + row), source.pixel_at(a.src_x, a.src_y + row),
                static_cast<size_t>(a.width) * 4);
}

void kest_bitmap::DrawBitmapUseAlpha(const kest_bitmap& source, int32_t x, int32_t y) {
    blit_area a = clip_blit(source.width_, source.height_, width_, height_, x, y);
    if (a.empty()) return;
    for (int32_t row = 0; row < a.height; row++) {
        const uint8_t* s = source.pixel_at(a.src_x, a.src_y + row);
        uint8_t* d = pixel_at(a.dst_x, a.dst_y + row);
        for (int32_t col = 0; col < a.width; col++, s += 4, d += 4) {
            // The shift divides by 256, not 255, so even alpha 255 darkens slightly: 255 becomes
            // 65025 >> 8 = 254, and 200 at alpha 128 becomes 100.
            d[0] = static_cast<uint8_t>((s[0] * s[3]) >> 8);
            d[1] = static_cast<uint8_t>((s[1] * s[3]) >> 8);
            d[2] = static_cast<uint8_t>((s[2] * s[3]) >> 8);
        }
    }
}
