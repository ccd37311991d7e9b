// kest_input_window: the panel at the bottom of the main window that hosts
// the command editor and draws a frame around it, which can flash (the
// server's "input_window flash").
//
// The input window owns the command host of the main window (the commands'
// way to the windows) and with it the dispatcher, so the free functions
// below reach both through the main window.
#pragma once

#include <cstdint>
#include <memory>

#include "app/client_commands.h"
#include "app/command_line_editor.h"
#include "panels/embedded_window.h"

class kest_gui_timer;
class kest_mw;
class kest_mw_command_host;
class kest_native_command_line;

class kest_input_window : public kest_embedded_window {
public:
    static constexpr int32_t flash_firings = 20;
    static constexpr int32_t flash_period_ms = 200;

    // Created 20 x 20 without a border; the main window's layout sizes it.
    // The current history list is "disconnected", ready to recall "connect".
    kest_input_window(kest_mw* main_window, const wxString& name);
    ~kest_input_window() override;

    void on_layout(bool size_changed) override;
    void render(kest_bitmap& bitmap) override;
    void on_text_font_changed() override;
    // Focus always goes on to the editor.
    void SetFocus() override;

    // 20 firings 200 ms apart alternate a white and a black frame, then the normal one returns.
    void flash();
    // 0 normal, 1 white frame, 2 black frame.
    int32_t flash_state() const { return flash_state_; }

    // The drawn field; null in screen reader mode, where native_line() is the command line.
    zclient_command_line_editor* editor() { return editor_; }
    kest_native_command_line* native_line() { return native_; }
    kest_command_dispatcher& dispatcher() { return command_model().dispatcher(); }

    // The command line's model and settings, whichever field shows it.
    zclient_command_line_model& command_model();
    void select_history_list(const char* name);
    void set_hidden_input(bool on);
    void set_pushthrough(bool on);
    void set_keypad_walking(bool on);
    void manual_clipboard_paste();
    kest_mw_command_host& host() { return *host_; }

private:
    // The field that shows the command line: the drawn one or the native one.
    wxWindow* field();
    void on_size(wxSizeEvent& event);
    static void on_flash_tick(void* self, kest_gui_timer* timer);

    std::unique_ptr<kest_mw_command_host> host_;
    zclient_command_line_editor* editor_ = nullptr;
    kest_native_command_line* native_ = nullptr;
    kest_gui_timer* flash_timer_ = nullptr;
    int32_t flash_state_ = 0;
};

// The main window's input window, or null when there is none.
kest_input_window* kest_main_input_window();

// The single entry for typed lines, menu commands and button commands (see
// client_commands.h). Does nothing before the input window exists.
void process_command_line(const char* line, int32_t echo, kest_command_origin origin = kest_command_origin::player);
// The session's switch of history lists: "disconnected", "connected", "logged_in".
void select_history_list(const char* name);
// The server's "config" events.
void config_cmd_process(const char* text);
// The Help menu's texts.
void show_keyboard_help();
void show_version();
void show_ingame_help(const char* topic);
// File / Connect: "connect" without echo, unless already connected.
void menu_connect();
