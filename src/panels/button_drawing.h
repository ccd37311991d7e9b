// Drawing shared by every self-drawn button: the bevel, the label cut to the
// button's width, and the five state images of a text button built from a
// button theme. Plain drawing into kest_bitmap; no window needed.
#pragma once

#include <cstdint>

#include "draw/bitmap.h"
#include "draw/glyph_table.h"
#include "panels/themes.h"

enum kest_bevel_mode : int32_t {
    KEST_BEVEL_NONE = 0,
    KEST_BEVEL_RAISED = 1,  // light left and top, dark right and bottom
    KEST_BEVEL_SUNKEN = 2,  // the other way round
};

// Two-pixel bevel around a width x height area from (0, 0). With c the colour,
// dark is c / 2 and light min((3c + 96) / 2, 255) per channel.
void draw_bevel(kest_bitmap& bitmap, int32_t width, int32_t height, const kest_rgb& colour, int32_t mode);
// Clears the whole bitmap to the colour, then the bevel over its size.
void fill_with_bevel(kest_bitmap& bitmap, const kest_rgb& colour, int32_t mode);

// Longest prefix length of text (at most 254 characters) whose width in the
// font is not greater than max_width, but never below 1 (0 for empty text).
int32_t fit_label_length(const kest_glyph_table& font, const char* text, int32_t max_width);
// The fitted label (to width - 2), vertically centred; centred horizontally,
// or at x = 2 when align is negative.
void draw_button_label(kest_bitmap& bitmap, const kest_glyph_table& font, const char* label, int32_t align,
                       const kest_rgb& colour);

// The state images an image button shows.
struct kest_button_images {
    kest_bitmap up;
    kest_bitmap up_hover;
    kest_bitmap down;
    kest_bitmap down_hover;
    kest_bitmap disabled;
};

struct kest_button_look {
    int32_t width = 20;
    int32_t height = 20;
    const char* label = "";
    bool lit = true;
    bool toggle = false;  // toggle buttons use the toggle-down slots
    int32_t align = 0;    // negative: left-aligned
};

kest_button_images build_button_images(const kest_button_theme& theme, const kest_glyph_table& font,
                                       const kest_button_look& look);
