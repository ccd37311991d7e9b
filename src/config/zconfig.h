// The configuration manager: owns the character configurations, decides
// which one is active, switches to a character's own one at login, saves it,
// and offers one getter and one setter per setting to the rest of the client.
//
// Start-up: after the system configuration is loaded, setup_default_config()
// activates the configuration it names. At login the session calls
// activate_session_config() with the character's name. Every five minutes and
// at exit the main window stores the popup geometry and calls
// save_character_config_file().
//
// Character names become file names only when character_name_is_file_safe();
// any other name leaves the active configuration as it is, with a warning.
// Setters store the value in the active configuration, then make it visible
// through the attached zconfig_view (config/zconfig_view.h). GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "config/character_config.h"
#include "config/system_config.h"
#include "config/zconfig_view.h"

class zconfig_audio;

class ZConfig {
public:
    // The process-wide manager, bound to client_system_config(); created on first use.
    static ZConfig& instance();

    explicit ZConfig(kest_client_system_config& system);
    ~ZConfig();
    ZConfig(const ZConfig&) = delete;
    ZConfig& operator=(const ZConfig&) = delete;

    // Null detaches. The objects must outlive their attachment.
    void attach_view(zconfig_view* view) { view_ = view; }
    void attach_audio(zconfig_audio* audio) { audio_ = audio; }

    // The configuration of the named character: the loaded one when it has
    // that name, else (after saving the loaded one) its file, else a copy of
    // the loaded (or default) configuration under the new name. A null or
    // empty name gives the default configuration; a name that is not file-safe
    // gives the active one.
    character_config* get_or_load(const char* name);
    // Start-up activation with the system configuration's curr_config.
    void setup_default_config(const char* name);
    void save_character_config_file();
    // Login: activate the character's configuration, apply it to the windows
    // and remember it for the next start-up.
    void activate_session_config(const char* character_name);
    // The Preferences menu's sound and music switches.
    void SetSystemAudio(bool on);
    void SetSystemMusic(bool on);
    // The active configuration's fonts and compact mode onto the text and button fonts.
    void apply_fonts();
    // Every check mark, radio item and dependent window state from the active configuration.
    void apply_all();
    // "Use Default Preferences": defaults for everything but the name and fonts, then apply_all().
    void use_default_preferences();

    const character_config& active_config() const { return *active_; }
    const character_config& default_config() const { return default_config_; }

    // Getters, from the active configuration.
    const std::string& get_name() const { return active_->name; }
    const std::string& get_font() const { return active_->font; }
    int32_t get_font_size() const { return active_->font_size; }
    const std::string& get_button_font() const { return active_->button_font; }
    int32_t get_button_font_size() const { return active_->button_font_size; }
    int32_t get_keypad_walking() const { return active_->keypad_walking; }
    int32_t get_url_hotlinking() const { return active_->url_hotlinking; }
    int32_t get_scrollback_lines() const { return active_->scrollback_lines; }
    int32_t get_compact_mode() const { return active_->compact_mode; }
    int32_t get_cmd_pushthrough() const { return active_->cmd_pushthrough; }
    int32_t get_local_echo() const { return active_->local_echo; }
    int32_t get_cmd_separator() const { return active_->cmd_separator; }
    int32_t get_button_tooltips() const { return active_->button_tooltips; }
    int32_t get_direction_button_enable() const { return active_->direction_button_enable; }
    int32_t get_hint_button_enable() const { return active_->hint_button_enable; }
    int32_t get_fkey_button_display() const { return active_->fkey_button_display; }
    int32_t get_status_bar() const { return active_->status_bar; }
    int32_t get_sky_bar() const { return active_->sky_bar; }
    int32_t get_exp_display() const { return active_->exp_display; }
    int32_t get_hpbar_enable() const { return active_->hpbar_enable; }
    int32_t get_enemy_hpbar_enable() const { return active_->enemy_hpbar_enable; }
    int32_t get_popup_display() const { return active_->popup_display; }
    int32_t get_mw_scrollbar_enable() const { return active_->mw_scrollbar_enable; }
    int32_t get_locking_scrollback_enable() const { return active_->locking_scrollback_enable; }
    int32_t get_group_status_display() const { return active_->group_status_display; }
    int32_t get_group_status_inverted_bars() const { return active_->group_status_inverted_bars; }
    int32_t get_current_layout() const { return active_->current_layout; }
    int32_t get_current_theme() const { return active_->current_theme; }
    int32_t get_current_background_theme() const { return active_->current_background_theme; }
    int32_t get_font_colors_setting() const { return active_->font_colors_setting; }
    int32_t get_theme_bg_setting() const { return active_->theme_bg_setting; }
    int32_t get_automap_docked() const { return active_->automap_docked; }
    int32_t get_automap_display() const { return active_->automap_display; }
    int32_t get_automap_size() const { return active_->automap_size; }
    int32_t get_input_height() const { return active_->input_height; }
    int32_t get_channel_window_enable() const { return active_->channel_window_enable; }
    int32_t get_channel_window_height() const { return active_->channel_window_height; }
    int32_t get_channel_window_dupe() const { return active_->channel_window_dupe; }
    int32_t get_colorflash_enable() const { return active_->colorflash_enable; }
    int32_t get_timestamps() const { return active_->timestamps; }
    int32_t get_split_scrollback() const { return active_->split_scrollback; }
    int32_t get_speech_game_text() const { return active_->speech_game_text; }
    int32_t get_speech_channels() const { return active_->speech_channels; }
    int32_t get_speech_unfocused() const { return active_->speech_unfocused; }
    const std::string& get_speech_quiet_channels() const { return active_->speech_quiet_channels; }
    int32_t get_auto_reconnect() const { return active_->auto_reconnect; }
    int32_t get_system_audio_enable() const { return system_.system_audio_enable; }
    int32_t get_system_music_enable() const { return system_.system_music_enable; }
    const std::vector<kest_player_rule>& get_player_rules() const { return active_->rules; }
    // The stored place of the named popup window, or the defaults (48, 48, no size).
    popup_geometry get_popup_geometry(const char* name) const;
    // True when the active configuration holds a place for this popup.
    bool has_popup_geometry(const char* name) const;

