// What the client commands and the command keys do to the windows around the
// command line: the main window's notice writers, the main text display, the
// channel tabs, panels that flash, and the game session. The main window
// implements it (command_host_mw.cpp); tests record what it is asked.
//
// Settings (local echo, locking scrollback, the panel switches) are read and
// changed through ZConfig, not through this interface.
#pragma once

#include <cstdint>
#include <string>

#include "core/notice_output.h"

class kest_session_commands;
class kest_rule_engine;

// Panels that the server's "config" events can make blink.
enum class kest_flash_target { automap, hint_buttons, vital_bars, popup_buttons, main_display, input_window };

class kest_command_host : public kest_notice_output {
public:
    // --- notice writers (main window) ---
    // Scroll the main display to its end, reset colours, write a line end.
    virtual void begin_notice() = 0;
    // Scroll to end, reset colours, two line ends, the text, a line end, refresh.
    virtual void show_notice(const char* text) = 0;
    // The local echo of a sent line is written between these; speech leaves it out.
    virtual void begin_local_echo() {}
    virtual void end_local_echo() {}

    // --- main text display ---
    virtual void set_ansi_codes(int32_t first, int32_t second) = 0;
    virtual void reset_colors() = 0;
    virtual void refresh_main_display() = 0;
    virtual bool updates_suspended() = 0;
    virtual void suspend_updates() = 0;
    virtual void resume_updates() = 0;
    virtual void set_line_wrap(bool on) = 0;
    virtual void clear_main_display() = 0;  // scrollback emptied and refreshed
    virtual void debug_fill() = 0;
    virtual void color_flash(const char* arguments) = 0;
    virtual bool main_following() = 0;
    virtual void main_scroll_to_end() = 0;
    virtual void main_lock_scrolling() = 0;
    virtual void main_page_up() = 0;
    virtual void main_page_down() = 0;
    virtual void main_scroll_up_lines(int32_t lines) = 0;
    virtual void main_scroll_down_lines(int32_t lines) = 0;
    virtual bool main_has_selection() = 0;
    virtual void main_clear_selection() = 0;

    // --- channel window: the current tab; without one it counts as following ---
    virtual void clear_channel_tabs() = 0;
    virtual bool channel_following() = 0;
    virtual void channel_scroll_to_end() = 0;
    virtual void channel_clear_selection() = 0;

    // --- the rest of the window ---
    virtual int32_t login_state() = 0;  // 0 not logged in, 1 creating, 2 logged in, 3 logging off
    virtual void process_tagged_data(const char* tag, const char* data) = 0;
    virtual void system_shutdown() = 0;
    // Popup window number 1 .. 10 in button-bar order, then menu-only ones; beyond the last nothing.
    virtual void toggle_popup(int32_t number) = 0;
    // Main font one point larger (+1) or smaller (-1, not below 3), stored in the configuration.
    virtual void change_font_size(int32_t delta) = 0;
    // Automap size one step larger (+1) or smaller (-1), laid out at once.
    virtual void step_automap_size(int32_t delta) = 0;
    // Lays the window out now instead of on the next tick.
    virtual void layout_now() = 0;
    virtual void flash(kest_flash_target target) = 0;
    // Opens the find bar (or moves the focus into it when open).
    virtual void open_find() = 0;
    // Clipboard text; empty when there is none.
    virtual void set_clipboard(const char* utf8) = 0;
    virtual bool get_clipboard(std::wstring* text) = 0;

    virtual kest_session_commands& session() = 0;

    // --- session log: starting and stopping report in the main display ---
    virtual void start_session_log(const char* path, bool with_scrollback) = 0;
    virtual void stop_session_log() = 0;
    // The file being written, or "" when no session log runs.
    virtual std::string session_log_path() = 0;
    // The player's rules whose aliases typed lines go through; null for none.
    virtual const kest_rule_engine* player_rule_engine() { return nullptr; }
};
