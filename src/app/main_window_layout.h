// Where the main window puts its panels, as plain arithmetic on sizes and
// settings: the window calls it on every layout and applies the result.
// All values are pixels; rectangles are position and size within the main
// window's client area, every width and height at least 1.
#pragma once

#include <cstdint>

enum kest_mw_layout_choice : int32_t {
    KEST_LAYOUT_EMBEDDED = 0,     // automap and group display inside the text display's top-right corner
    KEST_LAYOUT_LEFT_TOP = 1,     // left column, automap on top
    KEST_LAYOUT_LEFT_BOTTOM = 2,  // left column, automap at the bottom
};

struct kest_mw_layout_input {
    // Client size as the toolkit reports it; a zero dimension falls back to the saved one.
    int32_t client_width = 0;
    int32_t client_height = 0;
    int32_t saved_width = -1;
    int32_t saved_height = -1;

    int32_t current_layout = KEST_LAYOUT_EMBEDDED;
    int32_t login_state = 0;  // 2 is logged in

    bool automap_display = false;
    bool automap_docked = false;
    int32_t automap_width = 0;   // the automap display's own client size
    int32_t automap_height = 0;

    int32_t group_status_display = 0;  // 0 off
    int32_t group_height = 0;          // the group display's preferred height

    bool direction_button_enable = false;
    bool hint_button_enable = false;
    int32_t direction_width = 0;   // the direction buttons' own size
    int32_t direction_height = 0;

    bool fkey_button_display = false;
    bool popup_display = false;
    int32_t fkey_width = 0;  // width the function-key bar asks for

    bool status_bar = false;
    int32_t input_height = 0;
    bool hpbar_enable = false;
    bool enemy_hpbar_enable = false;
    bool exp_display = false;

    bool channel_window_enable = false;
    int32_t channel_window_height = 0;  // percent of the space above the bottom stack
};

struct kest_mw_placement {
    bool placed = false;  // false: the panel is hidden (or left where it is)
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 1;
    int32_t height = 1;
};

struct kest_mw_layout_result {
    int32_t width = 0;   // client size used
    int32_t height = 0;
    int32_t left = 0;    // L: left edge of the centre area
    int32_t right = 0;   // R: right edge of the centre area
    int32_t bottom = 0;  // B: top of the bottom button bar
    int32_t stack_top = 0;  // T: top of the status bar / input / vital bar stack

    kest_mw_placement direction_buttons;
    kest_mw_placement hint_buttons;
    kest_mw_placement automap;        // only when docked into the left column
    kest_mw_placement group_display;  // only in the left-column layouts
    kest_mw_placement fkey_buttons;
    kest_mw_placement popup_buttons;
    kest_mw_placement status_bar;
    kest_mw_placement input_window;
    kest_mw_placement status_display;
    kest_mw_placement channel_window;
    kest_mw_placement main_display;
};

kest_mw_layout_result kest_mw_compute_layout(const kest_mw_layout_input& in);

// The heights of fixed elements.
constexpr int32_t kest_mw_button_bar_height = 46;
constexpr int32_t kest_mw_status_bar_height = 21;
constexpr int32_t kest_mw_vital_bar_height = 21;
constexpr int32_t kest_mw_group_column_width = 160;

// The clickable logo: image with the web host's name under it, in the corner the
// panels leave free (Left Bottom: top left; Left Top: bottom left; Embedded: bottom right).
struct kest_mw_logo_placement {
    int32_t rect_x = 0, rect_y = 0, rect_width = 0, rect_height = 0;  // the clickable block
    int32_t image_x = 0, image_y = 0;
    int32_t text_x = 0, text_y = 0;
};

kest_mw_logo_placement kest_mw_place_logo(int32_t current_layout, int32_t width, int32_t height,
                                          int32_t image_width, int32_t image_height,
                                          int32_t text_width, int32_t text_height);

// Strictly inside the block: the border pixels do not count.
bool kest_mw_logo_hit(const kest_mw_logo_placement& logo, int32_t x, int32_t y);

// What the background painter must do for a client size. The surface is kept
// while the window shrinks and grows in steps of 256 pixels.
struct kest_mw_background_plan {
    enum action_kind { keep, rerender, recreate } action = keep;
    bool exact_size_unchanged = false;  // kept because nothing at all changed
    int32_t width = 0;   // size of the surface after the action
    int32_t height = 0;
};

// has_surface false: there is none yet (surface sizes are ignored).
kest_mw_background_plan kest_mw_plan_background(bool has_surface, int32_t surface_width, int32_t surface_height,
                                                int32_t client_width, int32_t client_height, bool theme_changed);
