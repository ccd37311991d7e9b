// The command editor window: a borderless multi-line rich text control that
// normally holds one line, reports Enter as a key and keeps its selection
// shown without focus; white text on black in the shared text font.
//
// Every key, wheel turn and paste is handed to the window-free model
// (command_line_model.h), which decides; this class only translates toolkit
// events and copies text, caret and selection between the control and the
// model. In password mode the control holds only the mask, and mouse
// selection, copying and the context menu are switched off.
#pragma once

#include <memory>

#include <wx/textctrl.h>

#include "app/command_line_model.h"
#include "app/zclient_command_line_model.h"

class kest_command_host;

class kest_command_line_input : public wxTextCtrl {
public:
    kest_command_line_input(wxWindow* parent, const wxString& name, std::unique_ptr<kest_command_line_model> model);

    kest_command_line_model& model() { return *model_; }

    // Called by the session: the list for the connection state, and password mode.
    void select_history_list(const char* name) { model_->history.select_history_list(name); }
    void set_hidden_input(bool on);
    bool hidden_input() const { return model_->hidden_input(); }
    void set_pushthrough(bool on) { model_->pushthrough = on; }
    void set_keypad_walking(bool on) { model_->keypad_walking = on; }

    // Inserts the clipboard's text at the caret (or over the selection).
    void manual_clipboard_paste();

    // The toolkit's key code as the model's key (command_keys.h).
    static kest_key_event translate_key(const wxKeyEvent& event, bool keypad_walking);

private:
    // with_text false: only the length (plain typing, see kest_editor_state).
    kest_editor_state read_state(bool with_text = true) const;
    void apply_state(const kest_editor_state& state);
    void on_key_down(wxKeyEvent& event);
    void on_key_up(wxKeyEvent& event);
    void on_char(wxKeyEvent& event);
    void on_wheel(wxMouseEvent& event);
    void on_paste(wxClipboardTextEvent& event);
    void on_copy_or_cut(wxClipboardTextEvent& event);
    void on_mouse_in_password_mode(wxMouseEvent& event);
    void on_context_menu(wxContextMenuEvent& event);

    std::unique_ptr<kest_command_line_model> model_;
};

// The client's editor: its model sends lines through the command dispatcher
// and acts on the main window through the command host.
class zclient_command_line_editor : public kest_command_line_input {
public:
    zclient_command_line_editor(wxWindow* parent, const wxString& name, kest_command_host& host);

    zclient_command_line_model& zclient_model() { return static_cast<zclient_command_line_model&>(model()); }
};