    // Setters. Check-mark settings also set their mark; the window effect of each is noted.
    void set_keypad_walking(bool on);             // also the input editor
    void set_cmd_pushthrough(bool on);            // also the input editor, while logged in
    void set_local_echo(bool on);
    void set_cmd_separator(bool on);
    void set_locking_scrollback_enable(bool on);
    void set_colorflash_enable(bool on);
    void set_timestamps(bool on);                 // also the text displays' gutters
    void set_split_scrollback(bool on);           // also the text displays
    void set_speech_game_text(bool on);
    void set_speech_channels(bool on);
    void set_speech_unfocused(bool on);
    // Channel names separated by commas.
    void set_speech_quiet_channels(const std::string& names);
    void set_auto_reconnect(bool on);
    void set_button_tooltips(bool on);            // also every button
    void set_compact_mode(bool on);               // also the display fonts
    void set_url_hotlinking(bool on);             // also the text displays
    // Also every text display; a value outside the allowed range changes nothing.
    void set_scrollback_lines(int32_t lines);
    void set_channel_window_dupe(bool on);        // value only
    // These do nothing when the value is unchanged, and mark the layout dirty.
    void set_direction_button_enable(bool on);
    void set_hint_button_enable(bool on);
    void set_fkey_button_display(bool on);
    void set_popup_display(bool on);
    void set_channel_window_enable(bool on);      // also shows or hides the channel window
    void set_mw_scrollbar_enable(bool on);        // also the main display's scroll bar
    void set_status_bar(bool on);                 // shown or hidden at once while logged in
    void set_sky_bar(bool on);                    // likewise
    void set_hpbar_enable(bool on);               // these three: the bars drawn, and while
    void set_exp_display(bool on);                //   logged in the vital-bar display shown
    void set_enemy_hpbar_enable(bool on);         //   when any of them is set
    void set_group_status_display(int32_t mode);  // 0 also hides the group display
    void set_current_layout(int32_t layout);      // also re-places automap and group display
    // Themes and palette: nothing when unchanged; the radio item, then the window.
    void set_current_theme(int32_t colour_code);
    void set_current_background_theme(int32_t colour_code);
    void set_theme_bg_setting(int32_t style);
    void set_font_colors_setting(int32_t setting);  // also the palette
    // The automap: nothing when unchanged; the check mark, then the automap re-placed and the layout dirty.
    void set_automap_docked(bool on);
    void set_automap_display(bool on);
    // Replaces the active configuration's rules, saves it and applies them.
    void set_player_rules(const std::vector<kest_player_rule>& rules);
    // Plain values.
    void set_automap_size(int32_t size);
    void set_channel_window_height(int32_t percent);  // marks the layout dirty
    void set_input_height(int32_t pixels);            // marks the layout dirty
    void set_group_status_inverted_bars(bool on);     // check mark only
    // Replaces the stored place of the popup window with the entry's name, or adds it.
    void set_popup_geometry(const popup_geometry& entry);
    void set_font_from(const config_font& font_in_use);
    void set_button_font_from(const config_font& font_in_use);

    // The radio value a setting selects: codes without a menu item fall back
    // to Red (colours), None (styles), Embedded (layouts), Off (group display), Default (palette).
    static int32_t radio_value(zconfig_radio_group group, int32_t value);

private:
    config_font current_text_font() const;
    config_font current_button_font() const;
    void check(zconfig_check_item item, bool on);
    void radio(zconfig_radio_group group, int32_t value);
    void apply_theme();
    void apply_vital_bars();

    kest_client_system_config& system_;
    std::unique_ptr<character_config> loaded_;
    character_config default_config_;
    character_config* active_;
    zconfig_view* view_ = nullptr;
    zconfig_audio* audio_ = nullptr;
};
