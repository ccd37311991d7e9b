/*
 * Holds the settings of the active character and carries each change to the menu marks and the
 * window. active_ points either at default_config_ or at the configuration owned by loaded_, and
 * is never null. A typical setter stores the value in active_, marks it through check or radio,
 * then tells view_; view_ and audio_ may be null, and the value is stored all the same. Most
 * setters change memory only: the character file is written by set_player_rules, by
 * save_character_config_file and when get_or_load replaces one character with another. The sound
 * and music switches live in system_, which saves itself.
 */
#include "config/zconfig.h"

#include "config/zconfig_audio.h"
#include "core/debug_log.h"

namespace {

bool is_one_of(int32_t value, std::initializer_list<int32_t> items) {
    for (int32_t item : items)
        if (value == item) return true;
    return false;
}

void warn_unsafe_name(const char* where, const char* name, const char* consequence) {
    // Prints at most 100 characters of the name, so an overlong one cannot flood the log.
    if (debug_level >= 1)
        debug_printf("Warning in ZConfig::%s(), name '%.100s' is not usable as a file name, %s.\n", where, name,
                     consequence);
}

}  // namespace

ZConfig& ZConfig::instance() {
    // Passing client_system_config() here makes that object exist first, so the reference held in
    // system_ stays valid for the manager's whole life.
    static ZConfig manager(client_system_config());
    return manager;
}

// active_ starts at default_config_, which is why the methods use it without a null check.
ZConfig::ZConfig(kest_client_system_config& system) : system_(system), active_(&default_config_) {}

ZConfig::~ZConfig() = default;

// Without a view there is no font in use, and a default config_font is returned.
config_font ZConfig::current_text_font() const { return view_ ? view_->text_font_in_use() : config_font{}; }

config_font ZConfig::current_button_font() const { return view_ ? view_->button_font_in_use() : config_font{}; }

// Only sets the mark in the window; storing the setting is up to the caller.
void ZConfig::check(zconfig_check_item item, bool on) {
    if (view_) view_->set_check(item, on);
}

// Only the mark gets the corrected value. The stored setting and the other view calls keep the
// number as it was given.
void ZConfig::radio(zconfig_radio_group group, int32_t value) {
    if (view_) view_->set_radio(group, radio_value(group, value));
}

// Replaces a value that has no menu entry by the group's default, so one entry is always marked. A
// colour code of 45 gives 2, and a background style of 6 gives 0.
int32_t ZConfig::radio_value(zconfig_radio_group group, int32_t value) {
    switch (group) {
    case zconfig_radio_group::button_colour:
    case zconfig_radio_group::background_colour:
        return is_one_of(value, {0, 1, 2, 40, 50, 60, 70, 80, 90}) ? value : 2;
    case zconfig_radio_group::background_style:
        return value >= 0 && value <= 5 ? value : 0;
    case zconfig_radio_group::layout:
    case zconfig_radio_group::group_display:
        return value >= 0 && value <= 2 ? value : 0;
    case zconfig_radio_group::font_colours:
        return value >= 0 && value <= 3 ? value : 0;
    }
    return 0;
}

