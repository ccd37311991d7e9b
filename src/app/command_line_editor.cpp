#include "app/command_line_editor.h"

#include "core/debug_log.h"
#include "panels/shared_fonts.h"

namespace {

constexpr long editor_style = wxTE_MULTILINE | wxTE_RICH2 | wxTE_PROCESS_ENTER | wxTE_NOHIDESEL | wxBORDER_NONE;
const wxColour mask_colour(96, 96, 96);

int32_t keypad_key(int code) {
    switch (code) {
    case WXK_NUMPAD_HOME: case WXK_NUMPAD7: return KEST_KEY_PAD_HOME;
    case WXK_NUMPAD_UP: case WXK_NUMPAD8: return KEST_KEY_PAD_UP;
    case WXK_NUMPAD_PAGEUP: case WXK_NUMPAD9: return KEST_KEY_PAD_PAGE_UP;
    case WXK_NUMPAD_LEFT: case WXK_NUMPAD4: return KEST_KEY_PAD_LEFT;
    case WXK_NUMPAD_BEGIN: case WXK_NUMPAD5: case WXK_CLEAR: return KEST_KEY_PAD_BEGIN;
    case WXK_NUMPAD_RIGHT: case WXK_NUMPAD6: return KEST_KEY_PAD_RIGHT;
    case WXK_NUMPAD_END: case WXK_NUMPAD1: return KEST_KEY_PAD_END;
    case WXK_NUMPAD_DOWN: case WXK_NUMPAD2: return KEST_KEY_PAD_DOWN;
    case WXK_NUMPAD_PAGEDOWN: case WXK_NUMPAD3: return KEST_KEY_PAD_PAGE_DOWN;
    case WXK_NUMPAD_SUBTRACT: return KEST_KEY_PAD_MINUS;
    case WXK_NUMPAD_ADD: return KEST_KEY_PAD_PLUS;
    case WXK_NUMPAD_ENTER: return KEST_KEY_PAD_ENTER;
    default: return KEST_KEY_NONE;
    }
}

int32_t named_key(int code) {
    switch (code) {
    case WXK_BACK: return KEST_KEY_BACKSPACE;
    case WXK_ESCAPE: return KEST_KEY_ESCAPE;
    case WXK_RETURN: return KEST_KEY_ENTER;
    case WXK_UP: return KEST_KEY_UP;
    case WXK_DOWN: return KEST_KEY_DOWN;
    case WXK_LEFT: return KEST_KEY_LEFT;
    case WXK_RIGHT: return KEST_KEY_RIGHT;
    case WXK_HOME: return KEST_KEY_HOME;
    case WXK_END: return KEST_KEY_END;
    case WXK_PAGEUP: return KEST_KEY_PAGE_UP;
    case WXK_PAGEDOWN: return KEST_KEY_PAGE_DOWN;
    case WXK_SHIFT: case WXK_CONTROL: case WXK_ALT:
    case WXK_WINDOWS_LEFT: case WXK_WINDOWS_RIGHT: case WXK_WINDOWS_MENU:
        return KEST_KEY_MODIFIER;
    default: return KEST_KEY_NONE;
    }
}

}  // namespace

kest_key_event kest_command_line_input::translate_key(const wxKeyEvent& event, bool keypad_walking) {
    kest_key_event out;
    out.control = event.ControlDown() || event.RawControlDown() || event.MetaDown();
    out.alt = event.AltDown();
    out.shift = event.ShiftDown();
    int code = event.GetKeyCode();
    if (code >= WXK_NUMPAD0 && code <= WXK_NUMPAD9 && !(keypad_walking && !out.control && !out.shift)) {
        // With Num Lock on and no walking, keypad digits are digits.
        out.key = '0' + (code - WXK_NUMPAD0);
    } else if (int32_t pad = keypad_key(code)) {
        out.key = pad;
    } else if (int32_t named = named_key(code)) {
        out.key = named;
    } else if (code >= WXK_F1 && code <= WXK_F12) {
        out.key = KEST_KEY_F1 + (code - WXK_F1);
    } else if (code > 0 && code < 256) {
        out.key = (code >= 'a' && code <= 'z') ? code - 'a' + 'A' : code;
    } else {
        out.key = KEST_KEY_OTHER_BASE + code;
    }
    return out;
}

