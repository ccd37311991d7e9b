/*
 * Builds the main window's menu bar from one flat table and translates between its entries, menu
 * ids and settings. An entry's id is its table position plus kest_mw_first_menu_id, so an id leads
 * back to the entry with its handler and value, and a setting leads to the id of its item. The
 * small maker functions fill in the flags that these lookups rely on. Most handlers only write the
 * configuration or call the main window. Submenus are written as a run of entries between a start
 * and an end marker, which the builder unfolds in table order.
 */
#include "app/main_window_menus.h"
#include "app/rules_dialog.h"

#include <wx/menu.h>

#include "app/input_window.h"
#include "app/main_window.h"
#include "app/web_link.h"
#include "config/system_config.h"
#include "config/zconfig.h"
#include "display/ansi_palette.h"

namespace {

using needs = kest_mw_needs;
using kind = kest_menu_kind;
using check = zconfig_check_item;
using radio = zconfig_radio_group;

// These values index both the menus made by the builder and kest_mw_menu_titles, so their order
// must match the order of the titles.
enum menu_index { file_menu, preferences_menu, themes_menu, popups_menu, maps_menu, info_menu, help_menu };

ZConfig& config() { return ZConfig::instance(); }

// --- entry makers ---

constexpr kest_mw_menu_item command(int32_t menu, const char* label, void (*handler)(kest_mw&, int32_t),
                                    needs what = needs::nothing, int32_t value = 0) {
    // The value is set after the braces because the item has other fields between it and the ones
    // listed here. Handlers that ignore their number keep the default of 0.
    kest_mw_menu_item item{menu, kind::command, label, handler, what};
    item.value = value;
    return item;
}

constexpr kest_mw_menu_item toggle(int32_t menu, const char* label, check setting,
                                   void (*handler)(kest_mw&, int32_t), needs what = needs::nothing) {
    kest_mw_menu_item item{menu, kind::check, label, handler, what};
    // The flag tells the lookup that the check field means something. Entries of other kinds carry
    // a check value too, and without the flag they could be taken for a match.
    item.has_check = true;
    item.check = setting;
    return item;
}

constexpr kest_mw_menu_item choice(int32_t menu, const char* label, radio group, int32_t value,
                                   void (*handler)(kest_mw&, int32_t), needs what = needs::nothing) {
    kest_mw_menu_item item{menu, kind::radio, label, handler, what};
    // As with has_check, this keeps entries that were given no group out of the radio lookup.
    item.has_radio = true;
    item.radio = group;
    // The value does two jobs: it is the setting the handler stores and, with the group, the key
    // by which kest_mw_menu_id_for_radio finds the item.
    item.value = value;
    return item;
}

// A separator has neither label nor handler, but it takes a place in the table and so uses up an
// id.
constexpr kest_mw_menu_item separator(int32_t menu) { return {menu, kind::separator, nullptr, nullptr}; }
// The entries after this one go into the submenu until submenu_end. The builder holds one open
// submenu at a time, so a submenu cannot contain another.
constexpr kest_mw_menu_item submenu(int32_t menu, const char* label) { return {menu, kind::submenu, label, nullptr}; }
// The builder attaches the finished submenu to the menu named here, so it must be the same menu as
// in the opening entry.
constexpr kest_mw_menu_item submenu_end(int32_t menu) { return {menu, kind::submenu_end, nullptr, nullptr}; }

// --- handlers ---

void save_logfile(kest_mw& mw, int32_t) { mw.save_logfile(); }
void log_session(kest_mw& mw, int32_t) { mw.menu_log_session(); }
// The new state comes from the stored setting, not from the tick in the menu. Most toggles below
// follow this pattern and leave the tick alone.
void toggle_timestamps(kest_mw&, int32_t) { config().set_timestamps(!config().get_timestamps()); }
void toggle_split_scrollback(kest_mw&, int32_t) { config().set_split_scrollback(!config().get_split_scrollback()); }
void connect(kest_mw&, int32_t) { menu_connect(); }
void disconnect(kest_mw& mw, int32_t) { mw.menu_file_disconnect(); }
void keyboard_help(kest_mw&, int32_t) { show_keyboard_help(); }
// This and the next handler differ only in the text they hand to show_ingame_help.
void basic_commands(kest_mw&, int32_t) { show_ingame_help("help"); }
void more_commands(kest_mw&, int32_t) { show_ingame_help("help me"); }
void about(kest_mw&, int32_t) { show_version(); }
void clear_scrollback(kest_mw& mw, int32_t) { mw.clear_scrollback(); }
void find(kest_mw& mw, int32_t) { mw.open_find(); }

void save_and_quit(kest_mw& mw, int32_t) { mw.menu_file_save_and_quit(); }

// The table passes 0, 1 or 2, the same numbers as kest_mw_layout_choice, so the value needs no
// translation.
void set_layout(kest_mw&, int32_t value) { config().set_current_layout(value); }
// 0 is off; the layout reserves room for the group in the left-column layouts for any other value.
void set_group_display(kest_mw&, int32_t value) { config().set_group_status_display(value); }
void toggle_bar_invert(kest_mw&, int32_t) {
    // The negation turns any stored number other than 0 into 0, and 0 into 1.
    config().set_group_status_inverted_bars(!config().get_group_status_inverted_bars());
}
void toggle_status_bar(kest_mw&, int32_t) { config().set_status_bar(!config().get_status_bar()); }
void toggle_sky_bar(kest_mw&, int32_t) { config().set_sky_bar(!config().get_sky_bar()); }
void toggle_hpbar(kest_mw&, int32_t) { config().set_hpbar_enable(!config().get_hpbar_enable()); }
// With the health bar also on, this switch changes the vital-bar display between one row and two;
// with no other bar on, it makes the display appear or vanish.
void toggle_enemy_hpbar(kest_mw&, int32_t) { config().set_enemy_hpbar_enable(!config().get_enemy_hpbar_enable()); }
void toggle_exp_bar(kest_mw&, int32_t) { config().set_exp_display(!config().get_exp_display()); }
void toggle_colorflash(kest_mw&, int32_t) { config().set_colorflash_enable(!config().get_colorflash_enable()); }
void toggle_auto_reconnect(kest_mw&, int32_t) { config().set_auto_reconnect(!config().get_auto_reconnect()); }
void toggle_channel_window(kest_mw&, int32_t) {
    // Before login this changes the setting but not the picture, because the layout places the
    // channel window only when login_state is 2.
    config().set_channel_window_enable(!config().get_channel_window_enable());
}
void toggle_channel_dupe(kest_mw&, int32_t) { config().set_channel_window_dupe(!config().get_channel_window_dupe()); }
// The bottom bar is shared with the function keys, so switching this off frees the bar's height
// only if those are off too.
void toggle_popup_buttons(kest_mw&, int32_t) { config().set_popup_display(!config().get_popup_display()); }
void toggle_fkey_buttons(kest_mw&, int32_t) { config().set_fkey_button_display(!config().get_fkey_button_display()); }
void toggle_direction_buttons(kest_mw&, int32_t) {
    // The hint buttons share the right column and move up to its top when the direction buttons go
    // away.
    config().set_direction_button_enable(!config().get_direction_button_enable());
}
void toggle_hint_buttons(kest_mw&, int32_t) { config().set_hint_button_enable(!config().get_hint_button_enable()); }
void toggle_tooltips(kest_mw&, int32_t) { config().set_button_tooltips(!config().get_button_tooltips()); }
void toggle_pushthrough(kest_mw&, int32_t) { config().set_cmd_pushthrough(!config().get_cmd_pushthrough()); }
void toggle_local_echo(kest_mw&, int32_t) { config().set_local_echo(!config().get_local_echo()); }
void toggle_separator(kest_mw&, int32_t) { config().set_cmd_separator(!config().get_cmd_separator()); }
void toggle_keypad(kest_mw&, int32_t) { config().set_keypad_walking(!config().get_keypad_walking()); }
void toggle_scrollbar(kest_mw&, int32_t) { config().set_mw_scrollbar_enable(!config().get_mw_scrollbar_enable()); }
void toggle_locking(kest_mw&, int32_t) {
    config().set_locking_scrollback_enable(!config().get_locking_scrollback_enable());
}
void toggle_url_linking(kest_mw&, int32_t) { config().set_url_hotlinking(!config().get_url_hotlinking()); }
// The setter's name differs from the getter's pattern here and in the music toggle; both pairs
// still work as read, negate and write.
void toggle_sounds(kest_mw&, int32_t) { config().SetSystemAudio(!config().get_system_audio_enable()); }
void toggle_music(kest_mw&, int32_t) { config().SetSystemMusic(!config().get_system_music_enable()); }
void default_preferences(kest_mw&, int32_t) { config().use_default_preferences(); }
// The mode is decided at start-up (screen_reader_mode.h), so the switch tells when it applies.
void toggle_screen_reader(kest_mw& mw, int32_t) {
    // This switch lives in the system configuration and not in ZConfig, where the other toggles
    // keep theirs.
    kest_client_system_config& system = client_system_config();
    // This is the new state, not the present one: a stored 0 gives true, and any other number
    // gives false.
    bool on = system.screen_reader_support == 0;
    system.set_screen_reader_support(on ? 1 : 0);
    // The tick is set by hand, which the other toggles here do not do, because this change does
    // not pass through ZConfig.
    mw.set_check(check::screen_reader_support, on);
    mw.show_notice(on ? "Screen reader support is on from the next start."
                      : "Screen reader support is off from the next start.");
}
void toggle_speech_game_text(kest_mw&, int32_t) { config().set_speech_game_text(!config().get_speech_game_text()); }
void toggle_speech_channels(kest_mw&, int32_t) { config().set_speech_channels(!config().get_speech_channels()); }
void toggle_speech_unfocused(kest_mw&, int32_t) { config().set_speech_unfocused(!config().get_speech_unfocused()); }
void show_rules(kest_mw& mw, int32_t) { kest_show_rules_dialog(&mw); }

// The value is a theme number from the table, not a position in the menu: Red is 2 and Brown is
// 40.
void set_button_colour(kest_mw&, int32_t value) { config().set_current_theme(value); }
// The colour numbers are the same as for the buttons, but the two settings are stored apart, so
// buttons and background can differ.
void set_background_colour(kest_mw&, int32_t value) { config().set_current_background_theme(value); }
// Style numbers do not follow the menu order either: Bubbles is 4 and is listed after Maze3, which
// is 5.
void set_background_style(kest_mw&, int32_t value) { config().set_theme_bg_setting(value); }
void default_theme(kest_mw&, int32_t) {
    // In terms of the table's own entries, the three defaults are Blue buttons, a Red background
    // and the Maze2 style.
    config().set_current_theme(1);
    config().set_current_background_theme(2);
    config().set_theme_bg_setting(3);
}
void set_font_colours(kest_mw& mw, int32_t value) {
    config().set_font_colors_setting(value);
    kest_string_buffer notice;
    // The palette's name is looked up from the same value that was just stored, so the notice
    // cannot name a different palette from the setting.
    notice.append("Future text will now use ").append(kest_ansi_palette::name(value)).append(" ansi colors.");
    mw.show_notice(notice.text());
}
void toggle_automap(kest_mw&, int32_t) { config().set_automap_display(!config().get_automap_display()); }
// Turns the automap on first when it is off, then docks or undocks it.
void toggle_docked_map(kest_mw&, int32_t) {
    // The docked flag is flipped in either case. With the map off and the flag clear, one click
    // gives a docked map; with the map off and the flag set, it gives an undocked one.
    if (!config().get_automap_display()) config().set_automap_display(true);
    config().set_automap_docked(!config().get_automap_docked());
}
// The table passes cell sizes of 13, 9 and 7 for the big, medium and small map.
void set_map_size(kest_mw& mw, int32_t cell_size) { mw.set_map_cell_size(cell_size); }
// The table passes 1 or -1, so one handler serves both the increase and the decrease entry.
void step_map_size(kest_mw& mw, int32_t delta) { mw.step_map_size(delta); }

// The two font commands go through one method and differ only in the sign of the step.
void bigger_font(kest_mw& mw, int32_t) { mw.change_text_font_size(1); }
void smaller_font(kest_mw& mw, int32_t) { mw.change_text_font_size(-1); }
void change_font(kest_mw& mw, int32_t) { mw.choose_text_font(); }
void change_button_font(kest_mw& mw, int32_t) { mw.choose_button_font(); }
void toggle_compact(kest_mw&, int32_t) { config().set_compact_mode(!config().get_compact_mode()); }

// Web links: the value is the index into this table.
struct web_link_entry {
    // This flag picks the host and the port together, so a row cannot combine the web host with
    // port 8080.
    bool help_server;  // the help server on port 8080, else the web host
    const char* path;
    const char* notice;
};

// Rows are reached by position, so each must stand at the place of its name in web_link_index
// below. A row added or moved here needs the same change there.
const web_link_entry web_links[] = {
    {false, "/?zc", "Opening the main Ormhold web page in your browser..."},
    {false, "/forum", "Opening the Ormhold Player Forums in your browser..."},
    {true, "/help", "Opening the help page search engine in your browser..."},
    {false, "/maps?zc", "Opening the Ormhold Maps page in your web browser..."},
    {false, "/quests?zc", "Opening the Ormhold Quest Guides in your web browser..."},
    {true, "/spells", "Opening the Ormhold Spells and Skills page in your web browser..."},
    {true, "/shops", "Opening the Ormhold Stores and Shops page in your web browser..."},
    {true, "/rules", "Opening the Ormhold Rules in your web browser..."},
    {true, "/commands", "Opening the Ormhold Command list in your web browser..."},
    {true, "/socials", "Opening the Ormhold Social list in your web browser..."},
    {true, "/faq", "Opening the Ormhold FAQ in your web browser..."},
    {true, "/changes", "Opening the Ormhold Changelog in your web browser..."},
};

// A plain enum is used so that its names convert to the int32_t value of a menu entry without a
// cast. They share one scope with the handlers above, so a new name must not repeat that of a
// handler.
enum web_link_index { site, forums, help_search, maps, quests, spells, shops, rules, commands, socials, faq, changes };

void open_web_page(kest_mw& mw, int32_t index) {
    // The index is used as it comes, so a menu entry for this handler must carry one of the
    // web_link_index values.
    const web_link_entry& link = web_links[index];
    kest_string_buffer address;
    // The spells entry gives the help host, port 8080 and "/spells"; the maps entry gives the web
    // host, port 0 and "/maps?zc".
    kest_make_web_address(address, link.help_server ? kest_help_host() : kest_web_host(), link.help_server ? 8080 : 0,
                          link.path);
    mw.open_link_with_notice(address.text(), link.notice);
}

}  // namespace