// Returns the configuration for a name without making it active; the callers assign the result to
// active_. An empty name gives default_config_, an unusable one the active configuration, and the
// name already loaded gives the same object again. Any other name saves and replaces the loaded
// character, so at most one character configuration is in memory besides the default.
character_config* ZConfig::get_or_load(const char* name) {
    if (!name || !*name) return &default_config_;
    if (!character_name_is_file_safe(name)) {
        warn_unsafe_name("get_or_load", name, "keeping the active configuration");
        return active_;
    }
    if (loaded_) {
        if (loaded_->has_name(name)) {
            if (debug_level >= 2) debug_printf("ZConfig::get_or_load() - got already loaded config '%s'.\n", name);
            return loaded_.get();
        }
        // The previous character's changes exist only in memory, so they must be saved before
        // loaded_ is replaced below.
        save_character_config_file();
    }
    auto config = std::make_unique<character_config>(current_text_font(), current_button_font());
    if (fixme_temporary_extract_function(name, *config)) {
        if (debug_level >= 2) debug_printf("ZConfig::get_or_load() - load of config '%s' success.\n", name);
    } else {
        // A character without a readable configuration starts as a copy of the one loaded before,
        // or of the defaults when none is loaded.
        const character_config& base = loaded_ ? *loaded_ : default_config_;
        if (debug_level >= 2)
            debug_printf("ZConfig::get_or_load() - creating new config '%s' based on '%s'\n", name, base.name.c_str());
        config->copyfrom(base);
        // Set after copyfrom, so the new configuration ends with its own name and not that of its
        // base; otherwise a save could go to the wrong character.
        config->set_name(name);
    }
    // The active pointer never outlives what it points at.
    if (active_ == loaded_.get()) active_ = config.get();
    // Frees the previous configuration, so base and any pointer returned by an earlier call for
    // that character are invalid from here on.
    loaded_ = std::move(config);
    return loaded_.get();
}

// Chooses the configuration to use before a character logs in. Unlike get_or_load, which keeps the
// active one, an unusable name falls back to default_config_ here. Only the fonts are applied;
// theme and marks need apply_theme and apply_all.
void ZConfig::setup_default_config(const char* name) {
    if (!name || !*name) {
        if (debug_level >= 3)
            debug_printf("ZConfig::setup_default_config() - no previous config specified, using default.\n");
        active_ = &default_config_;
    } else if (!character_name_is_file_safe(name)) {
        warn_unsafe_name("setup_default_config", name, "using default");
        active_ = &default_config_;
    } else {
        if (debug_level >= 3)
            debug_printf("ZConfig::setup_default_config() - trying to use previous config '%s'.\n", name);
        active_ = get_or_load(name);
    }
    apply_fonts();
}

// Sends the active configuration's fonts to the window, text and button font first, then the
// compact variant.
void ZConfig::apply_fonts() {
    if (!view_) return;
    view_->apply_text_font({active_->font, active_->font_size});
    view_->apply_button_font({active_->button_font, active_->button_font_size});
    view_->set_compact_font(active_->compact_mode != 0);
}

// Saves loaded_, not active_. Changes made while default_config_ is active are therefore not
// written by this, and a configuration without a name is skipped.
void ZConfig::save_character_config_file() {
    if (loaded_ && !loaded_->name.empty()) {
        if (debug_level >= 3)
            debug_printf("ZConfig::save_character_config_file() - config name '%s'\n", loaded_->name.c_str());
        loaded_->save_config_xml();
    } else if (debug_level >= 3) {
        debug_printf("ZConfig::save_character_config_file() - no config loaded, doing nothing.\n");
    }
}

// Switches to a character: load, apply theme, settings and fonts, then remember the name. With an
// unusable name nothing is switched or remembered. active_ must be set first, because the apply
// methods all read from it.
void ZConfig::activate_session_config(const char* character_name) {
    if (!character_name_is_file_safe(character_name)) {
        warn_unsafe_name("activate_session_config", character_name ? character_name : "",
                         "configuration not switched");
        return;
    }
    active_ = get_or_load(character_name);
    apply_theme();
    apply_all();
    apply_fonts();
    if (view_) {
        // Reads back what the window really uses after apply_fonts, so that the configuration
        // records the font on display even if it differs from the one requested.
        active_->set_font_from(view_->text_font_in_use());
        active_->set_button_font_from(view_->button_font_in_use());
    }
    // Writes the system configuration only when the name differs from the one remembered.
    system_.set_session_name(character_name);
}

// Marks the three theme choices and has the window draw them. The marks go through radio and may
// be corrected; the view gets the stored numbers.
void ZConfig::apply_theme() {
    radio(zconfig_radio_group::button_colour, active_->current_theme);
    radio(zconfig_radio_group::background_colour, active_->current_background_theme);
    radio(zconfig_radio_group::background_style, active_->theme_bg_setting);
    if (!view_) return;
    view_->apply_button_theme(active_->current_theme);
    view_->apply_background(active_->current_background_theme, active_->theme_bg_setting);
}

