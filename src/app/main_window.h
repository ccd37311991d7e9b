// kest_mw: the client's one top-level window. It owns every panel, places
// them for the active character configuration, carries the menu bar, runs
// the main loop from its timer (every 20 ms while anything is due, asleep
// otherwise: app/loop_sleeper.h), shows short notices in the main text
// display and coordinates the shutdown.
//
// Every panel has its place in the layout arithmetic; menu items whose
// component is missing stay disabled.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "app/main_window_layout.h"
#include "app/main_window_menus.h"
#include "app/main_window_notices.h"
#include "app/shutdown_countdown.h"
#include "app/typing_pace.h"
#include "config/zconfig_view.h"
#include "core/notice_output.h"
#include "draw/bitmap.h"
#include "panels/frame.h"

class kest_ansi_display;
class kest_automap_display;
class kest_automap_frame;
class kest_channel_window;
class kest_group_display;
class kest_mw_audio;
class kest_confirm_dialogs;
class kest_main_ansi_display;
class kest_mw_session;
class kest_player_rules;
class kest_status_bar;
class kest_status_display;
class kest_button_host;
class kest_direction_buttons;
class kest_hint_buttons;
class kest_loop_sleeper;
class kest_fkey_manager;
class kest_popup_manager;
class kest_screen_reader_views;
class kest_session_log;
class kest_speech_route;

class kest_mw : public kest_frame, public zconfig_view, public kest_notice_output {
public:
    static constexpr int main_loop_timer_id = 114;
    static constexpr int save_timer_id = 115;
    static constexpr int main_loop_period_ms = 20;
    static constexpr int save_period_ms = 300000;

    // The boot routine passes "Ormhold", the default position and 984 x 728.
    kest_mw(const wxString& title, const wxPoint& position, const wxSize& size);
    ~kest_mw() override;

    // Places every panel; the next tick does it when layout_dirty is set.
    void layout();
    void notify_of_resize() override;

    // Notices. queue_notice shows the text on the next tick (safe inside any
    // handler and during start-up); the others write into the main display now.
    void queue_notice(const char* text) {
        notices_.queue(text);
        wake_loop();
    }
    void begin_notice();
    void write_notice_text(const char* text) override;
    void show_notice(const char* text);

    // After a click on a button or panel: gives the input line the focus
    // (now and again on the next tick). 0 when the window is inside a popup
    // window, or has no parent; null logs an error.
    int transfer_focus_main(wxWindow* window);

    // The find bar over the channel tab the player last clicked into, else
    // over the main display (main_window_find.cpp).
    void open_find();

    // Renders the cached background surface when the size or theme needs it.
    void redraw_background();

    // The main loop sleeps while nothing is due (app/loop_sleeper.h); toolkit
    // events wake it by themselves. Work queued outside any event or tick
    // (a notice) wakes it here, onto its 20 ms rhythm.
    void wake_loop();
    // Work was added from another thread: wakes the loop on the GUI thread.
    static void wake_from_any_thread();
    bool loop_asleep() const;

    // Every exit path ends here: the 20-tick shutdown countdown starts.
    void system_shutdown_handler();

    // Asking before leaving (exit_confirmation.h): the close box, File / Save
    // and Quit, File / Disconnect, and the disconnect dialog on its own.
    void verify_program_exit();
    void menu_file_save_and_quit();
    void menu_file_disconnect();
    void verify_disconnect();
    kest_confirm_dialogs* confirm_dialogs() const { return dialogs_.get(); }

    // The Save Logfile dialog, and the saving it does: HTML unless plain is set;
    // the result (saved or not) is written to the main display.
    void save_logfile();
    bool save_log_to_file(const char* path, bool plain);

    // The session log (main_window_session_log.cpp): every line the main
    // display shows, written to a file as it arrives until stopped, across
    // reconnects. Starting says so in the main display, as does an error;
    // with_scrollback first writes what the scrollback holds.
    void start_session_log(const std::string& path, bool with_scrollback);
    void stop_session_log();
    // File / Log Session to File...: the file dialog, or stopping a running log.
    void menu_log_session();
    // Lines the player's rules hid from the display, for the log still to take.
    void log_unshown_line(std::string_view line);
    kest_session_log& session_log();

