/*
 * Paints text buttons into plain bitmaps. build_button_images() takes colours from the theme and
 * runs the same steps for each state: clear to the background, bevel, optional hover frame, then
 * label. The label is cut to the button's width first, so later steps work on a short bounded
 * copy. Nothing is kept between calls.
 */
#include "panels/button_drawing.h"

#include <algorithm>
#include <cstring>

namespace {

kest_rgb darker(const kest_rgb& c) { return kest_rgb(c.red / 2, c.green / 2, c.blue / 2); }

// For example 0 gives 48 and 100 gives 198. From 138 upwards the result is 255, so the cap keeps
// bright colours in range.
int32_t lighter_channel(int32_t v) { return std::min((v * 3 + 96) / 2, 255); }
kest_rgb lighter(const kest_rgb& c) {
    return kest_rgb(lighter_channel(c.red), lighter_channel(c.green), lighter_channel(c.blue));
}

// Sizes the label buffer in draw_button_label() as well as the scan here; raising it grows both
// together.
constexpr int32_t max_label_characters = 254;

}  // namespace

void draw_bevel(kest_bitmap& bitmap, int32_t w, int32_t h, const kest_rgb& colour, int32_t mode) {
    if (mode != KEST_BEVEL_RAISED && mode != KEST_BEVEL_SUNKEN) return;
    kest_rgb light = lighter(colour);
    kest_rgb dark = darker(colour);
    const kest_rgb& top_left = mode == KEST_BEVEL_RAISED ? light : dark;
    const kest_rgb& bottom_right = mode == KEST_BEVEL_RAISED ? dark : light;
    // Starts and ends are staggered so the two colours don't overlap at the corners. At 20 x 20
    // the top-left lines use columns and rows 0 and 1, the bottom-right ones 19 and 18, with the
    // inner pair starting at 2.
    bitmap.DrawLine(0, 1, 0, h - 1, top_left);
    bitmap.DrawLine(1, 1, 1, h - 2, top_left);
    bitmap.DrawLine(1, 0, w - 1, 0, top_left);
    bitmap.DrawLine(1, 1, w - 2, 1, top_left);
    bitmap.DrawLine(w - 1, 1, w - 1, h - 1, bottom_right);
    bitmap.DrawLine(w - 2, 2, w - 2, h - 2, bottom_right);
    bitmap.DrawLine(1, h - 1, w - 1, h - 1, bottom_right);
    bitmap.DrawLine(2, h - 2, w - 2, h - 2, bottom_right);
}

void fill_with_bevel(kest_bitmap& bitmap, const kest_rgb& colour, int32_t mode) {
    bitmap.Clear(colour);
    draw_bevel(bitmap, bitmap.width(), bitmap.height(), colour, mode);
}

int32_t fit_label_length(const kest_glyph_table& font, const char* text, int32_t max_width) {
    if (!text || !*text) return 0;
    int32_t limit = static_cast<int32_t>(strnlen(text, max_label_characters));
    int32_t width = 0;
    int32_t length = 0;
    while (length < limit) {
        const kest_bitmap* glyph = font.glyph(static_cast<uint8_t>(text[length]));
        // A character without a glyph adds no width but still counts towards the length. With
        // glyphs 7 wide and max_width 18 the widths run 7, 14, 21, so the result is 2.
        int32_t next_width = width + (glyph ? glyph->width() : 0);
        if (next_width > max_width) break;
        width = next_width;
        ++length;
    }
    // The text isn't empty here, so a minimum of 1 never reaches past its end, even when the first
    // glyph is too wide.
    return std::max(length, 1);
}

void draw_button_label(kest_bitmap& bitmap, const kest_glyph_table& font, const char* label, int32_t align,
                       const kest_rgb& colour) {
    // A null or empty label gives 0 and nothing is drawn.
    int32_t length = fit_label_length(font, label, bitmap.width() - 2);
    if (length == 0) return;
    char shown[max_label_characters + 1];
    memcpy(shown, label, static_cast<size_t>(length));
    shown[length] = 0;
    int32_t text_width = 0, text_height = 0;
    bitmap.GetTextExtent(font, shown, &text_width, &text_height);
    // A 13-pixel text on a 20-pixel button starts at 10 - 6 = 4. Text taller than the button
    // starts at 0 rather than above it.
    int32_t y = std::max(bitmap.height() / 2 - text_height / 2, 0);
    int32_t x = align < 0 ? 2 : std::max(bitmap.width() / 2 - text_width / 2, 0);
    bitmap.DrawTextTransparent(font, shown, x, y, colour);
}

kest_button_images build_button_images(const kest_button_theme& theme, const kest_glyph_table& font,
                                       const kest_button_look& look) {
    const char* label = look.label ? look.label : "";
    auto make = [&](const kest_rgb& background, int32_t bevel, const kest_rgb* frame, const kest_rgb& text) {
        // Sizes below 1 are raised to 1, so every state gets a real bitmap.
        kest_bitmap image(std::max(look.width, 1), std::max(look.height, 1));
        fill_with_bevel(image, background, bevel);
        if (frame) image.DrawHighlightFrame(*frame);
        draw_button_label(image, font, label, look.align, text);
        return image;
    };
    kest_button_images images;
    // toggle changes only the two down images and lit only the two up images; the disabled image
    // depends on neither.
    if (look.toggle) {
        images.down = make(theme.toggle_down_background, KEST_BEVEL_SUNKEN, nullptr, theme.toggle_down_text);
        images.down_hover = make(theme.toggle_down_hover_background, KEST_BEVEL_SUNKEN,
                                 &theme.toggle_down_hover_frame, theme.toggle_down_hover_text);
    } else {
        images.down = make(theme.push_down_background, KEST_BEVEL_SUNKEN, nullptr, theme.push_down_text);
        images.down_hover = make(theme.push_down_background, KEST_BEVEL_SUNKEN, &theme.push_down_hover_frame,
                                 theme.push_down_text);
    }
    if (look.lit) {
        images.up = make(theme.lit_up_background, KEST_BEVEL_RAISED, nullptr, theme.lit_up_text);
        images.up_hover =
            make(theme.lit_hover_background, KEST_BEVEL_RAISED, &theme.lit_hover_frame, theme.lit_hover_text);
    } else {
        images.up = make(theme.unlit_up_background, KEST_BEVEL_RAISED, nullptr, theme.unlit_up_text);
        images.up_hover = make(theme.unlit_hover_background, KEST_BEVEL_RAISED, &theme.unlit_hover_frame,
                               theme.unlit_hover_text);
    }
    images.disabled = make(theme.disabled_background, KEST_BEVEL_RAISED, nullptr, theme.disabled_text);
    return images;
}
