// Everything the configuration manager does to the windows, in one place.
//
// ZConfig always stores a changed setting itself; when a view is attached it
// then calls the operations below to make the change visible. The main window
// implements this interface and attaches itself (ZConfig::attach_view) in its
// constructor, then calls ZConfig::apply_fonts() and ZConfig::apply_all().
// layout_dirty stays the main window's own flag: ZConfig sets it through
// mark_layout_dirty(), and the window's next tick lays out once.
//
// All calls come on the GUI thread. Values are already checked: radio values
// are ones that have a menu item.
#pragma once

#include <cstdint>

#include "config/character_config.h"

// Check-mark menu items that mirror a setting.
enum class zconfig_check_item {
    keypad_walking,             // "Move Using &Number Pad"
    url_hotlinking,             // "Enable URL Linking"
    compact_mode,               // "Compact Font"
    cmd_pushthrough,            // "Select &Last Command"
    local_echo,                 // "&Enable Local Echo"
    cmd_separator,              // "Command Separator"
    button_tooltips,            // "&Tooltips"
    direction_button_enable,    // "&Direction Buttons"
    hint_button_enable,         // "&Hint Buttons"
    fkey_button_display,        // "&Function Key Buttons"
    status_bar,                 // "&Status Bar"
    sky_bar,                    // "S&ky Bar"
    exp_display,                // "E&xp Bar"
    hpbar_enable,               // "HP Bar"
    enemy_hpbar_enable,         // "Enemy HP Bar"
    popup_display,              // "&Popup Buttons"
    mw_scrollbar_enable,        // "Main Scrollbar"
    locking_scrollback_enable,  // "Locking Scrollback"
    group_status_inverted_bars, // "Bar Invert"
    automap_display,            // "&Automap"
    automap_docked,             // "Docked Map"
    channel_window_enable,      // "Tabbed &Channel Window"
    channel_window_dupe,        // "D&uplicate Channel Sends in Main Window"
    colorflash_enable,          // "Show &Color Flash Events"
    auto_reconnect,             // "&Reconnect Automatically"
    enable_sounds,              // "Enable Sounds"
    enable_music,               // "Enable Music"
    screen_reader_support,      // "Screen Reader Support" (kept in the system configuration)
    timestamps,                 // "Ti&mestamps"
    split_scrollback,           // "Split View When Scrolled Back"
    speech_game_text,           // "Speak Game Text"
    speech_channels,            // "Speak Channels"
    speech_unfocused,           // "Speak in the Background"
};

// Radio groups; the value selects the item, as the setting stores it.
enum class zconfig_radio_group {
    layout,             // 0 Embedded, 1 Left Top, 2 Left Bottom
    group_display,      // 0 Off, 1 Vertical, 2 Horizontal
    button_colour,      // colour codes 0 Yellow, 1 Blue, 2 Red, 40 Brown, 50 YGreen,
    background_colour,  //   60 Green, 70 Cyan, 80 Purple, 90 Grey
    background_style,   // 0 None, 1 Solid, 2 Maze1, 3 Maze2, 4 Bubbles, 5 Maze3
    font_colours,       // 0 Default, 1 Bright, 2 ZMud, 3 GMud
};

class zconfig_view {
public:
    virtual ~zconfig_view() = default;

    // State the manager reads.
    virtual bool logged_in() const = 0;  // login_state is 2
    virtual config_font text_font_in_use() const = 0;
    virtual config_font button_font_in_use() const = 0;

    // Menu marks.
    virtual void set_check(zconfig_check_item item, bool on) = 0;
    virtual void set_radio(zconfig_radio_group group, int32_t value) = 0;
    virtual void mark_layout_dirty() = 0;

    // The input editor.
    virtual void set_editor_keypad_walking(bool on) = 0;
    virtual void set_editor_pushthrough(bool on) = 0;

    // The active configuration's player rules (its rule list changed or another became active).
    virtual void apply_player_rules() {}

    // Text displays and buttons.
    virtual void set_tooltips_enabled(bool on) = 0;
    virtual void set_compact_font(bool on) = 0;
    virtual void set_url_hotlinking(bool on) = 0;
    // Each line's arrival time in a gutter of the main display and the channel tabs.
    virtual void show_timestamps(bool on) = 0;
    // Whether scrolling a text display back splits it (the lower part keeps following).
    virtual void set_split_scrollback(bool on) = 0;
    // Text lines every display keeps (scrollback_lines).
    virtual void set_scrollback_lines(int32_t lines) = 0;
    virtual void select_palette(int32_t font_colors_setting) = 0;
    // The face when the toolkit has it, else only the size.
    virtual void apply_text_font(const config_font& wanted) = 0;
    virtual void apply_button_font(const config_font& wanted) = 0;

    // Panels.
    virtual void show_channel_window(bool shown) = 0;
    virtual void show_main_scrollbar(bool shown) = 0;
    virtual void show_status_bar(bool shown) = 0;  // called only while logged in
    virtual void show_sky_bar(bool shown) = 0;     // called only while logged in
    // Which bars the vital-bar display draws.
    virtual void set_vital_bars(bool hp_bar, bool exp_bar, bool enemy_bar) = 0;
    virtual void show_vital_display(bool shown) = 0;  // called only while logged in
    virtual void hide_group_display() = 0;
    // Re-parents the automap and the group display for the layout and docking now stored.
    virtual void place_automap_and_group_display() = 0;
    virtual void set_automap_size(int32_t size) = 0;

    // Themes: re-theme the buttons / hand the painter colour and style and redraw; both refresh the window.
    virtual void apply_button_theme(int32_t colour_code) = 0;
    virtual void apply_background(int32_t colour_code, int32_t style) = 0;
};
