// The command host on the real main window: notices and colours go to the
// main text display, flashes to the panels that exist, and lines to the
// session layer. While no session is attached (before the main window has
// made its own, and while it is torn down), kest_no_session answers.
#pragma once

#include "app/command_host.h"
#include "app/session_commands.h"

class kest_mw;
class kest_input_window;

class kest_mw_command_host : public kest_command_host {
public:
    kest_mw_command_host(kest_mw& main_window, kest_input_window& input_window);

    void write_notice_text(const char* text) override;
    void begin_notice() override;
    void show_notice(const char* text) override;
    void begin_local_echo() override;
    void end_local_echo() override;
    void set_ansi_codes(int32_t first, int32_t second) override;
    void reset_colors() override;
    void refresh_main_display() override;
    bool updates_suspended() override;
    void suspend_updates() override;
    void resume_updates() override;
    void set_line_wrap(bool on) override;
    void clear_main_display() override;
    void debug_fill() override;
    void color_flash(const char* arguments) override;
    bool main_following() override;
    void main_scroll_to_end() override;
    void main_lock_scrolling() override;
    void main_page_up() override;
    void main_page_down() override;
    void main_scroll_up_lines(int32_t lines) override;
    void main_scroll_down_lines(int32_t lines) override;
    bool main_has_selection() override;
    void main_clear_selection() override;
    void clear_channel_tabs() override;
    bool channel_following() override;
    void channel_scroll_to_end() override;
    void channel_clear_selection() override;
    int32_t login_state() override;
    void process_tagged_data(const char* tag, const char* data) override;
    void system_shutdown() override;
    void toggle_popup(int32_t number) override;
    void change_font_size(int32_t delta) override;
    void step_automap_size(int32_t delta) override;
    void layout_now() override;
    void flash(kest_flash_target target) override;
    void open_find() override;
    void set_clipboard(const char* utf8) override;
    bool get_clipboard(std::wstring* text) override;
    void start_session_log(const char* path, bool with_scrollback) override;
    void stop_session_log() override;
    std::string session_log_path() override;
    kest_session_commands& session() override { return session_ ? *session_ : no_session_; }
    const kest_rule_engine* player_rule_engine() override;
    // The session layer, when the client has one (null: no session).
    void attach_session(kest_session_commands* session) { session_ = session; }

private:
    kest_mw& mw_;
    kest_input_window& input_;
    kest_no_session no_session_{*this};
    kest_session_commands* session_ = nullptr;
};
