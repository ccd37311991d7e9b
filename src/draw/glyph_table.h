// The glyph side of a font, as the text drawing operations use it: 128
// glyph bitmaps indexed by character code, any entry possibly empty. A glyph
// holds its character drawn white on black, so its green channel is the ink
// coverage (0 background .. 255 full ink); its width is the character's
// advance and its height the line height. Bytes 128..255 have no glyph.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "draw/bitmap.h"

class kest_glyph_table {
public:
    // The glyph for a byte, or null when it has none.
    const kest_bitmap* glyph(uint8_t code) const { return code < 128 ? glyphs_[code].get() : nullptr; }
    void set_glyph(uint8_t code, std::unique_ptr<kest_bitmap> glyph);
    void clear_glyphs();
    // Size of the glyph of a printable code 32..126; 0 for every other code.
    int32_t glyph_width(int32_t code) const;
    int32_t glyph_height(int32_t code) const;

    // Set while lines are drawn one pixel closer together (text controls read it).
    bool tight_lines = false;

private:
    std::array<std::unique_ptr<kest_bitmap>, 128> glyphs_;
};