void ZConfig::apply_vital_bars() {
    if (!view_) return;
    const character_config& c = *active_;
    view_->set_vital_bars(c.hpbar_enable != 0, c.exp_display != 0, c.enemy_hpbar_enable != 0);
    // The display is shown when at least one of the three bars is on, for example with only
    // exp_display set. Before login its visibility is left alone and only the three flags are
    // passed on.
    if (view_->logged_in()) view_->show_vital_display(c.hpbar_enable || c.exp_display || c.enemy_hpbar_enable);
}

// Brings the whole window in line with the active configuration, after a switch or a reset to
// defaults. It marks the theme choices but does not draw them, so callers run apply_theme first. A
// new check-mark setting needs a row in the table, or its mark keeps showing the previous
// character's value.
void ZConfig::apply_all() {
    if (!view_) return;
    const character_config& c = *active_;
    const struct {
        zconfig_check_item item;
        int32_t value;
    } marks[] = {
        {zconfig_check_item::keypad_walking, c.keypad_walking},
        {zconfig_check_item::url_hotlinking, c.url_hotlinking},
        {zconfig_check_item::compact_mode, c.compact_mode},
        {zconfig_check_item::cmd_pushthrough, c.cmd_pushthrough},
        {zconfig_check_item::local_echo, c.local_echo},
        {zconfig_check_item::cmd_separator, c.cmd_separator},
        {zconfig_check_item::button_tooltips, c.button_tooltips},
        {zconfig_check_item::direction_button_enable, c.direction_button_enable},
        {zconfig_check_item::hint_button_enable, c.hint_button_enable},
        {zconfig_check_item::fkey_button_display, c.fkey_button_display},
        {zconfig_check_item::status_bar, c.status_bar},
        {zconfig_check_item::sky_bar, c.sky_bar},
        {zconfig_check_item::exp_display, c.exp_display},
        {zconfig_check_item::hpbar_enable, c.hpbar_enable},
        {zconfig_check_item::enemy_hpbar_enable, c.enemy_hpbar_enable},
        {zconfig_check_item::popup_display, c.popup_display},
        {zconfig_check_item::mw_scrollbar_enable, c.mw_scrollbar_enable},
        {zconfig_check_item::locking_scrollback_enable, c.locking_scrollback_enable},
        {zconfig_check_item::group_status_inverted_bars, c.group_status_inverted_bars},
        {zconfig_check_item::automap_display, c.automap_display},
        {zconfig_check_item::automap_docked, c.automap_docked},
        {zconfig_check_item::channel_window_enable, c.channel_window_enable},
        {zconfig_check_item::channel_window_dupe, c.channel_window_dupe},
        {zconfig_check_item::colorflash_enable, c.colorflash_enable},
        {zconfig_check_item::auto_reconnect, c.auto_reconnect},
        {zconfig_check_item::enable_sounds, system_.system_audio_enable},
        {zconfig_check_item::enable_music, system_.system_music_enable},
        {zconfig_check_item::timestamps, c.timestamps},
        {zconfig_check_item::split_scrollback, c.split_scrollback},
        {zconfig_check_item::speech_game_text, c.speech_game_text},
        {zconfig_check_item::speech_channels, c.speech_channels},
        {zconfig_check_item::speech_unfocused, c.speech_unfocused},
    };
    // Settings are stored as integers; anything other than 0 counts as on.
    for (const auto& mark : marks) view_->set_check(mark.item, mark.value != 0);
    radio(zconfig_radio_group::layout, c.current_layout);
    radio(zconfig_radio_group::group_display, c.group_status_display);
    radio(zconfig_radio_group::button_colour, c.current_theme);
    radio(zconfig_radio_group::background_colour, c.current_background_theme);
    radio(zconfig_radio_group::background_style, c.theme_bg_setting);
    radio(zconfig_radio_group::font_colours, c.font_colors_setting);

    view_->set_editor_keypad_walking(c.keypad_walking != 0);
    view_->set_editor_pushthrough(c.cmd_pushthrough != 0);
    view_->set_tooltips_enabled(c.button_tooltips != 0);
    view_->set_compact_font(c.compact_mode != 0);
    view_->set_url_hotlinking(c.url_hotlinking != 0);
    view_->show_timestamps(c.timestamps != 0);
    view_->set_split_scrollback(c.split_scrollback != 0);
    view_->set_scrollback_lines(c.scrollback_lines);
    view_->select_palette(c.font_colors_setting);
    view_->set_automap_size(c.automap_size);
    view_->place_automap_and_group_display();
    view_->show_main_scrollbar(c.mw_scrollbar_enable != 0);
    view_->show_channel_window(c.channel_window_enable != 0);
    apply_vital_bars();
    if (view_->logged_in()) view_->show_status_bar(c.status_bar != 0);
    view_->apply_player_rules();
    // Comes last, after the calls above have passed on the settings that affect the arrangement.
    view_->mark_layout_dirty();
}

