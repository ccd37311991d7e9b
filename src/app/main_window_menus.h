// The main window's menu bar as a table: one small entry per item (menu,
// kind, label, handler, the setting a check mark or radio item mirrors, and
// the component it needs). An item whose component is not built is shown
// disabled.
#pragma once

#include <cstdint>

#include "config/zconfig_view.h"

class kest_mw;
class wxMenuBar;

// What an item drives; items whose component does not exist yet stay disabled.
enum class kest_mw_needs {
    nothing,
    connection,         // the game session
    input_window,       // the command line and its commands
    group_display,
    status_bar,
    vital_bars,
    channel_window,
    popup_buttons,
    fkey_buttons,
    direction_buttons,
    hint_buttons,
    button_themes,      // themed image buttons
    theme_painter,      // the themed background painter
    font_faces,         // changing a font's face
    automap,
    audio,
    speech,             // screen reader mode's speech; its items are left out of the menus without it
    never,              // always disabled (the Popups placeholder)
};

enum class kest_menu_kind { command, check, radio, separator, submenu, submenu_end };

struct kest_mw_menu_item {
    int32_t menu;  // index into kest_mw_menu_titles
    kest_menu_kind kind;
    const char* label;
    // Called with the item's value; null for separators and submenu markers.
    void (*handler)(kest_mw& mw, int32_t value);
    kest_mw_needs needs = kest_mw_needs::nothing;
    // A check item's setting, when it mirrors one.
    bool has_check = false;
    zconfig_check_item check{};
    // A radio item's group and the value it selects.
    bool has_radio = false;
    zconfig_radio_group radio{};
    int32_t value = 0;
};

constexpr int32_t kest_mw_menu_count = 7;
extern const char* const kest_mw_menu_titles[kest_mw_menu_count];
extern const kest_mw_menu_item kest_mw_menu_items[];
extern const int32_t kest_mw_menu_item_count;

// Item i has the toolkit id kest_mw_first_menu_id + i.
constexpr int kest_mw_first_menu_id = 6000;

// The bar with every menu and item; disabled where the component is missing.
wxMenuBar* kest_mw_build_menu_bar(const kest_mw& mw);
// The table entry of a toolkit id, or null.
const kest_mw_menu_item* kest_mw_menu_item_for_id(int id);
// The toolkit id of the item mirroring a check setting, or of a radio value; -1 when none.
int kest_mw_menu_id_for_check(zconfig_check_item item);
int kest_mw_menu_id_for_radio(zconfig_radio_group group, int32_t value);
