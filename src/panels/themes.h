// The two colour themes the player picks from the Themes menu: the button
// theme that colours every self-drawn button, and the background theme (with
// its background style) that the main window paints behind its panels.
//
// Both kinds share the theme indexes 0 yellow, 1 blue, 2 red, 40 brown,
// 50 ygreen, 60 green, 70 cyan, 80 purple, 90 grey; grey is current until
// another is chosen. The tables live for the whole process; choosing only
// changes which entry is current. GUI thread only.
#pragma once

#include <cstdint>

#include "draw/bitmap.h"

// Background styles as stored in the character configuration.
enum kest_background_style : int32_t {
    KEST_BG_NONE = 0,
    KEST_BG_SOLID = 1,
    KEST_BG_MAZE1 = 2,
    KEST_BG_MAZE2 = 3,
    KEST_BG_BUBBLES = 4,
    KEST_BG_MAZE3 = 5,
};

struct kest_background_theme {
    kest_rgb bright;
    kest_rgb middle;
    kest_rgb dark;
    const char* name;
    int32_t index;
    int32_t style;  // kest_background_style; 3 (Maze2) at start
};

// The 21 colour slots of a button theme, in their fixed order.
struct kest_button_theme {
    kest_rgb frame;  // also the group display's frame and separator
    kest_rgb lit_up_background;
    kest_rgb lit_up_text;
    kest_rgb lit_hover_frame;
    kest_rgb lit_hover_background;
    kest_rgb lit_hover_text;
    kest_rgb unlit_up_background;
    kest_rgb unlit_up_text;
    kest_rgb unlit_hover_frame;
    kest_rgb unlit_hover_background;
    kest_rgb unlit_hover_text;
    kest_rgb push_down_hover_frame;
    kest_rgb push_down_background;
    kest_rgb push_down_text;
    kest_rgb toggle_down_background;
    kest_rgb toggle_down_text;
    kest_rgb toggle_down_hover_frame;
    kest_rgb toggle_down_hover_background;
    kest_rgb toggle_down_hover_text;
    kest_rgb disabled_background;
    kest_rgb disabled_text;
    const char* name;
    int32_t index;
};

constexpr int32_t kest_theme_count = 9;

// The theme of an index, or null for an index outside the list.
const kest_button_theme* find_button_theme(int32_t index);
const kest_background_theme* find_background_theme(int32_t index);

// Selects the button theme. An unknown index logs "Error in
// set_button_theme_color() - null theme for index %d." (debug level 2) and
// keeps the current theme. When the theme changed, every embedded window
// gets on_button_theme_changed.
void set_button_theme_color(int32_t index);
// Selects the background theme, keeping the current style. An unknown index
// logs "Error in set_background_theme_color() - null theme for index %d."
// (debug level 2) and selects blue.
void set_background_theme_color(int32_t index);
// Stores the style in the current background theme.
void set_background_style(int32_t style);

const kest_button_theme& current_button_theme();
const kest_background_theme& current_background_theme();

// Paints the current background theme and style over the whole bitmap. The
// patterns come from a generator of their own restarted on every row, so a
// repaint of the same size gives the same picture. An unknown style paints black.
void draw_background(kest_bitmap& bitmap);
// The same for a given theme and style.
void draw_background(kest_bitmap& bitmap, const kest_background_theme& theme, int32_t style);
