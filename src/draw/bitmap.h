// kest_bitmap: the off-screen picture every self-drawn window renders into.
//
// A block of width x height pixels, 4 bytes each, in memory order blue,
// green, red, alpha, rows stored top to bottom with no padding (stride is
// width * 4). Coordinates are pixels, (0, 0) top-left; rectangles and lines
// include both end points. Every operation clips to the bitmap: nothing here
// writes outside the block, whatever the arguments.
//
// Fills (Clear, DrawFilledRectangle, DrawFilledCircle, polygon spans) set
// alpha to 255; pixels, lines, gradients, copies and glyphs leave alpha as it is
// (DrawBitmapIgnoreAlpha copies the source alpha with the rest).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "draw/rgb.h"

class kest_glyph_table;

struct kest_point {
    int32_t x = 0;
    int32_t y = 0;
};

// DrawEdges flags.
enum kest_edge_flags : uint32_t {
    KEST_EDGE_TOP = 1,
    KEST_EDGE_RIGHT = 2,
    KEST_EDGE_BOTTOM = 4,
    KEST_EDGE_LEFT = 8,
};

class kest_bitmap {
public:
    static constexpr int32_t max_polygon_points = 1000;

    // 16 x 16, every pixel black with alpha 255.
    kest_bitmap();
    // width x height (negative sizes count as 0), black with alpha 255.
    kest_bitmap(int32_t width, int32_t height);
    kest_bitmap(const kest_bitmap&) = default;
    kest_bitmap& operator=(const kest_bitmap&) = default;

    void GetSize(int32_t* width, int32_t* height) const;
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t stride() const { return width_ * 4; }
    uint8_t* data() { return pixels_.data(); }
    const uint8_t* data() const { return pixels_.data(); }
    // The pixel's colour; black outside the bitmap.
    kest_rgb GetPixel(int32_t x, int32_t y) const;
    // The pixel's alpha; 0 outside the bitmap.
    int32_t GetAlpha(int32_t x, int32_t y) const;

    void Clear(const kest_rgb& color);
    void ClearAlpha();
    void SetPixel(int32_t x, int32_t y, const kest_rgb& color);
    void SetPixelRGB(int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue);

    // Lines (bitmap_lines.cpp).
    void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const kest_rgb& color);
    void DrawGradientLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const kest_rgb& a, const kest_rgb& b);
    // A null colour takes the other's value; both null give white and grey.
    void DrawEdges(uint32_t flags, const kest_rgb* a, const kest_rgb* b);
    // One-pixel frame with black corners (flashing buttons).
    void DrawHighlightFrame(const kest_rgb& color);

    // Filled areas (bitmap_fills.cpp).
    void DrawFilledRectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const kest_rgb& color);
    void DrawXGradientRectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const kest_rgb& a, const kest_rgb& b);
    void DrawYGradientRectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const kest_rgb& a, const kest_rgb& b);
    // A negative (or not-a-number) radius counts as 0; above 44000 nothing is drawn.
    void DrawFilledCircle(int32_t center_x, int32_t center_y, double radius, const kest_rgb& color);

    // Filled and outlined closed polygon of 3..999 points (bitmap_polygon.cpp).
    void DrawPolygon(int32_t count, const kest_point* points, int32_t offset_x, int32_t offset_y,
                     const kest_rgb& outline, const kest_rgb& fill);

    // Copies with the source's top-left corner at (x, y) (bitmap_blit.cpp).
    void DrawBitmapIgnoreAlpha(const kest_bitmap& source, int32_t x, int32_t y);
    // Writes source colour * source alpha / 256; the destination is not read.
    void DrawBitmapUseAlpha(const kest_bitmap& source, int32_t x, int32_t y);

    // Glyphs and text (bitmap_text.cpp). A glyph's green channel is its coverage.
    void DrawTextGlyph(const kest_bitmap& glyph, int32_t x, int32_t y, const kest_rgb& foreground,
                       const kest_rgb& background);
    void DrawTextGlyphTransparent(const kest_bitmap& glyph, int32_t x, int32_t y, const kest_rgb& color);
    void DrawText(const kest_glyph_table& font, const char* text, int32_t x, int32_t y,
                  const kest_rgb& foreground, const kest_rgb& background);
    void DrawTextTransparent(const kest_glyph_table& font, const char* text, int32_t x, int32_t y,
                             const kest_rgb& color);
    // Same as above for the first length bytes of text (which need no terminator).
    void DrawTextSpan(const kest_glyph_table& font, const char* text, int32_t length, int32_t x, int32_t y,
                      const kest_rgb& foreground, const kest_rgb& background);
    void DrawTextSpanTransparent(const kest_glyph_table& font, const char* text, int32_t length, int32_t x,
                                 int32_t y, const kest_rgb& color);
    // Sum of the advances of the characters that have glyphs; height of the last one found.
    void GetTextExtent(const kest_glyph_table& font, const char* text, int32_t* width, int32_t* height) const;

private:
    uint8_t* pixel_at(int32_t x, int32_t y) { return pixels_.data() + (static_cast<size_t>(y) * width_ + x) * 4; }
    const uint8_t* pixel_at(int32_t x, int32_t y) const {
        return pixels_.data() + (static_cast<size_t>(y) * width_ + x) * 4;
    }
    bool contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    // Opaque fill of the rectangle, corners already sorted; clipped here.
    void fill_span_rect(int32_t left, int32_t top, int32_t right, int32_t bottom, const kest_rgb& color);

    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint8_t> pixels_;
};

// Writes red, green and blue into a pixel in memory order; alpha untouched.
inline uint8_t kest_channel_byte(int32_t value) {
    return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}
inline void kest_put_rgb(uint8_t* pixel, int32_t red, int32_t green, int32_t blue) {
    pixel[0] = kest_channel_byte(blue);
    pixel[1] = kest_channel_byte(green);
    pixel[2] = kest_channel_byte(red);
}
