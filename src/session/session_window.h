// What the game session asks of the main window. The session has no window
// code of its own: the main window implements these two interfaces (in the
// client, src/app/session_window_mw.cpp) and tests implement them with recorders.
//
// kest_session_window holds what every session needs from the window now:
// the main display's notice writers, the current output display for game
// text, the command line's history lists and password mode, the title, the
// login state and the layout.
//
// kest_session_panels holds the operations of the panels, the automap, the
// channel window and audio. The operations of panels that are not part of the
// client yet have default implementations that only log what they were given
// (debug level 2); the window overrides each one as its panel joins the client.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class kest_session_window {
public:
    virtual ~kest_session_window() = default;

    // --- main display notices ---
    // Scroll the main display to its end, reset its colours, write a line end.
    virtual void begin_notice() = 0;
    virtual void write_notice_text(const char* text) = 0;
    // Scroll to end, reset colours, two line ends, the text, a line end, refresh.
    virtual void show_notice(const char* text) = 0;
    virtual void set_ansi_codes(int32_t first, int32_t second) = 0;
    virtual void reset_colors() = 0;
    virtual void refresh_main_display() = 0;
    // Tilde-coloured text into the main display (channel messages).
    virtual void display_tilde_text_main(const char* text, int32_t length) = 0;
    // The main display flashes as the "colorflash" arguments say.
    virtual void color_flash(const char* arguments) = 0;

    // --- received game text ---
    // A text_block begins: every display forgets whether it got new text.
    virtual void clear_new_text_flags() = 0;
    // Plain text into the current output display (bytes).
    virtual void write_output_text(const char* text, int32_t length) = 0;
    // A text_block ended: every display that got text repaints once.
    virtual void repaint_new_text() = 0;
    // The popup window of that name becomes the output display; false when no
    // popup has that name. divert: its updates are suspended and its contents
    // cleared, so it shows the new contents only when output ends.
    virtual bool select_popup_output(const char* name, bool divert) = 0;
    // Output returns to the main display. The popup that had it is refreshed
    // and shows its last line (unappend) or resumes its updates at the same
    // view position (undivert).
    virtual void end_popup_output(bool undivert) = 0;

    // --- the rest of the window ---
    virtual void select_history_list(const char* name) = 0;
    // Password mode of the input line: typed text is hidden while set.
    virtual void set_hidden_input(bool on) = 0;
    virtual void set_editor_pushthrough(bool on) = 0;
    virtual void set_title(const char* title) = 0;
    virtual int32_t login_state() = 0;
    virtual void set_login_state(int32_t state) = 0;
    virtual void mark_layout_dirty() = 0;
    // Lays the window out now, as the tick does when the layout is dirty.
    virtual void layout_now() = 0;
    // The server's "config" events.
    virtual void config_cmd_process(const char* text) = 0;
    // The system bell.
    virtual void beep() = 0;
};

class kest_session_panels {
public:
    virtual ~kest_session_panels() = default;

    // Hint buttons.
    virtual void reset_hint_buttons();
    virtual void show_disconnected_hints();
    virtual void clear_hints();
    virtual void setup_hint_button(int32_t number, const std::string& label, const std::string& action,
                                   const std::string& tooltip);
    // Function-key buttons.
    virtual void enable_fkey_buttons(bool on);
    virtual void setup_fkey_button(int32_t number, const std::string& label, const std::string& action,
                                   const std::string& tooltip);
    // Direction buttons; the exit mask has one bit per direction.
    virtual void enable_direction_buttons(bool on);
    virtual void set_exits(int32_t mask);
    // Status bar, sky bar and vital bars (values as the server sent them; the panels check them).
    virtual void reset_status_bar() = 0;
    virtual void reset_status_display() = 0;
    virtual void show_status_panels_from_config() = 0;
    virtual void set_ping(int32_t milliseconds) = 0;
    virtual void set_sky_and_time(const std::string& printed_time, int32_t outdoors, int32_t sky_visible,
                                  int32_t overcast, int32_t sky_value_4, int32_t minute_of_day) = 0;
    virtual void set_vitals(int32_t hp, int32_t max_hp, int32_t mana, int32_t max_mana, int32_t move,
                            int32_t max_move) = 0;
    // At most 8 values, thousandths of the bar.
    virtual void set_exp_values(const std::vector<uint32_t>& progress) = 0;
    virtual void set_enemy(const std::string& name, int32_t hp_percent) = 0;
    virtual void clear_enemy() = 0;
    virtual void set_status_icons(int32_t icon_1, int32_t icon_2, int32_t icon_3, int32_t icon_4, int32_t icon_5) = 0;
    // Group display.
    virtual void clear_group_display();
    virtual void update_group_members(const char* lines);
    // Automap.
    // Its visibility and the map-size menu items from the configuration.
    virtual void apply_automap_visibility();
    virtual void reset_automap();
    virtual void queue_map_data(const char* data, int32_t length);
    virtual void set_automap_exits(int32_t mask);
    virtual void show_area_name(const char* name);
    virtual void show_walk_fail(int32_t direction);
    virtual void set_combat(bool in_combat);
    // Parallel lists, 0xRRGGBB; as many terrains as the shortest list has.
    virtual void set_terrain_colors(const std::vector<uint32_t>& base, const std::vector<uint32_t>& second,
                                    const std::vector<uint32_t>& third, const std::vector<uint32_t>& fourth);
    // Popup windows.
    virtual void create_popup_window(const std::string& name, const std::string& display_name, int32_t width,
                                     int32_t height, const std::string& command, const std::string& options);
    virtual void destroy_all_popups();
    // Channel window: the message under the channel's tab, with tilde colour codes.
    virtual void channel_send(const std::string& channel, const std::string& message);
    // Audio.
    virtual void play_sound(const std::string& name);
    // Music: false with the soundpack's reason when it refused.
    virtual bool music_operation(const std::string& channel, int32_t op, int32_t fadein, int32_t fadeout, int32_t loop,
                                 const std::string& filename, std::string* reason);
    // The connection ended: every sound stops, and the music channels the
    // server created end with it (the next connection creates them again).
    virtual void stop_all_audio();
};