// Replaces the whole list and, unlike most setters, saves at once. The window is told afterwards
// so that it takes up the new rules.
void ZConfig::set_player_rules(const std::vector<kest_player_rule>& rules) {
    active_->rules = rules;
    save_character_config_file();
    if (view_) view_->apply_player_rules();
}

// Resets the active configuration in memory and shows the result. It neither saves nor calls
// apply_fonts.
void ZConfig::use_default_preferences() {
    active_->load_defaults();
    apply_theme();
    apply_all();
}

// Turns sound effects on or off for the whole installation. If the output cannot be started, on
// becomes false and the method runs to its end: the stored switch was already off and stays so,
// and the mark is cleared again in case the menu had set it. Without audio_ the choice is still
// stored and marked.
void ZConfig::SetSystemAudio(bool on) {
    if ((system_.system_audio_enable != 0) == on) return;
    if (on && audio_ && !audio_->output_enabled() && !audio_->start_output()) {
        if (debug_level >= 1) debug_printf("ZConfig::SetSystemAudio() - unable to start audio.  Disabling.\n");
        on = false;
    }
    // Effects and music share one output, so it is stopped only when music is off too. With music
    // still on, only the effects are suspended below.
    if (!on && audio_ && !system_.system_music_enable) audio_->stop_output();
    system_.set_system_audio_enable(on ? 1 : 0);
    if (audio_) audio_->set_effects_suspended(!on);
    check(zconfig_check_item::enable_sounds, system_.system_audio_enable != 0);
}

// The counterpart of SetSystemAudio for music: the same order of steps, but the output keeps
// running while system_audio_enable is on.
void ZConfig::SetSystemMusic(bool on) {
    if ((system_.system_music_enable != 0) == on) return;
    if (on && audio_ && !audio_->output_enabled() && !audio_->start_output()) {
        if (debug_level >= 1) debug_printf("ZConfig::SetSystemMusic() - unable to start audio.  Disabling.\n");
        on = false;
    }
    if (!on && audio_ && !system_.system_audio_enable) audio_->stop_output();
    system_.set_system_music_enable(on ? 1 : 0);
    if (audio_) audio_->set_music_suspended(!on);
    check(zconfig_check_item::enable_music, system_.system_music_enable != 0);
}

// Returns a copy, so changing it does not change the configuration. For an unknown name it returns
// default values under that name, cut to max_name, without storing them; set_popup_geometry does
// that. A null name counts as empty.
popup_geometry ZConfig::get_popup_geometry(const char* name) const {
    for (const popup_geometry& entry : active_->popup_windows)
        if (entry.name == (name ? name : "")) return entry;
    popup_geometry fresh;
    fresh.name = name ? name : "";
    if (fresh.name.size() > popup_geometry::max_name) fresh.name.resize(popup_geometry::max_name);
    return fresh;
}

// Lets a caller tell a stored entry from the default one that get_popup_geometry makes up.
bool ZConfig::has_popup_geometry(const char* name) const {
    for (const popup_geometry& entry : active_->popup_windows)
        if (entry.name == (name ? name : "")) return true;
    return false;
}

