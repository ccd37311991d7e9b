// One character's display and input preferences, and their file
// "char_configs/<name>.cfg" in the configuration directory.
//
// Which record is active, and when records are created, switched and saved,
// is the configuration manager's business (config/zconfig.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/player_rule.h"

class kest_xml_reader;
class kest_xml_writer;

// A font as the configuration keeps it: plain data, no toolkit font.
struct config_font {
    std::string face_name;  // UTF-8; empty means the toolkit's default face
    int32_t point_size = 9;

    bool operator==(const config_font&) const = default;
};

// Where one popup window was last seen.
struct popup_geometry {
    static constexpr size_t max_name = 99;  // characters

    std::string name;  // the popup window's name, at most max_name characters
    int32_t x = 48, y = 48;  // screen position, pixels
    // The size in characters and lines the server last gave; memory only, never saved.
    int32_t columns = 0, lines = 0;
    int32_t width = 0, height = 0;  // pixels; 0 until the window was resized

    bool operator==(const popup_geometry&) const = default;
};

// True when name may become a file name: 1 to 32 ASCII letters, digits, '_' or '-'.
// Character names come from the server, so nothing else is ever used in a path.
bool character_name_is_file_safe(const char* name);

class character_config {
public:
    // The scrollback line limit: its default and the range the sanity check keeps.
    static constexpr int32_t default_scrollback_lines = 500000;
    static constexpr int32_t min_scrollback_lines = 1000;
    static constexpr int32_t max_scrollback_lines = 100000000;

    // A record with no name, the given fonts and every other field at its default.
    explicit character_config(const config_font& main_font = {}, const config_font& button_font = {});

    // Every field except the name, the four font fields and the popup list back to its default.
    void load_defaults();
    void set_font_from(const config_font& font_in_use);
    void set_button_font_from(const config_font& font_in_use);
    // Every field except the name, the popup list copied entry by entry.
    void copyfrom(const character_config& other);
    // Exact, case-sensitive; a null text counts as empty.
    bool has_name(const char* text) const;
    // Null clears the name.
    void set_name(const char* text);

    // Reads the elements of one "single_config" element whose opening tag the
    // reader has just read, up to its closing tag; unknown tags are skipped,
    // out-of-range values repaired. Never fails: what cannot be read keeps its value.
    void load_config_xml(kest_xml_reader& reader);
    void sanity_check_system_config();
    // One "single_config" element, fields in their fixed order.
    void write_config_xml(kest_xml_writer& writer) const;
    // Writes the record to its file (replacing it whole); false when it could not.
    // A name that is not file-safe is never written.
    bool save_config_xml() const;

    bool operator==(const character_config&) const = default;

    // Fields, in order. Flags hold 0 or 1 after the sanity check.
    std::string name;  // empty: no name
    std::string font;  // main text font face
    int32_t font_size;  // points, 2..150
    std::string button_font;  // button and panel font face
    int32_t button_font_size;  // points, unchecked; saved as "button_font_lsize"
    int32_t keypad_walking;
    int32_t url_hotlinking;
    int32_t compact_mode;
    int32_t cmd_pushthrough;
    int32_t local_echo;
    int32_t cmd_separator;
    int32_t button_tooltips;
    int32_t direction_button_enable;
    int32_t hint_button_enable;
    int32_t fkey_button_display;
    int32_t status_bar;
    int32_t sky_bar;
    int32_t exp_display;
    int32_t hpbar_enable;
    int32_t enemy_hpbar_enable;
    int32_t popup_display;
    int32_t mw_scrollbar_enable;
    int32_t locking_scrollback_enable;
    int32_t group_status_display;  // 0 off, 1 vertical, 2 horizontal
    int32_t group_status_inverted_bars;
    int32_t current_layout;  // 0 Embedded, 1 Left Top, 2 Left Bottom
    int32_t current_theme;  // button colour code, unchecked
    int32_t current_background_theme;  // background colour code, unchecked
    int32_t font_colors_setting;  // 0 default, 1 bright, 2 ZMud-style, 3 GMud-style
    int32_t theme_bg_setting;  // 0 None, 1 Solid, 2 Maze1, 3 Maze2, 4 Bubbles, 5 Maze3
    int32_t automap_docked;
    int32_t automap_display;
    int32_t automap_size;  // 1..400
    int32_t input_height;  // pixels, 24..800
    int32_t channel_window_enable;
    int32_t channel_window_height;  // percent of the height, 10..80
    int32_t channel_window_dupe;
    int32_t colorflash_enable;
    int32_t timestamps;        // each line's arrival time in a gutter of the text displays
    int32_t split_scrollback;  // scrolling back splits the text displays, the lower part following
    // Screen reader mode's speech: game text, channel messages (except the
    // quiet channels, names separated by commas) and speaking while the
    // window is in the background.
    int32_t speech_game_text;
    int32_t speech_channels;
    int32_t speech_unfocused;
    std::string speech_quiet_channels;
    // A connection lost by a network fault is tried again by itself (1, the default) or not (0).
    int32_t auto_reconnect;
    // Text lines each display keeps before dropping the oldest, 1,000..100,000,000.
    int32_t scrollback_lines;
    std::vector<popup_geometry> popup_windows;  // order carries no meaning
    std::vector<kest_player_rule> rules;  // in the order the player set them; kept by load_defaults

private:
    void load_popup_window_list(kest_xml_reader& reader);
};

// "char_configs/<name>.cfg", below the configuration directory when one is set.
std::string character_config_path(const char* name);

// Reads the file of the named character into record; true when a
// "single_config" element carrying that name was found. The record is
// changed only then: a missing file, a name that is not file-safe or a file
// without a matching element gives false and leaves the record as it was.
bool fixme_temporary_extract_function(const char* name, character_config& record);