    // Empties the main display's scrollback and removes every channel tab.
    void clear_scrollback();
    // Font size steps of the Themes menu; smaller stops at 3 points.
    void change_text_font_size(int32_t delta);
    // Themes / Change Font and Change Button/UI Font: the font chooser on the
    // font in use; on OK the chosen font applies at once and is stored in the
    // character configuration (face and size).
    void choose_text_font();
    void choose_button_font();
    void apply_chosen_text_font(const wxFont& chosen);
    void apply_chosen_button_font(const wxFont& chosen);
    // Opens a web link on the next tick and, when the browser started, shows the notice then.
    void open_link_with_notice(const char* address, const char* notice);

    // Requests from the main display.
    void paste_into_input();
    void refresh_status_bar();

    // The automap (main_window_automap.cpp). Visibility, docking and the
    // map-size menu items from the configuration: the display re-parented
    // into the main window, the main display's corner or the map frame.
    void apply_automap_visibility();
    // Cell size in pixels (Big 13, Medium 9, Small 7); stored in the configuration.
    void set_map_cell_size(int32_t cs);
    // One size step larger (+1) or smaller (-1).
    void step_map_size(int32_t delta);
    // The map is live only while logged in.
    void set_automap_playing(bool playing);

    // Whether a component a menu item drives exists in this build.
    bool has_component(kest_mw_needs needs) const;

    // Screen reader mode's native views and F6; null when the mode is off.
    kest_screen_reader_views* screen_reader_views() const { return screen_reader_views_.get(); }

    // The game session: the connection, and everything the server sends.
    kest_mw_session* session() const { return session_.get(); }
    // Sound effects, audio output and the sound switches.
    kest_mw_audio* audio() const { return audio_.get(); }
    // Speech and the reading keys (main_window_speech.cpp): only in screen
    // reader mode, else null. A player's cue speaks through speech()->speak_cue.
    kest_speech_route* speech() const { return speech_.get(); }
    // Text written into the main display between these is neither game text
    // nor a notice to speak (the local echo, copies of channel messages).
    void begin_quiet_text();
    void end_quiet_text();
    // The player's rules working on the main display (main_window_rules.cpp).
    kest_player_rules* player_rules() const { return player_rules_.get(); }

    kest_main_ansi_display* main_display = nullptr;
    // Where received game text goes: the main display unless a popup took it over.
    kest_ansi_display* output_display = nullptr;
    // The command input window, once it exists.
    wxWindow* input_window = nullptr;
    kest_automap_display* automap_display = nullptr;
    // Holds the automap display while it is not docked.
    kest_automap_frame* automap_frame = nullptr;
    // The vital bars ("main status display") and the status bar with the sky bar
    // ("main status bar"); both created hidden and shown for a logged-in player.
    kest_status_display* status_display = nullptr;
    kest_status_bar* status_bar = nullptr;
    // The button bars and the popups (main_window_buttons.cpp); the groups are
    // plain objects placing buttons that are children of this window.
    std::unique_ptr<kest_direction_buttons> direction_buttons;
    std::unique_ptr<kest_hint_buttons> hint_buttons;
    std::unique_ptr<kest_fkey_manager> fkey_manager;
    std::unique_ptr<kest_popup_manager> popup_manager;
    // The tabbed channel window ("(all)" and one tab per channel), shown for a
    // logged-in player when enabled; and the group display, created hidden.
    std::unique_ptr<kest_channel_window> channel_window;
    kest_group_display* group_display = nullptr;

    bool layout_dirty = false;
    // 0 not logged in, 1 creating a character, 2 logged in, 3 logging off.
    int32_t login_state = 0;
    int32_t saved_width = -1;
    int32_t saved_height = -1;

    const kest_mw_logo_placement& logo_rect() const { return logo_; }
    const kest_shutdown_countdown& shutdown_countdown() const { return shutdown_; }
    wxMenuBar* menu_bar() const { return menu_bar_; }

