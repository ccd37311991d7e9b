// The looks of a tabbed container's buttons, drawn from a button theme into
// a kest_bitmap of the button's size. No window needed.
#pragma once

#include <cstdint>

#include "draw/bitmap.h"
#include "draw/glyph_table.h"
#include "panels/themes.h"

enum kest_tab_look : int32_t {
    KEST_TAB_SELECTED = 0,  // lit background, lit text, white outline
    KEST_TAB_UNSEEN = 1,    // red label: text arrived while another tab was selected
    KEST_TAB_NORMAL = 2,    // grey label
};

// 0 when selected, else 1 with unseen text, else 2.
inline int32_t kest_tab_look_for(bool selected, bool unseen) {
    return selected ? KEST_TAB_SELECTED : unseen ? KEST_TAB_UNSEEN : KEST_TAB_NORMAL;
}

// The paging button and the page-move buttons inside the tabs: up (a white
// falling line) or down (a grey rising line).
void kest_draw_page_button(kest_bitmap& bitmap, const kest_button_theme& theme, bool up);

// The whole tab button: background, centred label, the open-bottomed outline
// and its page-move button at (width - height + 1, 3), (height - 5) square.
void kest_draw_tab_button(kest_bitmap& bitmap, const kest_button_theme& theme, const kest_glyph_table& font,
                          const char* label, int32_t look);

// Left edge of the page-move button inside a tab of that size.
inline int32_t kest_tab_page_button_x(int32_t width, int32_t height) { return width - height + 1; }