// The order is that of menu_index, and it is also the order on the bar. The letter after each
// ampersand is the one wxWidgets uses for keyboard access.
const char* const kest_mw_menu_titles[kest_mw_menu_count] = {
    "&File", "&Preferences", "&Themes", "&Popups", "&Maps", "Online &Info", "&Help",
};

// Items without a handler belong to parts of the client not built yet; they
// are listed so the menus are complete, and stay disabled.
const kest_mw_menu_item kest_mw_menu_items[] = {
    command(file_menu, "&Connect", connect, needs::input_window),
    command(file_menu, "&Disconnect", disconnect, needs::input_window),
    separator(file_menu),
    command(file_menu, "&Save Logfile", save_logfile),
    command(file_menu, "Log Session to File...", log_session),
    separator(file_menu),
    command(file_menu, "C&lear Scrollback", clear_scrollback),
    command(file_menu, "&Find...\tCtrl+F", find),
    separator(file_menu),
    command(file_menu, "Save and &Quit", save_and_quit),

    submenu(preferences_menu, "Layout"),
    choice(preferences_menu, "Embedded", radio::layout, 0, set_layout),
    choice(preferences_menu, "Left Top", radio::layout, 1, set_layout),
    choice(preferences_menu, "Left Bottom", radio::layout, 2, set_layout),
    submenu_end(preferences_menu),
    separator(preferences_menu),
    submenu(preferences_menu, "Group Display"),
    choice(preferences_menu, "Off", radio::group_display, 0, set_group_display, needs::group_display),
    choice(preferences_menu, "Vertical", radio::group_display, 1, set_group_display, needs::group_display),
    choice(preferences_menu, "Horizontal", radio::group_display, 2, set_group_display, needs::group_display),
    toggle(preferences_menu, "Bar Invert", check::group_status_inverted_bars, toggle_bar_invert, needs::group_display),
    submenu_end(preferences_menu),
    toggle(preferences_menu, "&Status Bar", check::status_bar, toggle_status_bar, needs::status_bar),
    toggle(preferences_menu, "S&ky Bar", check::sky_bar, toggle_sky_bar, needs::status_bar),
    toggle(preferences_menu, "HP Bar", check::hpbar_enable, toggle_hpbar, needs::vital_bars),
    toggle(preferences_menu, "Enemy HP Bar", check::enemy_hpbar_enable, toggle_enemy_hpbar, needs::vital_bars),
    toggle(preferences_menu, "E&xp Bar", check::exp_display, toggle_exp_bar, needs::vital_bars),
    toggle(preferences_menu, "Show &Color Flash Events", check::colorflash_enable, toggle_colorflash),
    toggle(preferences_menu, "&Reconnect Automatically", check::auto_reconnect, toggle_auto_reconnect),
    separator(preferences_menu),
    toggle(preferences_menu, "Tabbed &Channel Window", check::channel_window_enable, toggle_channel_window,
           needs::channel_window),
    toggle(preferences_menu, "D&uplicate Channel Sends in Main Window", check::channel_window_dupe,
           toggle_channel_dupe, needs::channel_window),
    separator(preferences_menu),
    toggle(preferences_menu, "&Popup Buttons", check::popup_display, toggle_popup_buttons, needs::popup_buttons),
    toggle(preferences_menu, "&Function Key Buttons", check::fkey_button_display, toggle_fkey_buttons,
           needs::fkey_buttons),
    toggle(preferences_menu, "&Direction Buttons", check::direction_button_enable, toggle_direction_buttons,
           needs::direction_buttons),
    toggle(preferences_menu, "&Hint Buttons", check::hint_button_enable, toggle_hint_buttons, needs::hint_buttons),
    toggle(preferences_menu, "&Tooltips", check::button_tooltips, toggle_tooltips),
    separator(preferences_menu),
    toggle(preferences_menu, "Select &Last Command", check::cmd_pushthrough, toggle_pushthrough, needs::input_window),
    toggle(preferences_menu, "&Enable Local Echo", check::local_echo, toggle_local_echo, needs::input_window),
    toggle(preferences_menu, "Command Separator", check::cmd_separator, toggle_separator, needs::input_window),
    toggle(preferences_menu, "Move Using &Number Pad", check::keypad_walking, toggle_keypad, needs::input_window),
    separator(preferences_menu),
    toggle(preferences_menu, "Main Scrollbar", check::mw_scrollbar_enable, toggle_scrollbar),
    toggle(preferences_menu, "Speak Game Text", check::speech_game_text, toggle_speech_game_text, needs::speech),
    toggle(preferences_menu, "Speak Channels", check::speech_channels, toggle_speech_channels, needs::speech),
    toggle(preferences_menu, "Speak in the Background", check::speech_unfocused, toggle_speech_unfocused,
           needs::speech),
    toggle(preferences_menu, "Locking Scrollback", check::locking_scrollback_enable, toggle_locking,
           needs::input_window),
    toggle(preferences_menu, "Enable URL Linking", check::url_hotlinking, toggle_url_linking),
    toggle(preferences_menu, "Ti&mestamps", check::timestamps, toggle_timestamps),
    toggle(preferences_menu, "Split View When Scrolled Back", check::split_scrollback, toggle_split_scrollback),
    separator(preferences_menu),
    toggle(preferences_menu, "Enable Sounds", check::enable_sounds, toggle_sounds, needs::audio),
    toggle(preferences_menu, "Enable Music", check::enable_music, toggle_music, needs::audio),
    separator(preferences_menu),
    toggle(preferences_menu, "Screen Reader Support", check::screen_reader_support, toggle_screen_reader),
    separator(preferences_menu),
    command(preferences_menu, "Rules...", show_rules),
    command(preferences_menu, "Use Default Preferences", default_preferences),

    submenu(themes_menu, "Button Colors"),
    choice(themes_menu, "Red", radio::button_colour, 2, set_button_colour, needs::button_themes),
    choice(themes_menu, "Brown", radio::button_colour, 40, set_button_colour, needs::button_themes),
    choice(themes_menu, "Yellow", radio::button_colour, 0, set_button_colour, needs::button_themes),
    choice(themes_menu, "YGreen", radio::button_colour, 50, set_button_colour, needs::button_themes),
    choice(themes_menu, "Green", radio::button_colour, 60, set_button_colour, needs::button_themes),
    choice(themes_menu, "Cyan", radio::button_colour, 70, set_button_colour, needs::button_themes),
    choice(themes_menu, "Blue", radio::button_colour, 1, set_button_colour, needs::button_themes),
    choice(themes_menu, "Purple", radio::button_colour, 80, set_button_colour, needs::button_themes),
    choice(themes_menu, "Grey", radio::button_colour, 90, set_button_colour, needs::button_themes),
    submenu_end(themes_menu),
    submenu(themes_menu, "Background Colors"),
    choice(themes_menu, "Red", radio::background_colour, 2, set_background_colour, needs::theme_painter),
    choice(themes_menu, "Brown", radio::background_colour, 40, set_background_colour, needs::theme_painter),
    choice(themes_menu, "Yellow", radio::background_colour, 0, set_background_colour, needs::theme_painter),
    choice(themes_menu, "YGreen", radio::background_colour, 50, set_background_colour, needs::theme_painter),
    choice(themes_menu, "Green", radio::background_colour, 60, set_background_colour, needs::theme_painter),
    choice(themes_menu, "Cyan", radio::background_colour, 70, set_background_colour, needs::theme_painter),
    choice(themes_menu, "Blue", radio::background_colour, 1, set_background_colour, needs::theme_painter),
    choice(themes_menu, "Purple", radio::background_colour, 80, set_background_colour, needs::theme_painter),
    choice(themes_menu, "Grey", radio::background_colour, 90, set_background_colour, needs::theme_painter),
    submenu_end(themes_menu),
    submenu(themes_menu, "Background Styles"),
    choice(themes_menu, "None", radio::background_style, 0, set_background_style, needs::theme_painter),
    choice(themes_menu, "Solid", radio::background_style, 1, set_background_style, needs::theme_painter),
    choice(themes_menu, "Maze1", radio::background_style, 2, set_background_style, needs::theme_painter),
    choice(themes_menu, "Maze2", radio::background_style, 3, set_background_style, needs::theme_painter),
    choice(themes_menu, "Maze3", radio::background_style, 5, set_background_style, needs::theme_painter),
    choice(themes_menu, "Bubbles", radio::background_style, 4, set_background_style, needs::theme_painter),
    submenu_end(themes_menu),
    command(themes_menu, "Default Color/Background", default_theme, needs::theme_painter),
    separator(themes_menu),
    submenu(themes_menu, "Font Colors"),
    choice(themes_menu, "Default", radio::font_colours, 0, set_font_colours),
    choice(themes_menu, "ZMud Font Colors", radio::font_colours, 2, set_font_colours),
    choice(themes_menu, "GMud Font Colors", radio::font_colours, 3, set_font_colours),
    choice(themes_menu, "Bright Font Colors", radio::font_colours, 1, set_font_colours),
    submenu_end(themes_menu),
    command(themes_menu, "Bigger Font", bigger_font),
    command(themes_menu, "Smaller Font", smaller_font),
    toggle(themes_menu, "Compact Font", check::compact_mode, toggle_compact),
    separator(themes_menu),
    command(themes_menu, "Change &Font", change_font, needs::font_faces),
    command(themes_menu, "Change &Button/UI Font", change_button_font, needs::font_faces),

    command(popups_menu, "Not Connected", nullptr, needs::never),

    command(maps_menu, "&Online Maps", open_web_page, needs::nothing, maps),
    separator(maps_menu),
    toggle(maps_menu, "&Automap", check::automap_display, toggle_automap, needs::automap),
    toggle(maps_menu, "Docked Map", check::automap_docked, toggle_docked_map, needs::automap),
    separator(maps_menu),
    command(maps_menu, "Big Map", set_map_size, needs::automap, 13),
    command(maps_menu, "Medium Map", set_map_size, needs::automap, 9),
    command(maps_menu, "Small Map", set_map_size, needs::automap, 7),
    separator(maps_menu),
    command(maps_menu, "Increase Map Size", step_map_size, needs::automap, 1),
    command(maps_menu, "Decrease Map Size", step_map_size, needs::automap, -1),

    command(info_menu, "Ormhold &Web Site", open_web_page, needs::nothing, site),
    command(info_menu, "Player &Forums", open_web_page, needs::nothing, forums),
    command(info_menu, "&Help Search", open_web_page, needs::nothing, help_search),
    separator(info_menu),
    command(info_menu, "&Maps", open_web_page, needs::nothing, maps),
    command(info_menu, "&Quests", open_web_page, needs::nothing, quests),
    command(info_menu, "S&pells and Skills", open_web_page, needs::nothing, spells),
    command(info_menu, "&Shops and Stores", open_web_page, needs::nothing, shops),
    separator(info_menu),
    command(info_menu, "Game &Rules", open_web_page, needs::nothing, rules),
    command(info_menu, "All &Commands", open_web_page, needs::nothing, commands),
    command(info_menu, "S&ocials", open_web_page, needs::nothing, socials),
    command(info_menu, "F.A.&Q.", open_web_page, needs::nothing, faq),
    separator(info_menu),
    command(info_menu, "Recent &Changes", open_web_page, needs::nothing, changes),

    command(help_menu, "&Keyboard Shortcuts", keyboard_help, needs::input_window),
    command(help_menu, "&Basic Commands", basic_commands, needs::input_window),
    command(help_menu, "&More Commands", more_commands, needs::input_window),
    separator(help_menu),
    command(help_menu, "&About", about, needs::input_window),
};

