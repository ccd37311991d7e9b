/*
 * Stores and releases the glyphs a font owns and reports their sizes, giving 0 where there is
 * none.
 */
#include "draw/glyph_table.h"

void kest_glyph_table::set_glyph(uint8_t code, std::unique_ptr<kest_bitmap> glyph) {
    // A glyph for a higher code is not stored and is freed on return.
    if (code < 128) glyphs_[code] = std::move(glyph);
}

void kest_glyph_table::clear_glyphs() {
    for (auto& g : glyphs_) g.reset();
}

int32_t kest_glyph_table::glyph_width(int32_t code) const {
    // The range test comes first, since code is used as an index.
    if (code < 32 || code > 126 || !glyphs_[code]) return 0;
    return glyphs_[code]->width();
}

int32_t kest_glyph_table::glyph_height(int32_t code) const {
    if (code < 32 || code > 126 || !glyphs_[code]) return 0;
    return glyphs_[code]->height();
}
