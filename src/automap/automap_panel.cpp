/*
 * Paints the title bar, its text and then the border from the state it is given, and keeps nothing
 * between calls.
 */
#include "automap/automap_panel.h"

#include <algorithm>

void kest_draw_automap_panel(kest_bitmap& panel, const kest_automap_panel_state& state, const kest_glyph_table* font) {
    const kest_rgb black(0, 0, 0), white(255, 255, 255);
    int32_t W = panel.width(), H = panel.height();
    panel.DrawFilledRectangle(1, 1, W - 2, 20, black);
    if (font) {
        int32_t combat_width = 0, combat_height = 0;
        panel.GetTextExtent(*font, "Combat!", &combat_width, &combat_height);
        int32_t y = (20 - combat_height) / 2 + 1;
        // The width of "Combat!" also places "  Map  ", so both start at the same x; the minimum
        // of 5 keeps them off the border in a narrow panel.
        int32_t centred_x = std::max(W / 2 - combat_width / 2, 5);
        if (!state.playing) {
            panel.DrawTextTransparent(*font, "  Map  ", centred_x, y, white);
        } else if (state.combat) {
            panel.DrawTextTransparent(*font, "Combat!", centred_x, y, kest_rgb(255, 128, 128));
        } else {
            panel.DrawTextTransparent(*font, state.title ? state.title : "", 4, y, white);
        }
    }
    const kest_rgb& border = state.flash == 1 ? white : state.flash == 2 ? black : state.frame;
    panel.DrawLine(0, 0, W - 1, 0, border);
    panel.DrawLine(0, H - 1, W - 1, H - 1, border);
    panel.DrawLine(0, 0, 0, H - 1, border);
    panel.DrawLine(W - 1, 0, W - 1, H - 1, border);
    panel.DrawLine(0, 21, W - 1, 21, border);
    for (int32_t x : {0, W - 1}) {
        // Done last, since the border lines have just coloured the corners; black corners make the
        // frame look slightly rounded.
        for (int32_t y : {0, H - 1}) panel.SetPixel(x, y, black);
    }
}
