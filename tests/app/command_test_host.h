// A command host that records what the commands ask of the windows, as one
// transcript: text as written, colour changes as "{1;51}", resets as "{0}",
// refreshes as "{R}", and every other request as "[name]". Its session
// records the lines sent and can be switched between connected and not.
#pragma once

#include <string>
#include <vector>

#include "app/command_host.h"
#include "app/session_commands.h"
#include "display/rule_engine.h"

// Keeps each kind of request in its own list or counter, apart from the host's transcript, so the
// order between different kinds is not recorded. Connecting and disconnecting only note the call:
// connected changes when the test sets it.
class recording_session : public kest_session_commands {
public:
    bool is_connected() override { return connected; }
    void send_command(const char* text) override { sent.push_back(text); }
    void connect_to_server(int32_t port) override { connect_ports.push_back(port); }
    void disconnect_from_server(const char* reason) override { disconnects.push_back(reason); }
    void show_lag() override { ++lag_reports; }
    void cancel_reconnect() override { ++reconnect_cancels; }

    bool connected = false;
    std::vector<std::string> sent;
    std::vector<int32_t> connect_ports;
    std::vector<std::string> disconnects;
    int lag_reports = 0;
    int reconnect_cancels = 0;
};

// Requests append to out, and queries answer from plain fields that a test can set beforehand.
// Where a request changes something a command may ask about later, such as suspended or following,
// the field changes along with the transcript.
class recording_host : public kest_command_host {
public:
    // A null text shows up as "(null)", since appending a null pointer to a string is undefined.
    void write_notice_text(const char* text) override { out += text ? text : "(null)"; }
    void begin_notice() override { out += "[begin]\n"; }
    void show_notice(const char* text) override { out += std::string("[notice ") + text + "]"; }
    void set_ansi_codes(int32_t first, int32_t second) override {
        out += "{" + std::to_string(first) + ";" + std::to_string(second) + "}";
    }
    void reset_colors() override { out += "{0}"; }
    void refresh_main_display() override { out += "{R}"; }
    bool updates_suspended() override { return suspended; }
    void suspend_updates() override {
        suspended = true;
        out += "[suspend]";
    }
    void resume_updates() override {
        suspended = false;
        out += "[resume]";
    }
    void set_line_wrap(bool on) override { out += on ? "[wrap on]" : "[wrap off]"; }
    void clear_main_display() override { out += "[clear]"; }
    void debug_fill() override { out += "[debugfill]"; }
    void color_flash(const char* arguments) override { out += std::string("[flash ") + arguments + "]"; }
    bool main_following() override { return following; }
    // Only this and main_lock_scrolling change following. The page and line scrolls below just
    // leave their mark, so a test that needs a scrolled-back view sets the field or locks first.
    void main_scroll_to_end() override {
        following = true;
        out += "[end]";
    }
    void main_lock_scrolling() override {
        following = false;
        out += "[lock]";
    }
    void main_page_up() override { out += "[page up]"; }
    void main_page_down() override { out += "[page down]"; }
    void main_scroll_up_lines(int32_t lines) override { out += "[up " + std::to_string(lines) + "]"; }
    void main_scroll_down_lines(int32_t lines) override { out += "[down " + std::to_string(lines) + "]"; }
    bool main_has_selection() override { return main_selection; }
    void main_clear_selection() override {
        main_selection = false;
        out += "[hide selection]";
    }
    void clear_channel_tabs() override { out += "[clear tabs]"; }
    bool channel_following() override { return tab_following; }
    // Unlike the main display's version, this leaves tab_following as the test set it.
    void channel_scroll_to_end() override { out += "[tab end]"; }
    void channel_clear_selection() override { out += "[tab hide selection]"; }
    int32_t login_state() override { return login; }
    const kest_rule_engine* player_rule_engine() override { return rule_engine; }
    void process_tagged_data(const char* tag, const char* data) override {
        out += std::string("[tag ") + tag + " '" + data + "']";
    }
    void system_shutdown() override { out += "[shutdown]"; }
    void open_find() override { out += "[find]"; }
    void toggle_popup(int32_t number) override { out += "[popup " + std::to_string(number) + "]"; }
    void change_font_size(int32_t delta) override { out += "[font " + std::to_string(delta) + "]"; }
    void step_automap_size(int32_t delta) override { out += "[map size " + std::to_string(delta) + "]"; }
    void layout_now() override { out += "[layout]"; }
    // The target appears as its enumerator's number, so expected transcripts depend on the order
    // of the enum.
    void flash(kest_flash_target target) override { out += "[blink " + std::to_string(static_cast<int>(target)) + "]"; }
    // Leaves no mark in the transcript; tests read the clipboard field.
    void set_clipboard(const char* utf8) override { clipboard = utf8; }
    // An empty clipboard returns false and leaves *text untouched. Otherwise each char becomes one
    // wide character, which brings ASCII text back as it was set.
    bool get_clipboard(std::wstring* text) override {
        if (clipboard.empty()) return false;
        *text = std::wstring(clipboard.begin(), clipboard.end());
        return true;
    }
    // The session is a member, so the reference is good for as long as the host lives, and tests
    // inspect the same object through session_.
    kest_session_commands& session() override { return session_; }
    // A path of a.txt gives "[log a.txt]", or "[log with scrollback a.txt]" when the scrollback is
    // wanted. The path stays in log_path until the log is stopped.
    void start_session_log(const char* path, bool with_scrollback) override {
        log_path = path;
        out += std::string("[log ") + (with_scrollback ? "with scrollback " : "") + path + "]";
    }
    void stop_session_log() override {
        log_path.clear();
        out += "[log off]";
    }
    std::string session_log_path() override { return log_path; }

    // Hands over the transcript and empties it, so each check sees only what happened since the
    // last call. The session's records, the clipboard and the other fields are kept.
    std::string take() {
        std::string text = out;
        out.clear();
        return text;
    }

    std::string out;
    recording_session session_;
    bool suspended = false;
    bool following = true;
    bool tab_following = true;
    bool main_selection = false;
    int32_t login = 0;
    // Borrowed, not owned: an engine set here must outlive its use by the commands.
    const kest_rule_engine* rule_engine = nullptr;  // the aliases typed lines go through
    std::string clipboard;
    std::string log_path;
};
