/*
 * Hosts the command line in one of two child fields, a native control in screen reader mode or a
 * drawn editor otherwise, and paints the frame around it. Settings and commands reach whichever
 * field exists through command_model(), so callers need not know which one was built. A counted
 * timer drives the flashing by changing flash_state_ and asking for a repaint. The free functions
 * at the end look up the window through the main window and do nothing when it is absent.
 */
#include "app/input_window.h"

#include <algorithm>

#include "app/client_texts.h"
#include "app/command_host_mw.h"
#include "app/config_commands.h"
#include "app/gui_timer.h"
#include "app/main_window.h"
#include "app/native_command_line.h"
#include "app/screen_reader_mode.h"
#include "config/zconfig.h"
#include "panels/shared_fonts.h"

kest_input_window::kest_input_window(kest_mw* main_window, const wxString& name)
    : kest_embedded_window(main_window, wxID_ANY, wxDefaultPosition, wxSize(20, 20), wxBORDER_NONE, name),
      host_(std::make_unique<kest_mw_command_host>(*main_window, *this)) {
    // Exactly one of native_ and editor_ is set here and stays set; the other methods choose by
    // testing native_. Both fields need *host_, which the initializer list has already created.
    if (screen_reader_mode()) {
        native_ = new kest_native_command_line(this, name + " input window",
                                               std::make_unique<zclient_command_line_model>(*host_));
        native_->SetFont(get_text_font());
    } else {
        editor_ = new zclient_command_line_editor(this, name + " input window", *host_);
    }
    // Must follow the creation of the field, since command_model() dereferences it.
    set_keypad_walking(ZConfig::instance().get_keypad_walking() != 0);
    Bind(wxEVT_SIZE, &kest_input_window::on_size, this);
    on_layout(true);
}

void kest_input_window::SetFocus() { field()->SetFocus(); }

wxWindow* kest_input_window::field() {
    if (native_) return native_;
    return editor_;
}

zclient_command_line_model& kest_input_window::command_model() {
    // The cast holds because the constructor gave the native field a zclient_command_line_model.
    if (native_) return static_cast<zclient_command_line_model&>(native_->model());
    return editor_->zclient_model();
}

void kest_input_window::select_history_list(const char* name) { command_model().history.select_history_list(name); }
void kest_input_window::set_pushthrough(bool on) { command_model().pushthrough = on; }
void kest_input_window::set_keypad_walking(bool on) { command_model().keypad_walking = on; }

void kest_input_window::set_hidden_input(bool on) {
    if (native_) {
        native_->set_hidden_input(on);
    } else {
        editor_->set_hidden_input(on);
    }
}

void kest_input_window::manual_clipboard_paste() {
    if (native_) {
        native_->manual_clipboard_paste();
    } else {
        editor_->manual_clipboard_paste();
    }
}

// The main window may size this panel like any window; the drawing surface follows.
void kest_input_window::on_size(wxSizeEvent& event) {
    wxSize size = GetClientSize();
    // Only a size that differs from the bitmap's goes through set_size; otherwise just the field
    // is placed again.
    if (size.GetWidth() != bitmap().width() || size.GetHeight() != bitmap().height()) {
        set_size(size.GetWidth(), size.GetHeight());
    } else {
        on_layout(false);
    }
    event.Skip();
}

kest_input_window::~kest_input_window() {
    // The timer's callback holds a raw pointer to this window, so the timer is given up before the
    // window goes.
    if (flash_timer_) flash_timer_->release();
}

void kest_input_window::on_layout(bool) {
    wxSize size = GetClientSize();
    // Leaves 2 pixels at the left and right and 1 at the top and bottom for the frame: a 20 x 20
    // client area gives a 16 x 18 field. The lower bound of 1 keeps the size positive when the
    // panel is tiny.
    field()->SetSize(2, 1, std::max(size.GetWidth() - 4, 1), std::max(size.GetHeight() - 2, 1));
}

void kest_input_window::render(kest_bitmap& bitmap) {
    bitmap.Clear(kest_rgb(0, 0, 0));
    const uint32_t all = KEST_EDGE_TOP | KEST_EDGE_RIGHT | KEST_EDGE_BOTTOM | KEST_EDGE_LEFT;
    const kest_rgb white(255, 255, 255);
    const kest_rgb black(0, 0, 0);
    if (flash_state_ == 1) {
        bitmap.DrawEdges(all, &white, &white);
    } else if (flash_state_ == 2) {
        bitmap.DrawEdges(all, &black, &black);
    } else {
        bitmap.DrawEdges(all, nullptr, nullptr);
    }
}

void kest_input_window::on_text_font_changed() { field()->SetFont(get_text_font()); }

void kest_input_window::flash() {
    // Created on first use and kept while a flash runs, so a repeated call starts the same timer
    // again instead of adding a second one.
    if (!flash_timer_) {
        flash_timer_ = kest_gui_timers().create();
        flash_timer_->set_callback(&kest_input_window::on_flash_tick, this);
    }
    flash_timer_->start_counted(flash_firings, flash_period_ms);
}

void kest_input_window::on_flash_tick(void* self, kest_gui_timer* timer) {
    auto* window = static_cast<kest_input_window*>(self);
    // With 20 firings, counts below 19 alternate, even white and odd black, and a count of 19
    // restores the normal frame.
    if (timer->fire_count >= flash_firings - 1) {
        window->flash_state_ = 0;
        timer->release();
        // Cleared after the release so that the destructor does not release it again and the next
        // flash creates a new timer.
        window->flash_timer_ = nullptr;
    } else {
        window->flash_state_ = timer->fire_count % 2 == 0 ? 1 : 2;
    }
    window->refresh();
}

kest_input_window* kest_main_input_window() {
    kest_mw* mw = kest_main_window();
    // Gives null too when the main window's input_window is unset or of another type.
    return mw ? dynamic_cast<kest_input_window*>(mw->input_window) : nullptr;
}

void process_command_line(const char* line, int32_t echo, kest_command_origin origin) {
    if (kest_input_window* input = kest_main_input_window()) input->dispatcher().process_command_line(line, echo, origin);
}

void select_history_list(const char* name) {
    if (kest_input_window* input = kest_main_input_window()) input->select_history_list(name);
}

void config_cmd_process(const char* text) {
    // The second argument selects the overload that takes a host, so this is not a call to itself.
    if (kest_input_window* input = kest_main_input_window()) config_cmd_process(text, input->host());
}

void show_keyboard_help() {
    if (kest_input_window* input = kest_main_input_window()) show_keyboard_help(input->host());
}

void show_version() {
    if (kest_input_window* input = kest_main_input_window()) show_version(input->host());
}

void show_ingame_help(const char* topic) {
    if (kest_input_window* input = kest_main_input_window()) show_ingame_help(input->host(), topic);
}

void menu_connect() {
    kest_input_window* input = kest_main_input_window();
    if (!input) return;
    // Answered here with a notice, so no second "connect" reaches the dispatcher while a session
    // is up.
    if (input->host().session().is_connected()) {
        input->host().show_notice("You are already connected to the server.");
        return;
    }
    input->dispatcher().process_command_line("connect", 0);
}