void ZConfig::set_popup_geometry(const popup_geometry& entry) {
    popup_geometry copy = entry;
    // Cut before the search, so the name is compared in the form in which it is stored and a long
    // name updates its entry instead of adding another.
    if (copy.name.size() > popup_geometry::max_name) copy.name.resize(popup_geometry::max_name);
    for (popup_geometry& stored : active_->popup_windows) {
        if (stored.name == copy.name) {
            stored = copy;
            return;
        }
    }
    // New entries go to the front; an existing one is overwritten in its place.
    active_->popup_windows.insert(active_->popup_windows.begin(), copy);
}

void ZConfig::set_font_from(const config_font& font_in_use) { active_->set_font_from(font_in_use); }

void ZConfig::set_button_font_from(const config_font& font_in_use) { active_->set_button_font_from(font_in_use); }

// Check-mark settings.

void ZConfig::set_keypad_walking(bool on) {
    active_->keypad_walking = on;
    check(zconfig_check_item::keypad_walking, on);
    if (view_) view_->set_editor_keypad_walking(on);
}

void ZConfig::set_cmd_pushthrough(bool on) {
    active_->cmd_pushthrough = on;
    check(zconfig_check_item::cmd_pushthrough, on);
    // Before login only the setting and its mark change; the editor is left as it is.
    if (view_ && view_->logged_in()) view_->set_editor_pushthrough(on);
}

void ZConfig::set_local_echo(bool on) {
    active_->local_echo = on;
    check(zconfig_check_item::local_echo, on);
}

void ZConfig::set_timestamps(bool on) {
    active_->timestamps = on;
    check(zconfig_check_item::timestamps, on);
    if (view_) view_->show_timestamps(on);
}

void ZConfig::set_split_scrollback(bool on) {
    active_->split_scrollback = on;
    check(zconfig_check_item::split_scrollback, on);
    if (view_) view_->set_split_scrollback(on);
}

// Needs no view call of its own: marking the item is what makes the window read the speech
// settings again, so the value must be stored first.
void ZConfig::set_speech_game_text(bool on) {
    active_->speech_game_text = on;
    check(zconfig_check_item::speech_game_text, on);
}

void ZConfig::set_speech_channels(bool on) {
    active_->speech_channels = on;
    check(zconfig_check_item::speech_channels, on);
}

void ZConfig::set_speech_unfocused(bool on) {
    active_->speech_unfocused = on;
    check(zconfig_check_item::speech_unfocused, on);
}

// Has no mark of its own, so it marks speech_channels again with its unchanged value.
void ZConfig::set_speech_quiet_channels(const std::string& names) {
    active_->speech_quiet_channels = names;
    // The window reads every speech setting again when one of them is marked.
    check(zconfig_check_item::speech_channels, active_->speech_channels != 0);
}

void ZConfig::set_cmd_separator(bool on) {
    active_->cmd_separator = on;
    check(zconfig_check_item::cmd_separator, on);
}

void ZConfig::set_locking_scrollback_enable(bool on) {
    active_->locking_scrollback_enable = on;
    check(zconfig_check_item::locking_scrollback_enable, on);
}

void ZConfig::set_colorflash_enable(bool on) {
    active_->colorflash_enable = on;
    check(zconfig_check_item::colorflash_enable, on);
}

void ZConfig::set_auto_reconnect(bool on) {
    active_->auto_reconnect = on;
    check(zconfig_check_item::auto_reconnect, on);
}

void ZConfig::set_button_tooltips(bool on) {
    active_->button_tooltips = on;
    check(zconfig_check_item::button_tooltips, on);
    if (view_) view_->set_tooltips_enabled(on);
}

void ZConfig::set_compact_mode(bool on) {
    active_->compact_mode = on;
    check(zconfig_check_item::compact_mode, on);
    if (!view_) return;
    view_->set_compact_font(on);
    view_->mark_layout_dirty();  // line heights change
}

