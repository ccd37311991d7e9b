/*
 * Draws a tab in layers, each over the last: background, label, outline, corners, then the
 * page-move button, which is drawn as a small bitmap of its own and copied in.
 */
#include "display/tab_drawing.h"

#include <algorithm>

#include "panels/button_drawing.h"

namespace {

const kest_rgb black(0, 0, 0);
const kest_rgb white(255, 255, 255);
const kest_rgb light_grey(192, 192, 192);
const kest_rgb mid_grey(128, 128, 128);

}  // namespace

void kest_draw_page_button(kest_bitmap& bitmap, const kest_button_theme& theme, bool up) {
    const int32_t w = bitmap.width(), h = bitmap.height();
    if (up) {
        bitmap.Clear(theme.lit_up_background);
        bitmap.DrawHighlightFrame(white);
        bitmap.DrawLine(3, 3, w - 4, h - 4, white);
    } else {
        bitmap.Clear(theme.toggle_down_background);
        bitmap.DrawHighlightFrame(light_grey);
        bitmap.DrawLine(3, h - 4, w - 4, 3, light_grey);
    }
}

void kest_draw_tab_button(kest_bitmap& bitmap, const kest_button_theme& theme, const kest_glyph_table& font,
                          const char* label, int32_t look) {
    const int32_t w = bitmap.width(), h = bitmap.height();
    kest_rgb background = look == KEST_TAB_SELECTED ? theme.lit_up_background : theme.toggle_down_background;
    kest_rgb text = look == KEST_TAB_SELECTED ? theme.lit_up_text
                    : look == KEST_TAB_UNSEEN ? kest_rgb(255, 0, 0)
                                              : light_grey;
    kest_rgb outline = look == KEST_TAB_SELECTED ? white : mid_grey;
    bitmap.Clear(background);

    // The label keeps clear of the page-move button.
    const int32_t page_x = kest_tab_page_button_x(w, h);
    // Drawn into its own bitmap, a long label is cut off at page_x. max() keeps that bitmap at
    // least a pixel wide when the tab is narrower than it is tall.
    kest_bitmap label_area(std::max(page_x, 1), h);
    label_area.Clear(background);
    draw_button_label(label_area, font, label ? label : "", 0, text);
    bitmap.DrawBitmapIgnoreAlpha(label_area, 0, 0);

    // The outline follows the label because the copied label area covers the left and top edges.
    // The single pixels then step the two upper corners.
    bitmap.DrawEdges(KEST_EDGE_TOP | KEST_EDGE_RIGHT | KEST_EDGE_LEFT, &outline, &outline);
    bitmap.SetPixel(2, 1, outline);
    bitmap.SetPixel(w - 3, 1, outline);
    bitmap.SetPixel(0, 0, black);
    bitmap.SetPixel(w - 1, 0, black);

    const int32_t size = h - 5;
    // A tab of 100 by 20 gets a 15 pixel square at x 81, y 3. A tab lower than 8 pixels, or with
    // no room left of the square, goes without.
    if (size >= 3 && page_x > 0) {
        kest_bitmap page(size, size);
        kest_draw_page_button(page, theme, false);
        bitmap.DrawBitmapIgnoreAlpha(page, page_x, 3);
    }
}
