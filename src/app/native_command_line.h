// The command line as the toolkit's own single-line text control, for
// screen reader mode: the field the client draws itself is invisible to a
// screen reader, this one shows its text and caret on the accessibility bus
// under the name "Command line".
//
// It behaves as the drawn field does because the same window-free model
// (command_line_model.h) decides every key, paste and history step first;
// what the model leaves is the control's own editing. In password mode the
// control holds only the mask and is switched to the toolkit's password
// display, so the typed password never reaches the control, its clipboard
// or the accessibility bus; mouse pasting and copying are off then.
#pragma once

#include <memory>

#include <wx/textctrl.h>

#include "app/command_line_model.h"

class kest_native_command_line : public wxTextCtrl {
public:
    static constexpr const char* accessible_name = "Command line";

    kest_native_command_line(wxWindow* parent, const wxString& name, std::unique_ptr<kest_command_line_model> model);

    kest_command_line_model& model() { return *model_; }

    void select_history_list(const char* name) { model_->history.select_history_list(name); }
    void set_hidden_input(bool on);
    bool hidden_input() const { return model_->hidden_input(); }
    void set_pushthrough(bool on) { model_->pushthrough = on; }
    void set_keypad_walking(bool on) { model_->keypad_walking = on; }
    void manual_clipboard_paste();

private:
    kest_editor_state read_state() const;
    void apply_state(const kest_editor_state& state);
    void show_as_password(bool on);
    void on_key_down(wxKeyEvent& event);
    void on_key_up(wxKeyEvent& event);
    void on_char(wxKeyEvent& event);
    void on_wheel(wxMouseEvent& event);
    void on_paste(wxClipboardTextEvent& event);
    void on_copy(wxClipboardTextEvent& event);
    void on_mouse_in_password(wxMouseEvent& event);

    std::unique_ptr<kest_command_line_model> model_;
};