// The count follows the table by itself. Ids follow it too, so inserting an entry raises the id of
// every later one; ids should therefore not be stored or written out as numbers.
const int32_t kest_mw_menu_item_count = sizeof kest_mw_menu_items / sizeof kest_mw_menu_items[0];

// Reverses the id calculation of the builder. The entry returned can have a null handler, as
// separators and "Not Connected" do, so the handler must be tested before it is called.
const kest_mw_menu_item* kest_mw_menu_item_for_id(int id) {
    int index = id - kest_mw_first_menu_id;
    // Ids outside the table's range, on either side, give null, so ids from other sources can be
    // passed in.
    if (index < 0 || index >= kest_mw_menu_item_count) return nullptr;
    return &kest_mw_menu_items[index];
}

// Searches the table, not the finished bar. It therefore returns an id for the speech settings
// even when the builder left those items out, and a caller has to allow for an id that the bar
// does not hold.
int kest_mw_menu_id_for_check(zconfig_check_item item) {
    for (int32_t i = 0; i < kest_mw_menu_item_count; ++i) {
        // The flag is tested first because the check field of a command or radio entry is not a
        // real setting. The first match wins, so a setting should have one entry.
        if (kest_mw_menu_items[i].has_check && kest_mw_menu_items[i].check == item) return kest_mw_first_menu_id + i;
    }
    // No entry shows this setting; -1 is not an id to pass on to the menu.
    return -1;
}

