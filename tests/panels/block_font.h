// A font for painting tests: every printable character is a solid block of
// full ink, 6 pixels wide and 10 high (the space has no ink), so text shows
// as countable white cells without a display or a system font.
#pragma once

#include <memory>

#include "draw/glyph_table.h"

constexpr int32_t block_font_width = 6;
constexpr int32_t block_font_height = 10;

inline const kest_glyph_table& block_font() {
    static kest_glyph_table font = [] {
        kest_glyph_table table;
        for (int code = 32; code < 127; ++code) {
            auto glyph = std::make_unique<kest_bitmap>(block_font_width, block_font_height);
            glyph->Clear(code == ' ' ? kest_rgb(0, 0, 0) : kest_rgb(255, 255, 255));
            table.set_glyph(static_cast<uint8_t>(code), std::move(glyph));
        }
        return table;
    }();
    return font;
}

inline int32_t text_pixels(const char* text) { return static_cast<int32_t>(strlen(text)) * block_font_width; }
