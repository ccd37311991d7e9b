// Glyph blending and text runs.
#include <algorithm>
#include <cstring>

#include "draw/bitmap.h"
#include "draw/glyph_table.h"

namespace {

// The visible part of a glyph: where to start reading in it, where to start writing in the bitmap,
// and the size common to both.
struct glyph_area {
    int32_t src_x, src_y, dst_x, dst_y, width, height;
};

// Returns false and leaves *a unwritten when nothing is visible, so callers must return at once. A
// glyph 8 wide at x = -3 in a wide bitmap yields src_x 3, dst_x 0 and width 5.
bool clip_glyph(const kest_bitmap& glyph, int32_t dst_w, int32_t dst_h, int32_t x, int32_t y, glyph_area* a) {
    int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + glyph.width(), dst_w);
    int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + glyph.height(), dst_h);
    if (right <= left || bottom <= top) return false;
    *a = {static_cast<int32_t>(left - x), static_cast<int32_t>(top - y), static_cast<int32_t>(left),
          static_cast<int32_t>(top), static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)};
    return true;
}

}  // namespace

void kest_bitmap::DrawTextGlyph(const kest_bitmap& glyph, int32_t x, int32_t y, const kest_rgb& foreground,
                                const kest_rgb& background) {
    glyph_area a;
    if (!clip_glyph(glyph, width_, height_, x, y, &a)) return;
    // Clamped before blending, since kest_put_rgb clamps only the result; an out-of-range input
    // would otherwise skew the mix.
    int32_t fr = kest_channel_byte(foreground.red), fg = kest_channel_byte(foreground.green),
            fb = kest_channel_byte(foreground.blue);
    int32_t br = kest_channel_byte(background.red), bg = kest_channel_byte(background.green),
            bb = kest_channel_byte(background.blue);
    for (int32_t row = 0; row < a.height; row++) {
        const uint8_t* s = glyph.data() + (static_cast<size_t>(a.src_y + row) * glyph.width() + a.src_x) * 4;
        uint8_t* d = pixel_at(a.dst_x, a.dst_y + row);
        for (int32_t col = 0; col < a.width; col++, s += 4, d += 4) {
            int32_t t = s[1];
            // Zero coverage writes the background exactly. The blend below would lose a level to
            // its division by 256: 200 would become 255 * 200 >> 8 = 199.
            if (t == 0) {
                kest_put_rgb(d, br, bg, bb);
            } else {
                kest_put_rgb(d, (t * fr + (255 - t) * br) >> 8, (t * fg + (255 - t) * bg) >> 8,
                             (t * fb + (255 - t) * bb) >> 8);
            }
        }
    }
}

void kest_bitmap::DrawTextGlyphTransparent(const kest_bitmap& glyph, int32_t x, int32_t y, const kest_rgb& color) {
    glyph_area a;
    if (!clip_glyph(glyph, width_, height_, x, y, &a)) return;
    int32_t cr = kest_channel_byte(color.red), cg = kest_channel_byte(color.green), cb = kest_channel_byte(color.blue);
    for (int32_t row = 0; row < a.height; row++) {
        const uint8_t* s = glyph.data() + (static_cast<size_t>(a.src_y + row) * glyph.width() + a.src_x) * 4;
        uint8_t* d = pixel_at(a.dst_x, a.dst_y + row);
        for (int32_t col = 0; col < a.width; col++, s += 4, d += 4) {
            int32_t t = s[1];
            // Skipping leaves uncovered pixels untouched; blending them would darken the picture a
            // little with each glyph drawn over it.
            if (t == 0) continue;
            // The old pixel is the background here. All three arguments are computed before
            // kest_put_rgb starts writing, so reading d in them sees the old values.
            kest_put_rgb(d, (t * cr + (255 - t) * d[2]) >> 8, (t * cg + (255 - t) * d[1]) >> 8,
                         (t * cb + (255 - t) * d[0]) >> 8);
        }
    }
}

void kest_bitmap::DrawTextSpan(const kest_glyph_table& font, const char* text, int32_t length, int32_t x, int32_t y,
                               const kest_rgb& foreground, const kest_rgb& background) {
    // Text that starts past the right or bottom edge has nothing to show. Negative positions go
    // on, because later glyphs may still reach the bitmap.
    if (!text || y > height_ || x > width_) return;
    int64_t pen = x;
    // The loop ends once the pen passes the right edge, which also keeps pen within 32 bits for
    // the cast below.
    for (int32_t i = 0; i < length && pen <= width_; i++) {
        // The cast matters where char is signed: a byte such as 0xE9 must arrive as 233, which has
        // no glyph.
        const kest_bitmap* glyph = font.glyph(static_cast<uint8_t>(text[i]));
        // A character without a glyph draws nothing and does not move the pen, matching what
        // GetTextExtent measures.
        if (!glyph) continue;
        DrawTextGlyph(*glyph, static_cast<int32_t>(pen), y, foreground, background);
        pen += glyph->width();
    }
}

void kest_bitmap::DrawTextSpanTransparent(const kest_glyph_table& font, const char* text, int32_t length, int32_t x,
                                          int32_t y, const kest_rgb& color) {
    if (!text || y > height_ || x > width_) return;
    int64_t pen = x;
    // The same pen walk as DrawTextSpan, so both variants place their glyphs identically; only the
    // blending differs.
    for (int32_t i = 0; i < length && pen <= width_; i++) {
        const kest_bitmap* glyph = font.glyph(static_cast<uint8_t>(text[i]));
        if (!glyph) continue;
        DrawTextGlyphTransparent(*glyph, static_cast<int32_t>(pen), y, color);
        pen += glyph->width();
    }
}

void kest_bitmap::DrawText(const kest_glyph_table& font, const char* text, int32_t x, int32_t y,
                           const kest_rgb& foreground, const kest_rgb& background) {
    // The null test must come before strlen, which needs a valid terminated string.
    if (text) DrawTextSpan(font, text, static_cast<int32_t>(strlen(text)), x, y, foreground, background);
}

void kest_bitmap::DrawTextTransparent(const kest_glyph_table& font, const char* text, int32_t x, int32_t y,
                                      const kest_rgb& color) {
    if (text) DrawTextSpanTransparent(font, text, static_cast<int32_t>(strlen(text)), x, y, color);
}

void kest_bitmap::GetTextExtent(const kest_glyph_table& font, const char* text, int32_t* width,
                                int32_t* height) const {
    int32_t w = 0, h = 0;
    // Null or empty text skips the loop and reports 0 by 0. Nothing is clipped here: glyphs 7 and
    // 6 wide measure 13 whatever the bitmap's size.
    for (const char* p = text; p && *p; p++) {
        const kest_bitmap* glyph = font.glyph(static_cast<uint8_t>(*p));
        if (!glyph) continue;
        w += glyph->width();
        h = glyph->height();
    }
    if (width) *width = w;
    if (height) *height = h;
}
