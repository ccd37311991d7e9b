// The game session on the real main window: the session's window and panel
// interfaces (session/session_window.h) implemented on kest_mw, and the
// command line's session commands (session_commands.h) answered by the
// session. kest_mw owns one and creates it when its panels exist.
//
// Panels that are not part of the client yet keep the logging defaults of
// kest_session_panels; each panel overrides its operations here as it joins.
#pragma once

#include <type_traits>

#include <wx/weakref.h>

#include "app/session_commands.h"
#include "session/game_session.h"
#include "session/session_window.h"

class kest_mw;
class kest_ansi_display;

class kest_mw_session : public kest_session_window, public kest_session_panels, public kest_session_commands {
public:
    explicit kest_mw_session(kest_mw& main_window);
    ~kest_mw_session() override;

    kest_game_session& game() { return game_; }
    // Where received game text goes now: a popup window that took it, or the main display.
    kest_ansi_display* output_display();

    // kest_session_commands (the command line).
    bool is_connected() override { return game_.is_connected(); }
    void send_command(const char* text) override { game_.send_command(text); }
    void connect_to_server(int32_t port) override { game_.connect_to_server(port); }
    void disconnect_from_server(const char* reason) override { game_.disconnect_from_server(reason); }
    void show_lag() override { game_.show_lag(); }
    void cancel_reconnect() override { game_.cancel_reconnect(); }

    // kest_session_window.
    void begin_notice() override;
    void write_notice_text(const char* text) override;
    void show_notice(const char* text) override;
    void set_ansi_codes(int32_t first, int32_t second) override;
    void reset_colors() override;
    void refresh_main_display() override;
    void display_tilde_text_main(const char* text, int32_t length) override;
    void color_flash(const char* arguments) override;
    void clear_new_text_flags() override;
    void write_output_text(const char* text, int32_t length) override;
    void repaint_new_text() override;
    bool select_popup_output(const char* name, bool divert) override;
    void end_popup_output(bool undivert) override;
    void select_history_list(const char* name) override;
    void set_hidden_input(bool on) override;
    void set_editor_pushthrough(bool on) override;
    void set_title(const char* title) override;
    int32_t login_state() override;
    void set_login_state(int32_t state) override;
    void mark_layout_dirty() override;
    void layout_now() override;
    void config_cmd_process(const char* text) override;
    void beep() override;

    // kest_session_panels: the automap.
    void apply_automap_visibility() override;
    void reset_automap() override;
    void queue_map_data(const char* data, int32_t length) override;
    void set_automap_exits(int32_t mask) override;
    void show_area_name(const char* name) override;
    void show_walk_fail(int32_t direction) override;
    void set_combat(bool in_combat) override;
    void set_terrain_colors(const std::vector<uint32_t>& base, const std::vector<uint32_t>& second,
                            const std::vector<uint32_t>& third, const std::vector<uint32_t>& fourth) override;

    // kest_session_panels: the status panels (session_window_mw_status.cpp).
    void reset_status_bar() override;
    void reset_status_display() override;
    void show_status_panels_from_config() override;
    void set_ping(int32_t milliseconds) override;
    void set_sky_and_time(const std::string& printed_time, int32_t outdoors, int32_t sky_visible, int32_t overcast,
                          int32_t sky_value_4, int32_t minute_of_day) override;
    void set_vitals(int32_t hp, int32_t max_hp, int32_t mana, int32_t max_mana, int32_t move,
                    int32_t max_move) override;
    void set_exp_values(const std::vector<uint32_t>& progress) override;
    void set_enemy(const std::string& name, int32_t hp_percent) override;
    void clear_enemy() override;
    void set_status_icons(int32_t icon_1, int32_t icon_2, int32_t icon_3, int32_t icon_4, int32_t icon_5) override;

    // kest_session_panels: the button bars and popup windows (session_window_mw_buttons.cpp).
    void reset_hint_buttons() override;
    void show_disconnected_hints() override;
    void clear_hints() override;
    void setup_hint_button(int32_t number, const std::string& label, const std::string& action,
                           const std::string& tooltip) override;
    void enable_fkey_buttons(bool on) override;
    void setup_fkey_button(int32_t number, const std::string& label, const std::string& action,
                           const std::string& tooltip) override;
    void enable_direction_buttons(bool on) override;
    void set_exits(int32_t mask) override;
    void create_popup_window(const std::string& name, const std::string& display_name, int32_t width, int32_t height,
                             const std::string& command, const std::string& options) override;
    void destroy_all_popups() override;

    // kest_session_panels: the channel window and the group display (session_window_mw_channels.cpp).
    void channel_send(const std::string& channel, const std::string& message) override;
    void clear_group_display() override;
    void update_group_members(const char* lines) override;

    // kest_session_panels: sound (session_window_mw_audio.cpp).
    void play_sound(const std::string& name) override;
    bool music_operation(const std::string& channel, int32_t op, int32_t fadein, int32_t fadeout, int32_t loop,
                         const std::string& filename, std::string* reason) override;
    void stop_all_audio() override;

private:
    kest_mw& mw_;
    // A weak reference: a popup window destroyed while it is the target sends
    // output back to the main display instead of leaving a dangling pointer.
    wxWeakRef<kest_ansi_display> output_;
    kest_game_session game_;
};