kest_command_line_input::kest_command_line_input(wxWindow* parent, const wxString& name,
                                                 std::unique_ptr<kest_command_line_model> model)
    : wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxPoint(2, 1), wxSize(16, 18), editor_style, wxDefaultValidator,
                 name),
      model_(std::move(model)) {
    SetBackgroundColour(*wxBLACK);
    SetForegroundColour(*wxWHITE);
    SetDefaultStyle(wxTextAttr(*wxWHITE, *wxBLACK, get_text_font()));
    SetFont(get_text_font());
    Bind(wxEVT_KEY_DOWN, &kest_command_line_input::on_key_down, this);
    Bind(wxEVT_KEY_UP, &kest_command_line_input::on_key_up, this);
    Bind(wxEVT_CHAR, &kest_command_line_input::on_char, this);
    Bind(wxEVT_MOUSEWHEEL, &kest_command_line_input::on_wheel, this);
    Bind(wxEVT_TEXT_PASTE, &kest_command_line_input::on_paste, this);
    Bind(wxEVT_TEXT_COPY, &kest_command_line_input::on_copy_or_cut, this);
    Bind(wxEVT_TEXT_CUT, &kest_command_line_input::on_copy_or_cut, this);
    Bind(wxEVT_CONTEXT_MENU, &kest_command_line_input::on_context_menu, this);
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MOTION,
                             wxEVT_RIGHT_DOWN})
        Bind(type, &kest_command_line_input::on_mouse_in_password_mode, this);
}

kest_editor_state kest_command_line_input::read_state(bool with_text) const {
    kest_editor_state state;
    if (with_text) {
        state.text = GetValue().ToStdWstring();
    } else {
        state.text_length = GetLastPosition();
    }
    state.caret = GetInsertionPoint();
    long from = 0, to = 0;
    GetSelection(&from, &to);
    state.selection_from = from;
    state.selection_to = to;
    return state;
}

void kest_command_line_input::apply_state(const kest_editor_state& state) {
    if (!state.changed) return;
    if (state.text_length >= 0) {
        // Only the length was read: there is no text to put back.
        if (debug_level >= 1) debug_printf("Error in kest_command_line_input::apply_state(), change without the text.\n");
        return;
    }
    wxString text(state.text);
    if (GetValue() != text) ChangeValue(text);
    if (state.has_selection()) {
        SetSelection(state.selection_from, state.selection_to);
    } else {
        SetInsertionPoint(state.caret);
    }
}

void kest_command_line_input::on_key_down(wxKeyEvent& event) {
    kest_key_event key = translate_key(event, model_->keypad_walking);
    kest_editor_state state = read_state(!model_->is_plain_typing(key));
    bool consumed = model_->key_down(key, state);
    apply_state(state);
    if (!consumed) event.Skip();
}

void kest_command_line_input::on_key_up(wxKeyEvent& event) {
    model_->key_up(translate_key(event, model_->keypad_walking).key);
    event.Skip();
}

void kest_command_line_input::on_char(wxKeyEvent& event) {
    if (!model_->hidden_input()) {
        event.Skip();
        return;
    }
    kest_editor_state state = read_state();
    model_->typed_character(static_cast<wchar_t>(event.GetUnicodeKey()), state);
    apply_state(state);
}

void kest_command_line_input::on_wheel(wxMouseEvent& event) {
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || !model_->wheel(event.GetWheelRotation(), event.GetWheelDelta()))
        event.Skip();
}

void kest_command_line_input::on_paste(wxClipboardTextEvent&) {
    if (debug_level >= 2) debug_printf("kest_command_line_input::pasteEvent()\n");
    manual_clipboard_paste();
}

void kest_command_line_input::manual_clipboard_paste() {
    kest_editor_state state = read_state();
    model_->manual_clipboard_paste(state);
    apply_state(state);
}

void kest_command_line_input::on_copy_or_cut(wxClipboardTextEvent& event) {
    if (!model_->hidden_input()) event.Skip();
}

void kest_command_line_input::on_context_menu(wxContextMenuEvent& event) {
    if (!model_->hidden_input()) event.Skip();
}

// While a password is typed the mouse can neither select the mask nor paste the primary selection into it.
void kest_command_line_input::on_mouse_in_password_mode(wxMouseEvent& event) {
    if (!model_->hidden_input()) {
        event.Skip();
        return;
    }
    if (event.LeftDown()) SetFocus();
}

void kest_command_line_input::set_hidden_input(bool on) {
    kest_editor_state state = read_state();
    model_->set_hidden_input(on, state);
    SetDefaultStyle(wxTextAttr(on ? mask_colour : *wxWHITE, *wxBLACK));
    SetForegroundColour(on ? mask_colour : *wxWHITE);
    apply_state(state);
}

zclient_command_line_editor::zclient_command_line_editor(wxWindow* parent, const wxString& name,
                                                         kest_command_host& host)
    : kest_command_line_input(parent, name, std::make_unique<zclient_command_line_model>(host)) {}