    // zconfig_view: how the configuration's setters reach this window.
    bool logged_in() const override { return login_state == 2; }
    config_font text_font_in_use() const override;
    config_font button_font_in_use() const override;
    void set_check(zconfig_check_item item, bool on) override;
    void set_radio(zconfig_radio_group group, int32_t value) override;
    void mark_layout_dirty() override { layout_dirty = true; }
    void apply_player_rules() override;
    void set_editor_keypad_walking(bool on) override;
    void set_editor_pushthrough(bool on) override;
    void set_tooltips_enabled(bool on) override;
    void set_compact_font(bool on) override;
    void set_url_hotlinking(bool on) override;
    void show_timestamps(bool on) override;
    void set_split_scrollback(bool on) override;
    void set_scrollback_lines(int32_t lines) override;
    void select_palette(int32_t font_colors_setting) override;
    void apply_text_font(const config_font& wanted) override;
    void apply_button_font(const config_font& wanted) override;
    void show_channel_window(bool shown) override;
    void show_main_scrollbar(bool shown) override;
    void show_status_bar(bool shown) override;
    void show_sky_bar(bool shown) override;
    void set_vital_bars(bool hp_bar, bool exp_bar, bool enemy_bar) override;
    void show_vital_display(bool shown) override;
    void hide_group_display() override;
    void place_automap_and_group_display() override;
    void set_automap_size(int32_t size) override { set_map_cell_size(size); }
    void apply_button_theme(int32_t colour_code) override;
    void apply_background(int32_t colour_code, int32_t style) override;

private:
    bool ask_for_font(const wxFont& current, wxFont& chosen);
    std::unique_ptr<kest_player_rules> make_player_rules();
    void OnTimer(wxTimerEvent& event);
    // One tick of the main loop and the window's own per-tick work.
    void run_tick();
    // After a tick: keep the rhythm or sleep until the next job is due.
    void pace_loop();
    void on_save_timer(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);
    void on_paint(wxPaintEvent& event);
    void on_mouse(wxMouseEvent& event);
    void on_focus(wxFocusEvent& event);
    void on_child_focus(wxChildFocusEvent& event);
    // Remembers whether a channel tab or the main display had the focus last, for open_find.
    void note_find_target(wxWindow* focused);
    void on_menu(wxCommandEvent& event);
    void create_speech();
    void apply_speech_settings();
    void on_char_hook(wxKeyEvent& event);

    void show_pending_notice();
    void tick_session_log();
    void open_pending_url();
    void run_shutdown_step();
    void save_character_state();
    kest_mw_layout_input layout_input() const;
    void apply_layout(const kest_mw_layout_result& result);
    void draw_logo(wxDC& dc);
    void create_automap();
    // The display's size and place for this layout: in the left column, or alone in its frame.
    void place_automap(const kest_mw_placement& left_column);
    void create_status_panels();
    void place_status_panels(const kest_mw_layout_result& result);
    void create_button_bars();
    void create_popup_manager();
    void destroy_button_bars();
    void button_bar_sizes(kest_mw_layout_input& in) const;
    void place_button_bars(const kest_mw_layout_result& result);
    // The channel window and the group display (main_window_channels.cpp).
    void create_channel_window_and_group();
    // Re-parents the group display for the layout: the main display's corner or the main window.
    void attach_group_display();
    void place_channel_window_and_group(const kest_mw_layout_result& result);

    wxTimer main_loop_timer_;
    std::unique_ptr<kest_loop_sleeper> sleeper_;
    kest_typing_pace typing_;
    wxTimer save_timer_;
    kest_notice_queue notices_;
    wxMenuBar* menu_bar_ = nullptr;
    kest_shutdown_countdown shutdown_;
    bool constructed_ = false;
    bool focus_to_input_pending_ = false;
    bool find_in_channel_ = false;

    // The background surface and the theme it was drawn with.
    std::unique_ptr<kest_bitmap> background_;
    wxBitmap background_wx_;
    int32_t drawn_bg_style_ = -1;
    int32_t drawn_bg_colour_ = -1;
    kest_mw_logo_placement logo_;
    wxBitmap logo_image_;
    wxFont logo_font_;
    std::unique_ptr<kest_mw_audio> audio_;
    std::unique_ptr<kest_speech_route> speech_;
    int32_t quiet_depth_ = 0;
    std::unique_ptr<kest_player_rules> player_rules_;
    std::unique_ptr<kest_mw_session> session_;
    std::unique_ptr<kest_confirm_dialogs> dialogs_;
    std::unique_ptr<kest_button_host> button_host_;
    std::unique_ptr<kest_screen_reader_views> screen_reader_views_;
    std::unique_ptr<kest_session_log> session_log_;  // made on first use
};

// The one main window, or null before it is built and after it is destroyed.
kest_mw* kest_main_window();