// Finds the one item to mark for a stored value. A value that the menu does not offer, such as 3
// for the layout, gives -1.
int kest_mw_menu_id_for_radio(zconfig_radio_group group, int32_t value) {
    for (int32_t i = 0; i < kest_mw_menu_item_count; ++i) {
        const kest_mw_menu_item& item = kest_mw_menu_items[i];
        // Group and value are both needed: 2 alone would fit Left Bottom, Horizontal and Red among
        // others.
        if (item.has_radio && item.radio == group && item.value == value) return kest_mw_first_menu_id + i;
    }
    return -1;
}

wxMenuBar* kest_mw_build_menu_bar(const kest_mw& mw) {
    auto* bar = new wxMenuBar();
    wxMenu* menus[kest_mw_menu_count];
    // Every menu exists before the table is read, so entries need not be sorted by menu, though
    // their order within a menu is the order shown.
    for (int32_t m = 0; m < kest_mw_menu_count; ++m) menus[m] = new wxMenu();
    // While this is set, entries go into the submenu; null means they go straight into the menu
    // they name.
    wxMenu* submenu_open = nullptr;
    const char* submenu_label = nullptr;
    for (int32_t i = 0; i < kest_mw_menu_item_count; ++i) {
        const kest_mw_menu_item& item = kest_mw_menu_items[i];
        // Speech entries are left out when there is no speech, whereas other entries with a
        // missing component are added but disabled. Skipping does not disturb the ids, since i
        // still counts the entry.
        if (item.needs == kest_mw_needs::speech && !mw.has_component(item.needs)) continue;
        // An open submenu takes precedence over the entry's own menu field.
        wxMenu* target = submenu_open ? submenu_open : menus[item.menu];
        // The id comes from the table position and not from the number of items added, which is
        // what lets kest_mw_menu_item_for_id find the entry again.
        int id = kest_mw_first_menu_id + i;
        switch (item.kind) {
        case kind::separator:
            target->AppendSeparator();
            // Inside the switch, continue moves on to the next table entry and so passes over the
            // Enable call, which would have no item with this id to act on.
            continue;
        case kind::submenu:
            // The new menu belongs to no parent until the end marker is reached, so each submenu
            // entry needs its submenu_end.
            submenu_open = new wxMenu();
            submenu_label = item.label;
            continue;
        case kind::submenu_end:
            // Attaching hands the submenu over to its parent menu, which deletes it later. It
            // takes its place among the parent's items now, at the end marker.
            menus[item.menu]->AppendSubMenu(submenu_open, wxString::FromUTF8(submenu_label));
            // Without this reset, the entries that follow would still land in the submenu just
            // attached.
            submenu_open = nullptr;
            continue;
        case kind::command:
            // wxWidgets reads the label's markers itself: an ampersand for the access letter, and
            // a tab before a shortcut such as Ctrl+F.
            target->Append(id, wxString::FromUTF8(item.label));
            break;
        case kind::check:
            target->AppendCheckItem(id, wxString::FromUTF8(item.label));
            break;
        case kind::radio:
            // wxWidgets joins neighbouring radio items into one group in which a single item is
            // marked. Each choice list must therefore stay unbroken in the table; in the group
            // display's submenu, the check item after Horizontal ends the group.
            target->AppendRadioItem(id, wxString::FromUTF8(item.label));
            break;
        }
        // An item is usable when it has a handler and the window has the component it needs. The
        // answer is taken once, while the bar is built, so a component created later does not
        // enable its items through this line.
        target->Enable(id, item.handler != nullptr && mw.has_component(item.needs));
    }
    // The bar takes over the menus here, so the local array can go out of scope without deleting
    // anything.
    for (int32_t m = 0; m < kest_mw_menu_count; ++m) bar->Append(menus[m], wxString::FromUTF8(kest_mw_menu_titles[m]));
    // The bar is not attached to a window yet; that, and with it the ownership, is left to the
    // caller.
    return bar;
}
