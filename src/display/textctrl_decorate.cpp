// Painting the decorated parts of the text: backgrounds behind highlights
// and bold letters. Text without decoration never reaches here.
#include <algorithm>

#include "display/textctrl_model.h"

namespace {
kest_rgb unpacked(int32_t color) { return kest_rgb(color >> 16 & 0xff, color >> 8 & 0xff, color & 0xff); }
}  // namespace

// Fills each decorated background under this display line's part of it, below
// find highlights and the selection, which are drawn over it.
void kest_textctrl_model::paint_decoration_backgrounds(kest_bitmap& bitmap, int32_t line, int32_t x, int32_t y) {
    if (decorations_.empty()) return;
    uint64_t begin = lines_[line].begin, end = line_end(line);
    for (auto d = decorations_.first_ending_after(begin); d != decorations_.end() && d->begin < end; ++d) {
        if (d->background == kest_text_decoration::no_background) continue;
        uint64_t from = std::max(d->begin, begin), to = std::min(d->end, end);
        int64_t left = x + width_of(begin, from);
        if (left > bitmap.width()) break;
        int64_t right = left + width_of(from, to) - 1;
        if (right < left) continue;
        bitmap.DrawFilledRectangle(static_cast<int32_t>(left), y, static_cast<int32_t>(std::min<int64_t>(right, bitmap.width())),
                                   y + line_height_ - 1, unpacked(d->background));
    }
}

// Letters at the regular font's advances, so that bold text wraps and selects
// exactly as the same text would unbolded.
void kest_textctrl_model::draw_bold_text(kest_bitmap& bitmap, const char* text, int32_t length, int32_t x, int32_t y,
                                         const kest_rgb& color) {
    const kest_glyph_table* bold = bold_font();
    int64_t pen = x;
    for (int32_t i = 0; i < length && pen <= bitmap.width(); i++) {
        uint8_t c = static_cast<uint8_t>(text[i]);
        if (const kest_bitmap* glyph = (bold ? bold : font_)->glyph(c)) {
            bitmap.DrawTextGlyphTransparent(*glyph, static_cast<int32_t>(pen), y, color);
            if (!bold) bitmap.DrawTextGlyphTransparent(*glyph, static_cast<int32_t>(pen + 1), y, color);
        }
        pen += char_widths_[c];
    }
}