void ZConfig::set_scrollback_lines(int32_t lines) {
    // A value out of range is ignored and the old one stays; it is not moved to the nearest limit.
    if (lines < character_config::min_scrollback_lines || lines > character_config::max_scrollback_lines) return;
    active_->scrollback_lines = lines;
    if (view_) view_->set_scrollback_lines(lines);
}

void ZConfig::set_url_hotlinking(bool on) {
    active_->url_hotlinking = on;
    check(zconfig_check_item::url_hotlinking, on);
    if (view_) view_->set_url_hotlinking(on);
}

void ZConfig::set_channel_window_dupe(bool on) { active_->channel_window_dupe = on; }

void ZConfig::set_group_status_inverted_bars(bool on) {
    active_->group_status_inverted_bars = on;
    check(zconfig_check_item::group_status_inverted_bars, on);
}

// Settings that change the arrangement; nothing happens when unchanged.

namespace {

// Stores the flag; true when it changed.
bool store_changed(int32_t& field, int32_t value) {
    // A bool arrives here as 0 or 1, so a stored 2 counts as changed when the setting is switched
    // on, and is replaced by 1.
    if (field == value) return false;
    field = value;
    return true;
}

}  // namespace

// The early return saves the window a new layout when nothing changed. The setters below follow
// the same pattern.
void ZConfig::set_direction_button_enable(bool on) {
    if (!store_changed(active_->direction_button_enable, on)) return;
    check(zconfig_check_item::direction_button_enable, on);
    if (view_) view_->mark_layout_dirty();
}

void ZConfig::set_hint_button_enable(bool on) {
    if (!store_changed(active_->hint_button_enable, on)) return;
    check(zconfig_check_item::hint_button_enable, on);
    if (view_) view_->mark_layout_dirty();
}

void ZConfig::set_fkey_button_display(bool on) {
    if (!store_changed(active_->fkey_button_display, on)) return;
    check(zconfig_check_item::fkey_button_display, on);
    if (view_) view_->mark_layout_dirty();
}

void ZConfig::set_popup_display(bool on) {
    if (!store_changed(active_->popup_display, on)) return;
    check(zconfig_check_item::popup_display, on);
    if (view_) view_->mark_layout_dirty();
}

void ZConfig::set_channel_window_enable(bool on) {
    if (!store_changed(active_->channel_window_enable, on)) return;
    check(zconfig_check_item::channel_window_enable, on);
    if (!view_) return;
    // The window part is shown or hidden before the layout is marked, so the new arrangement takes
    // it into account.
    view_->show_channel_window(on);
    view_->mark_layout_dirty();
}

void ZConfig::set_mw_scrollbar_enable(bool on) {
    if (!store_changed(active_->mw_scrollbar_enable, on)) return;
    check(zconfig_check_item::mw_scrollbar_enable, on);
    if (!view_) return;
    view_->show_main_scrollbar(on);
    view_->mark_layout_dirty();
}

void ZConfig::set_status_bar(bool on) {
    if (!store_changed(active_->status_bar, on)) return;
    check(zconfig_check_item::status_bar, on);
    if (!view_) return;
    // Before login the bar itself is not touched; apply_all shows it according to the stored
    // setting once logged in.
    if (view_->logged_in()) view_->show_status_bar(on);
    view_->mark_layout_dirty();
}

void ZConfig::set_sky_bar(bool on) {
    if (!store_changed(active_->sky_bar, on)) return;
    check(zconfig_check_item::sky_bar, on);
    if (!view_) return;
    if (view_->logged_in()) view_->show_sky_bar(on);
    view_->mark_layout_dirty();
}

void ZConfig::set_hpbar_enable(bool on) {
    if (!store_changed(active_->hpbar_enable, on)) return;
    check(zconfig_check_item::hpbar_enable, on);
    // Reads all three bar flags from active_, so it has to follow store_changed. Turning this bar
    // off hides the display only if the other two are off as well.
    apply_vital_bars();
    if (view_) view_->mark_layout_dirty();
}

