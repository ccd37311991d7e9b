/*
 * Stores one character's preferences as a "single_config" XML element and reads them back, with
 * one table of tags and member pointers serving both directions. Saving checks the name, derives
 * the path from it, makes sure the directory exists, and commits the new file with word of whether
 * its writes succeeded. Loading checks the name in the same way, then parses each element into a
 * copy of the caller's record and keeps the first copy whose stored name matches. A loaded element
 * passes through the sanity check before it is compared, so an accepted record has had its
 * out-of-range numbers repaired.
 */
#include "config/character_config.h"

#include <cstdio>
#include <cstring>

#include "config/config_directory.h"
#include "config/replacement_file.h"
#include "core/debug_log.h"
#include "core/string_buffer.h"
#include "core/words.h"
#include "core/xml_reader.h"
#include "core/xml_writer.h"

namespace {

// Longest tag or value text read from a file.
constexpr int max_tag_text = 10000;

// One leaf element of "single_config": a text field or a number field.
struct config_field {
    // The XML element name, used both for writing and for matching while reading, so changing one
    // orphans the values in existing files unless load_config_xml also accepts the old name.
    const char* tag;
    // In each row exactly one of text and number is set. Reader and writer test text first and
    // otherwise use number unchecked, so a row with both null would dereference a null member
    // pointer.
    std::string character_config::*text;
    // The member for a numeric element. The reader stores into it directly; range checks come
    // later, in sanity_check_system_config.
    int32_t character_config::*number;
    // Written only when changed from its default (1, or empty text), so the
    // files of players who never use it stay as they were.
    bool only_when_changed = false;
};

// In the order they are written.
const config_field config_fields[] = {
    {"name", &character_config::name, nullptr},
    {"font", &character_config::font, nullptr},
    {"font_size", nullptr, &character_config::font_size},
    {"button_font", &character_config::button_font, nullptr},
    {"button_font_lsize", nullptr, &character_config::button_font_size},
    {"keypad_walking", nullptr, &character_config::keypad_walking},
    {"url_hotlinking", nullptr, &character_config::url_hotlinking},
    {"compact_mode", nullptr, &character_config::compact_mode},
    {"local_echo", nullptr, &character_config::local_echo},
    {"cmd_separator", nullptr, &character_config::cmd_separator},
    {"cmd_pushthrough", nullptr, &character_config::cmd_pushthrough},
    {"hint_button_enable", nullptr, &character_config::hint_button_enable},
    {"direction_button_enable", nullptr, &character_config::direction_button_enable},
    {"fkey_button_display", nullptr, &character_config::fkey_button_display},
    {"button_tooltips", nullptr, &character_config::button_tooltips},
    {"status_bar", nullptr, &character_config::status_bar},
    {"sky_bar", nullptr, &character_config::sky_bar},
    {"exp_display", nullptr, &character_config::exp_display},
    {"hpbar_enable", nullptr, &character_config::hpbar_enable},
    {"enemy_hpbar_enable", nullptr, &character_config::enemy_hpbar_enable},
    {"group_status_display", nullptr, &character_config::group_status_display},
    {"group_status_inverted_bars", nullptr, &character_config::group_status_inverted_bars},
    {"popup_display", nullptr, &character_config::popup_display},
    {"locking_scrollback_enable", nullptr, &character_config::locking_scrollback_enable},
    {"mw_scrollbar_enable", nullptr, &character_config::mw_scrollbar_enable},
    {"current_layout", nullptr, &character_config::current_layout},
    {"current_theme", nullptr, &character_config::current_theme},
    {"current_background_theme", nullptr, &character_config::current_background_theme},
    {"font_colors_setting", nullptr, &character_config::font_colors_setting},
    {"theme_bg_setting", nullptr, &character_config::theme_bg_setting},
    {"automap_docked", nullptr, &character_config::automap_docked},
    {"automap_display", nullptr, &character_config::automap_display},
    {"automap_size", nullptr, &character_config::automap_size},
    {"input_height", nullptr, &character_config::input_height},
    {"channel_window_enable", nullptr, &character_config::channel_window_enable},
    {"channel_window_height", nullptr, &character_config::channel_window_height},
    {"channel_window_dupe", nullptr, &character_config::channel_window_dupe},
    {"colorflash_enable", nullptr, &character_config::colorflash_enable},
    {"auto_reconnect", nullptr, &character_config::auto_reconnect},
    {"scrollback_lines", nullptr, &character_config::scrollback_lines},
    {"timestamps", nullptr, &character_config::timestamps},
    {"split_scrollback", nullptr, &character_config::split_scrollback},
    {"speech_game_text", nullptr, &character_config::speech_game_text, true},
    {"speech_channels", nullptr, &character_config::speech_channels, true},
    {"speech_unfocused", nullptr, &character_config::speech_unfocused, true},
    {"speech_quiet_channels", &character_config::speech_quiet_channels, nullptr, true},
};

// The flags, which the sanity check reduces to their lowest bit.
int32_t character_config::* const flag_fields[] = {
    &character_config::keypad_walking,         &character_config::url_hotlinking,
    &character_config::compact_mode,           &character_config::cmd_pushthrough,
    &character_config::local_echo,             &character_config::cmd_separator,
    &character_config::button_tooltips,        &character_config::direction_button_enable,
    &character_config::hint_button_enable,     &character_config::fkey_button_display,
    &character_config::status_bar,             &character_config::sky_bar,
    &character_config::exp_display,            &character_config::hpbar_enable,
    &character_config::enemy_hpbar_enable,     &character_config::popup_display,
    &character_config::mw_scrollbar_enable,    &character_config::locking_scrollback_enable,
    &character_config::group_status_inverted_bars, &character_config::automap_docked,
    &character_config::automap_display,        &character_config::channel_window_enable,
    &character_config::channel_window_dupe,    &character_config::colorflash_enable,
    &character_config::timestamps,             &character_config::split_scrollback,
    &character_config::speech_game_text,       &character_config::speech_channels,
    &character_config::speech_unfocused,
    &character_config::auto_reconnect,
};

// Reads one number element; true with value set when it was a number.
bool read_number(kest_xml_reader& reader, int32_t& value) { return reader.read_data(&value); }

// read_tag's result for a loop over the children of an element: true for an
// opening tag, false when the element (or the input) has ended. Rejected
// blocks are passed over.
bool next_child_tag(kest_xml_reader& reader, char* tag, int size) {
    // A false from read_tag has several causes, so the loop has to tell them apart before it gives
    // up or tries again.
    for (;;) {
        if (reader.read_tag(tag, size)) return true;
        // A closing tag is recognised by the slash left at the start of the buffer. The
        // end-of-input test covers a truncated file, which has no closing tag to stop at; without
        // it the loop could spin on failing reads.
        if (reader.end_of_input() || tag[0] == '/') return false;
    }
}

}  // namespace

