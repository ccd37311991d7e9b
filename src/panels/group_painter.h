// Draws the group display: every member's row with its bars and name, the
// separator before the dash-marked members and the frame. Plain drawing into
// a kest_bitmap of the panel's size; no window needed.
#pragma once

#include <cstdint>

#include "draw/bitmap.h"
#include "draw/glyph_table.h"
#include "panels/group_members.h"

struct kest_group_paint_settings {
    int32_t alignment = 1;    // 1 bars start at the left edge, 2 the panel sits at the right
    int32_t arrangement = 1;  // 1 vertical (bars stacked), 2 horizontal (side by side)
    bool inverted = false;    // bars show what is missing instead of what is left
    kest_rgb frame{128, 128, 128};  // the button theme's frame colour
    kest_group_row_heights rows;
};

// Bar colours (fill, top line).
constexpr kest_rgb kest_group_hp_fill{160, 0, 0}, kest_group_hp_line{255, 64, 128};
constexpr kest_rgb kest_group_mana_fill{0, 64, 160}, kest_group_mana_line{64, 128, 255};
constexpr kest_rgb kest_group_move_fill{192, 192, 0}, kest_group_move_line{255, 255, 128};

// Length of each bar in pixels for a row w pixels wide (at least 1).
int32_t kest_group_bar_length(int32_t w, int32_t arrangement);
// Filled length of a bar of length L: L x value / max(maximum, 1), clamped to 0..L (no overflow).
int32_t kest_group_bar_fill(int32_t length, int32_t value, int32_t maximum);

// The whole panel.
void kest_paint_group(kest_bitmap& bitmap, const kest_group_members& members, const kest_glyph_table& font,
                      const kest_group_paint_settings& settings);
