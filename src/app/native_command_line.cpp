/*
 * Puts an editing model behind a wxTextCtrl. The key, character and paste handlers copy the
 * control's text, caret and selection into a kest_editor_state, let the model work on that copy,
 * and write it back only if it is marked changed. A key the model does not consume is normally
 * skipped on to the control. With hidden input the handlers hold back the control's own typing,
 * copying and mouse actions, so the model alone handles the typed characters.
 */
#include "app/native_command_line.h"

#include "app/accessible_names.h"
#include "app/command_line_editor.h"

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

kest_native_command_line::kest_native_command_line(wxWindow* parent, const wxString& name,
                                                   std::unique_ptr<kest_command_line_model> model)
    : wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxPoint(2, 1), wxSize(16, 18),
                 wxTE_PROCESS_ENTER | wxWANTS_CHARS | wxBORDER_NONE, wxDefaultValidator, name),
      model_(std::move(model)) {
    kest_set_accessible_name(this, accessible_name);
    // The drawn field's colours, for anyone looking on.
    SetBackgroundColour(*wxBLACK);
    SetForegroundColour(*wxWHITE);
    Bind(wxEVT_KEY_DOWN, &kest_native_command_line::on_key_down, this);
    Bind(wxEVT_KEY_UP, &kest_native_command_line::on_key_up, this);
    Bind(wxEVT_CHAR, &kest_native_command_line::on_char, this);
    Bind(wxEVT_MOUSEWHEEL, &kest_native_command_line::on_wheel, this);
    Bind(wxEVT_TEXT_PASTE, &kest_native_command_line::on_paste, this);
    Bind(wxEVT_TEXT_COPY, &kest_native_command_line::on_copy, this);
    // Cut shares the copy handler because both would put the control's text on the clipboard.
    Bind(wxEVT_TEXT_CUT, &kest_native_command_line::on_copy, this);
    // In GTK a middle click pastes the primary selection and a right click opens the context menu,
    // so both buttons are stopped during hidden input.
    for (const auto& type : {wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP})
        Bind(type, &kest_native_command_line::on_mouse_in_password, this);
    // Enter is the model's; the control's own Enter event has nothing left to do.
    Bind(wxEVT_TEXT_ENTER, [](wxCommandEvent&) {});
}

kest_editor_state kest_native_command_line::read_state() const {
    kest_editor_state state;
    state.text = GetValue().ToStdWstring();
    state.caret = GetInsertionPoint();
    long from = 0, to = 0;
    GetSelection(&from, &to);
    state.selection_from = from;
    state.selection_to = to;
    return state;
}

void kest_native_command_line::apply_state(const kest_editor_state& state) {
    if (!state.changed) return;
    wxString text(state.text);
    // Text goes first because replacing it moves the caret; equal text is left alone.
    // ChangeValue(), unlike SetValue(), sends no text event.
    if (GetValue() != text) ChangeValue(text);
    if (state.has_selection()) {
        SetSelection(static_cast<long>(state.selection_from), static_cast<long>(state.selection_to));
    } else {
        SetInsertionPoint(static_cast<long>(state.caret));
    }
}

// The toolkit's password display: the accessibility bus then reports a
// password field and gives only the mask as its text.
void kest_native_command_line::show_as_password(bool on) {
#ifdef __WXGTK__
    GtkWidget* widget = GetConnectWidget();
    // Only a GtkEntry has this visibility switch, hence the type check; on other platforms the
    // method does nothing.
    if (widget && GTK_IS_ENTRY(widget)) gtk_entry_set_visibility(GTK_ENTRY(widget), on ? FALSE : TRUE);
#endif
}

void kest_native_command_line::set_hidden_input(bool on) {
    // Masked first, so the line's text is never shown unmasked in between.
    if (on) show_as_password(true);
    kest_editor_state state = read_state();
    model_->set_hidden_input(on, state);
    // When hiding ends, the model's new state replaces the control's content before the mask is
    // lifted below.
    apply_state(state);
    if (!on) show_as_password(false);
}

void kest_native_command_line::manual_clipboard_paste() {
    kest_editor_state state = read_state();
    model_->manual_clipboard_paste(state);
    apply_state(state);
}

void kest_native_command_line::on_key_down(wxKeyEvent& event) {
    kest_key_event key = kest_command_line_input::translate_key(event, model_->keypad_walking);
    kest_editor_state state = read_state();
    bool consumed = model_->key_down(key, state);
    // Applied even when the key is not consumed, so the control then acts on the model's updated
    // text and caret.
    apply_state(state);
    if (consumed) return;
    if (model_->hidden_input()) {
        // The model keeps the password: only a character may go on, to on_char.
        wxChar c = event.GetUnicodeKey();
        // A plain "a" or a space (32) goes on; Tab (9) or a Ctrl combination ends here.
        if (c != WXK_NONE && c >= 32 && !event.ControlDown() && !event.AltDown()) event.Skip();
        return;
    }
    event.Skip();
}

void kest_native_command_line::on_key_up(wxKeyEvent& event) {
    model_->key_up(kest_command_line_input::translate_key(event, model_->keypad_walking).key);
    event.Skip();
}

void kest_native_command_line::on_char(wxKeyEvent& event) {
    if (!model_->hidden_input()) {
        event.Skip();
        return;
    }
    // The event is not skipped from here on, so the control inserts nothing itself and shows only
    // what the model puts in the state.
    kest_editor_state state = read_state();
    model_->typed_character(static_cast<wchar_t>(event.GetUnicodeKey()), state);
    apply_state(state);
}

void kest_native_command_line::on_wheel(wxMouseEvent& event) {
    // Horizontal scrolling never reaches the model; a vertical turn it declines goes on to the
    // control.
    if (event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL && model_->wheel(event.GetWheelRotation(), event.GetWheelDelta()))
        return;
    event.Skip();
}

// Every paste (keys, the control's menu) goes through the model, as in the drawn field.
void kest_native_command_line::on_paste(wxClipboardTextEvent&) { manual_clipboard_paste(); }

void kest_native_command_line::on_copy(wxClipboardTextEvent& event) {
    // Without Skip() the control's own copy or cut does not run.
    if (!model_->hidden_input()) event.Skip();
}

void kest_native_command_line::on_mouse_in_password(wxMouseEvent& event) {
    if (!model_->hidden_input()) event.Skip();
}