// Both saving and loading call this before they build a path. Null is tested before strlen, which
// must not receive it.
bool character_name_is_file_safe(const char* name) {
    if (!name) return false;
    size_t length = strlen(name);
    // The length is in bytes: 32 passes and 33 fails. An empty name is refused too, as it would
    // give a file called just ".cfg".
    if (length < 1 || length > 32) return false;
    for (const char* p = name; *p; ++p) {
        char c = *p;
        // Explicit ranges keep the result independent of the locale, which isalnum would not.
        // "Al-2_b" passes, while "../x" fails at its first dot and a UTF-8 accented letter fails
        // at its first byte.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// Does not check the name itself; callers do that first. With the directory "/d" and the name
// "Bob" the result is "/d/char_configs/Bob.cfg"; before a directory is set it is
// "char_configs/Bob.cfg", relative to the working directory.
std::string character_config_path(const char* name) {
    std::string path;
    if (const char* directory = kest_client_config_directory()) path = std::string(directory) + "/";
    return path + "char_configs/" + (name ? name : "") + ".cfg";
}

// The number members have no initialisers of their own. The two font setters and load_defaults
// together assign every one, so a new number field needs a line in load_defaults or it starts out
// indeterminate.
character_config::character_config(const config_font& main_font, const config_font& button_font) {
    set_font_from(main_font);
    set_button_font_from(button_font);
    load_defaults();
}

// The values all lie inside the ranges of sanity_check_system_config, so a default record passes
// through it unchanged. The three speech numbers must stay at 1 as long as write_config_xml leaves
// out fields equal to 1.
void character_config::load_defaults() {
    // A record under construction has no name yet, so building one leaves no trace line.
    if (debug_level >= 3 && !name.empty()) debug_printf("character_config::load_defaults %s\n", name.c_str());
    keypad_walking = 1;
    url_hotlinking = 1;
    compact_mode = 0;
    cmd_pushthrough = 0;
    local_echo = 1;
    cmd_separator = 1;
    button_tooltips = 1;
    direction_button_enable = 0;
    hint_button_enable = 1;
    fkey_button_display = 1;
    status_bar = 1;
    sky_bar = 1;
    exp_display = 1;
    hpbar_enable = 1;
    enemy_hpbar_enable = 1;
    popup_display = 1;
    mw_scrollbar_enable = 1;
    locking_scrollback_enable = 0;
    group_status_display = 1;
    group_status_inverted_bars = 1;
    current_layout = 2;
    current_theme = 1;
    current_background_theme = 2;
    font_colors_setting = 0;
    theme_bg_setting = 3;
    automap_docked = 1;
    automap_display = 1;
    automap_size = 9;
    input_height = 48;
    channel_window_enable = 0;
    channel_window_height = 25;
    channel_window_dupe = 1;
    colorflash_enable = 1;
    timestamps = 0;
    split_scrollback = 1;
    auto_reconnect = 1;
    scrollback_lines = default_scrollback_lines;
    speech_game_text = 1;
    speech_channels = 1;
    speech_unfocused = 1;
    speech_quiet_channels.clear();
}

void character_config::set_font_from(const config_font& font_in_use) {
    font = font_in_use.face_name;
    font_size = font_in_use.point_size;
}

void character_config::set_button_font_from(const config_font& font_in_use) {
    button_font = font_in_use.face_name;
    button_font_size = font_in_use.point_size;
}

// Works by assigning the whole record and then putting the name back, so a field added to the
// class later is copied without a change here.
void character_config::copyfrom(const character_config& other) {
    if (debug_level >= 3) debug_printf("character_config copyfrom %s = %s\n", name.c_str(), other.name.c_str());
    if (this == &other) return;
    // The name has to be taken out before the assignment, which overwrites every member.
    std::string own_name = std::move(name);
    *this = other;
    name = std::move(own_name);
}

bool character_config::has_name(const char* text) const { return name == (text ? text : ""); }

void character_config::set_name(const char* text) { name = text ? text : ""; }

// Repairs instead of rejecting: most values outside their range are replaced by a fixed value,
// while current_layout moves to the nearest limit. It runs at the end of every load_config_xml, so
// hand-edited files are covered as well.
void character_config::sanity_check_system_config() {
    if (debug_level >= 3) debug_printf("character_config::sanity_check_system_config %s\n", name.c_str());
    // Both limits are accepted: 2 and 150 stay, 1 and 151 become 10.
    if (font_size < 2 || font_size > 150) font_size = 10;
    // Keeping only the lowest bit means 3 becomes 1 but 2 becomes 0, so this is not a test for
    // non-zero.
    for (int32_t character_config::*flag : flag_fields) this->*flag &= 1;
    // Anything but 0, 1 or 2 switches the display off and does not restore the default of 1.
    if (group_status_display < 0 || group_status_display > 2) group_status_display = 0;
    // Clamped to the nearest limit: -3 becomes 0 and 7 becomes 2.
    if (current_layout < 0) current_layout = 0;
    if (current_layout > 2) current_layout = 2;
    if (font_colors_setting < 0 || font_colors_setting > 3) font_colors_setting = 0;
    if (theme_bg_setting < 0) theme_bg_setting = 3;
    if (automap_size <= 0 || automap_size > 400) automap_size = 9;
    if (input_height < 24 || input_height > 800) input_height = 48;
    if (channel_window_height < 10 || channel_window_height > 80) channel_window_height = 25;
    if (scrollback_lines < min_scrollback_lines || scrollback_lines > max_scrollback_lines)
        scrollback_lines = default_scrollback_lines;
}

// Write errors are not looked at here. The writer keeps track of them, and save_config_xml asks it
// once at the end.
void character_config::write_config_xml(kest_xml_writer& writer) const {
    writer.write_tag("single_config", true);
    for (const config_field& field : config_fields) {
        // A number is left out when it equals 1 and a text when it is empty: speech_unfocused at 1
        // writes nothing, at 0 it writes a leaf. Loading leaves a missing element's member alone,
        // so the omitted value comes back as the default only if the record held the default
        // before loading.
        if (field.only_when_changed && (field.text ? (this->*field.text).empty() : this->*field.number == 1)) continue;
        if (field.text)
            writer.write_leaf(field.tag, (this->*field.text).c_str());
        else
            writer.write_leaf(field.tag, this->*field.number);
    }
    // The list element is written even when there are no popups. The columns and lines of a popup
    // are left out, as they describe only the running session.
    writer.write_tag("popup_window_list", true);
    for (const popup_geometry& popup : popup_windows) {
        writer.write_tag("single_popup_window", true);
        writer.write_leaf("name", popup.name.c_str());
        writer.write_leaf("x", popup.x);
        writer.write_leaf("y", popup.y);
        writer.write_leaf("width", popup.width);
        writer.write_leaf("height", popup.height);
        writer.end_tag(nullptr, true);
    }
    writer.end_tag(nullptr, true);
    // Without rules the file stays as older clients wrote it.
    if (!rules.empty()) write_player_rules(writer, rules);
    writer.end_tag(nullptr, true);
}

// Looks each child tag up in the field table first, then among the names used by older files, then
// among the nested lists. Each branch must consume its element's content, or the next search for a
// tag would begin inside it. Elements are applied in file order, so a later one overrides an
// earlier one for the same member.
void character_config::load_config_xml(kest_xml_reader& reader) {
    // The extra byte is for the terminating null.
    std::vector<char> tag(max_tag_text + 1), data(max_tag_text + 1);
    while (next_child_tag(reader, tag.data(), static_cast<int>(tag.size()))) {
        const char* t = tag.data();
        // Stays null for a tag outside the table, which sends it on to the older names below.
        const config_field* known = nullptr;
        for (const config_field& field : config_fields)
            if (word_equal(t, field.tag)) known = &field;

        // Used only after a successful read, so the 0 never reaches a member.
        int32_t value = 0;
        if (known && known->text) {
            // The text goes through a buffer, so a failed read leaves the member as it was.
            if (reader.read_data(data.data(), static_cast<int>(data.size()))) this->*known->text = data.data();
        } else if (known) {
            read_number(reader, this->*known->number);
        } else if (word_equal(t, "button_font_size")) {
            // Older files kept the size two points smaller.
            if (read_number(reader, value)) button_font_size = value > INT32_MAX - 2 ? INT32_MAX : value + 2;
        } else if (word_equal(t, "use_new_layout")) {
            // The older switch knew two layouts, so it yields only 0 or 1; layout 2 comes from
            // "current_layout" alone.
            if (read_number(reader, value)) current_layout = value != 0 ? 1 : 0;
        } else if (word_equal(t, "bright_color_display")) {
            // Three older switches fold into one setting, and a zero is ignored so that it cannot
            // undo another switch. Bright 1 followed by zmud 0 and gmud 0 gives 1; bright 1
            // followed by gmud 1 gives 3.
            if (read_number(reader, value) && value != 0) font_colors_setting = 1;
        } else if (word_equal(t, "zmud_color_display")) {
            if (read_number(reader, value) && value != 0) font_colors_setting = 2;
        } else if (word_equal(t, "gmud_color_display")) {
            if (read_number(reader, value) && value != 0) font_colors_setting = 3;
        } else if (word_equal(t, "popup_window_list")) {
            load_popup_window_list(reader);
        } else if (word_equal(t, "rule_list")) {
            // The file's rules replace those already in the record. Without a "rule_list" element
            // this branch is not reached and the existing rules stay.
            rules.clear();
            read_player_rules(reader, rules);
        } else {
            reader.skip_data();
        }
    }
    if (debug_level >= 3) debug_printf("character_config::load_config_xml got %s\n", name.c_str());
    // Runs after the last element, so it sees final values whatever their order in the file: a
    // font_size of 500 ends up as 10.
    sanity_check_system_config();
}

void character_config::load_popup_window_list(kest_xml_reader& reader) {
    char tag[max_tag_text + 1];
    char popup_name[popup_geometry::max_name + 1];
    // The inner loop reuses this tag buffer, which is fine because the outer tag has been compared
    // by then.
    while (next_child_tag(reader, tag, sizeof(tag))) {
        if (!word_equal(tag, "single_popup_window")) {
            reader.skip_data();
            continue;
        }
        // A fresh entry for each element, so missing children keep the defaults of 48 for x and y
        // and 0 for the size, not the values of the previous popup.
        popup_geometry popup;
        while (next_child_tag(reader, tag, sizeof(tag))) {
            if (word_equal(tag, "name")) {
                if (reader.read_data(popup_name, sizeof(popup_name))) popup.name = popup_name;
            } else if (word_equal(tag, "x")) {
                read_number(reader, popup.x);
            } else if (word_equal(tag, "y")) {
                read_number(reader, popup.y);
            } else if (word_equal(tag, "width")) {
                read_number(reader, popup.width);
            } else if (word_equal(tag, "height")) {
                read_number(reader, popup.height);
            } else {
                reader.skip_data();
            }
        }
        // Inserting at the front reverses the file's order: A, B is held as B, A. Nothing may
        // depend on that order.
        popup_windows.insert(popup_windows.begin(), popup);
    }
}

bool character_config::save_config_xml() const {
    if (debug_level >= 3) debug_printf("character_config::save_config_xml %s\n", name.c_str());
    // Has to come before the path is built, since the name becomes part of it.
    if (!character_name_is_file_safe(name.c_str())) {
        if (debug_level >= 1)
            debug_printf("Error in character_config::save_config_xml(), name '%.100s' is not usable as a file name.\n",
                         name.c_str());
        return false;
    }
    std::string path = character_config_path(name.c_str());
    // The path contains "char_configs/" in every case, so rfind finds a slash.
    // "/d/char_configs/Bob.cfg" is cut to "/d/char_configs".
    std::string directory = path.substr(0, path.rfind('/'));
    // Creates the directory when it is missing, which lets the first save for a new user succeed.
    if (!kest_client_check_config_directory(directory.c_str())) {
        if (debug_level >= 2) debug_printf("Unable to create directory for config file '%s'.\n", path.c_str());
        return false;
    }
    kest_replacement_file out(path.c_str());
    bool saved = false;
    // A null file means the output could not be opened; saved then stays false and the failure is
    // logged below.
    if (out.file()) {
        kest_xml_file_writer writer(out.file());
        write_config_xml(writer);
        // The commit is told whether all writes succeeded, so a full disk is not mistaken for a
        // complete file. Its own result decides what the caller gets.
        saved = out.commit(!writer.write_failed());
    }
    if (!saved && debug_level >= 1) debug_printf("Unable to save config file '%s'.\n", path.c_str());
    // With a null argument fflush flushes every open output stream of the process, not just this
    // file.
    fflush(nullptr);
    return saved;
}

bool fixme_temporary_extract_function(const char* name, character_config& record) {
    if (debug_level >= 2)
        debug_printf("FIXME::FIXME_temporary_load_function() - trying load of config '%.100s'.\n", name ? name : "");
    // Rejects null as well, so from here on name can be used without a test.
    if (!character_name_is_file_safe(name)) {
        if (debug_level >= 1)
            debug_printf("Warning in FIXME::fixme_temporary_extract_function(), name '%.100s' is not usable as a file "
                         "name.\n",
                         name ? name : "");
        return false;
    }
    std::string path = character_config_path(name);
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) {
        if (debug_level >= 2)
            debug_printf("FIXME::FIXME_temporary_load_function() - no config file for '%s'.\n", path.c_str());
        return false;
    }
    bool accepted = false;
    {
        // The inner block ends the reader's life before fclose, so it never holds a closed file.
        kest_xml_file_reader reader(file);
        std::vector<char> tag(max_tag_text + 1);
        // The first accepted element ends the search and later ones are not read. A rejected
        // element does not end it.
        while (!accepted && !reader.end_of_input()) {
            // False here can also mean a stray closing tag or a rejected block, so the loop tries
            // again until the input ends.
            if (!reader.read_tag(tag.data(), static_cast<int>(tag.size()))) continue;
            if (!word_equal(tag.data(), "single_config")) {
                reader.skip_data();
                continue;
            }
            // Each element starts from the record as given, so a rejected one leaves nothing behind.
            character_config candidate = record;
            // Reads through the closing tag and repairs the values. The name is compared
            // afterwards, with case: on a file system that ignores case, asking for "Bob" may open
            // bob's file, and the comparison then refuses it.
            candidate.load_config_xml(reader);
            if (candidate.name.empty()) {
                if (debug_level >= 1)
                    debug_printf("Error in FIXME::fixme_temporary_extract_function(), missing name for loaded config.  "
                                 "Ignoring.\n");
            } else if (!candidate.has_name(name)) {
                if (debug_level >= 1)
                    debug_printf("Error in FIXME::fixme_temporary_extract_function(), got bad name '%.100s' for loaded "
                                 "config '%s'.\n",
                                 candidate.name.c_str(), name);
            } else {
                // Replaces the caller's record in one step, name included. The candidate is not
                // used again, so its strings and lists can be moved.
                record = std::move(candidate);
                accepted = true;
            }
        }
    }
    fclose(file);
    if (accepted && debug_level >= 3) {
        debug_printf("FIXME::fixme_temporary_extract_function() - Font size %d, '%s'.\n", record.font_size,
                     record.font.c_str());
        debug_printf("FIXME::fixme_temporary_extract_function() - Button font size %d, '%s'.\n",
                     record.button_font_size, record.button_font.c_str());
    }
    return accepted;
}
