// The picture of the automap display around the renderer: a black title bar
// (rows 1..20) with the area name, "Combat!" or "  Map  ", a border and a
// separator line at y = 21. No window here.
#pragma once

#include <cstdint>

#include "draw/bitmap.h"
#include "draw/glyph_table.h"

struct kest_automap_panel_state {
    const char* title = "";  // the area name
    bool combat = false;
    bool playing = false;
    int32_t flash = 0;  // 0 normal border, 1 white, 2 black
    kest_rgb frame = kest_rgb(0x30, 0x30, 0xC0);  // the button theme's frame colour
};

// Draws title bar and border into the display's bitmap; the renderer covers the rest.
void kest_draw_automap_panel(kest_bitmap& panel, const kest_automap_panel_state& state, const kest_glyph_table* font);
