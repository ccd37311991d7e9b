/*
 * Holds the pixel storage, the single-pixel accessors and the solid fill that the larger shapes
 * are built on. Accessors test contains() before computing an address, because pixel_at does no
 * checking of its own. Clear passes the whole bitmap to fill_span_rect, which clips first and then
 * writes opaque pixels.
 */
#include "draw/bitmap.h"

#include <algorithm>
#include <cstring>

kest_bitmap::kest_bitmap() : kest_bitmap(16, 16) {}

// The sizes are set before pixels_ because the members are declared in that order; the buffer is
// computed from the clamped values.
kest_bitmap::kest_bitmap(int32_t width, int32_t height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * height_ * 4, 0) {
    ClearAlpha();
}

void kest_bitmap::GetSize(int32_t* width, int32_t* height) const {
    if (width) *width = width_;
    if (height) *height = height_;
}

kest_rgb kest_bitmap::GetPixel(int32_t x, int32_t y) const {
    if (!contains(x, y)) return {};
    const uint8_t* p = pixel_at(x, y);
    return {p[2], p[1], p[0]};
}

int32_t kest_bitmap::GetAlpha(int32_t x, int32_t y) const {
    return contains(x, y) ? pixel_at(x, y)[3] : 0;
}

void kest_bitmap::Clear(const kest_rgb& color) {
    fill_span_rect(0, 0, width_ - 1, height_ - 1, color);
}

void kest_bitmap::ClearAlpha() {
    for (size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 255;
}

void kest_bitmap::SetPixel(int32_t x, int32_t y, const kest_rgb& color) {
    if (contains(x, y)) kest_put_rgb(pixel_at(x, y), color.red, color.green, color.blue);
}

void kest_bitmap::SetPixelRGB(int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue) {
    if (contains(x, y)) kest_put_rgb(pixel_at(x, y), red, green, blue);
}

void kest_bitmap::fill_span_rect(int32_t left, int32_t top, int32_t right, int32_t bottom, const kest_rgb& color) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_ - 1);
    bottom = std::min(bottom, height_ - 1);
    // An empty bitmap gives right or bottom -1 and stops here, before an address is taken.
    if (left > right || top > bottom) return;

    uint8_t pattern[4] = {kest_channel_byte(color.blue), kest_channel_byte(color.green),
                          kest_channel_byte(color.red), 255};
    // Only the top row is built pixel by pixel; each lower row is a copy of it.
    uint8_t* first_row = pixel_at(left, top);
    for (int32_t x = 0; x <= right - left; x++) memcpy(first_row + x * 4, pattern, 4);
    size_t row_bytes = static_cast<size_t>(right - left + 1) * 4;
    for (int32_t y = top + 1; y <= bottom; y++) memcpy(pixel_at(left, y), first_row, row_bytes);
}