void ZConfig::set_exp_display(bool on) {
    if (!store_changed(active_->exp_display, on)) return;
    check(zconfig_check_item::exp_display, on);
    apply_vital_bars();
    if (view_) view_->mark_layout_dirty();
}

void ZConfig::set_enemy_hpbar_enable(bool on) {
    if (!store_changed(active_->enemy_hpbar_enable, on)) return;
    check(zconfig_check_item::enemy_hpbar_enable, on);
    apply_vital_bars();
    if (view_) view_->mark_layout_dirty();
}

void ZConfig::set_group_status_display(int32_t mode) {
    if (!store_changed(active_->group_status_display, mode)) return;
    radio(zconfig_radio_group::group_display, mode);
    if (!view_) return;
    // Mode 0 hides the display at once; the other modes are left to the next layout.
    if (mode == 0) view_->hide_group_display();
    view_->mark_layout_dirty();
}

// Moving to another layout also places the automap and group display anew and applies the
// background again, before the layout is marked.
void ZConfig::set_current_layout(int32_t layout) {
    if (!store_changed(active_->current_layout, layout)) return;
    radio(zconfig_radio_group::layout, layout);
    if (!view_) return;
    view_->place_automap_and_group_display();
    view_->apply_background(active_->current_background_theme, active_->theme_bg_setting);
    view_->mark_layout_dirty();
}

void ZConfig::set_current_theme(int32_t colour_code) {
    if (!store_changed(active_->current_theme, colour_code)) return;
    radio(zconfig_radio_group::button_colour, colour_code);
    // The window gets the code as given, while the mark above may show the corrected one: 45 is
    // passed on here, but 2 is marked.
    if (view_) view_->apply_button_theme(colour_code);
}

void ZConfig::set_current_background_theme(int32_t colour_code) {
    if (!store_changed(active_->current_background_theme, colour_code)) return;
    radio(zconfig_radio_group::background_colour, colour_code);
    // The view takes colour and style together, so the style comes from the stored setting;
    // set_theme_bg_setting does the reverse.
    if (view_) view_->apply_background(colour_code, active_->theme_bg_setting);
}

void ZConfig::set_theme_bg_setting(int32_t style) {
    if (!store_changed(active_->theme_bg_setting, style)) return;
    radio(zconfig_radio_group::background_style, style);
    if (view_) view_->apply_background(active_->current_background_theme, style);
}

void ZConfig::set_font_colors_setting(int32_t setting) {
    if (!store_changed(active_->font_colors_setting, setting)) return;
    radio(zconfig_radio_group::font_colours, setting);
    // Passes the setting unchanged; only the mark is limited to 0 to 3.
    if (view_) view_->select_palette(setting);
}

// Plain values.

// Every way of switching the automap (menu, keys, the "automap" command, a
// server "config" event) goes through these two, so the window follows here.
void ZConfig::set_automap_docked(bool on) {
    if (!store_changed(active_->automap_docked, on)) return;
    check(zconfig_check_item::automap_docked, on);
    if (!view_) return;
    // Placement reads the new state, so it follows the store, and the layout is marked once the
    // parts are in place.
    view_->place_automap_and_group_display();
    view_->mark_layout_dirty();
}

void ZConfig::set_automap_display(bool on) {
    if (!store_changed(active_->automap_display, on)) return;
    check(zconfig_check_item::automap_display, on);
    if (!view_) return;
    view_->place_automap_and_group_display();
    view_->mark_layout_dirty();
}

// Stores the size without telling the window; apply_all passes it on with set_automap_size.
void ZConfig::set_automap_size(int32_t size) { active_->automap_size = size; }

// Stores the number without a range check and marks the layout even when the value is the same.
void ZConfig::set_channel_window_height(int32_t percent) {
    active_->channel_window_height = percent;
    if (view_) view_->mark_layout_dirty();
}

// Works like set_channel_window_height, but the value is in pixels and not a percentage.
void ZConfig::set_input_height(int32_t pixels) {
    active_->input_height = pixels;
    if (view_) view_->mark_layout_dirty();
}
