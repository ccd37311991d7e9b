/*
 * Implements the command line's input field as a window that draws itself. The text, caret and
 * selection live in line_, rows_ divides the text into wrapped rows, and model_ decides what keys,
 * pastes and hidden input mean. The model works on a kest_editor_state: read_state fills one from
 * the field, the model changes it, and apply_state writes it back. Edits finish in edited, which
 * updates the rows before caret_moved scrolls and repaints. Key presses go to the model first,
 * then to edit_key, and what remains arrives at on_char as text.
 */
#include "app/command_line_editor.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/menu.h>

#include "display/clipboard.h"
#include "core/debug_log.h"
#include "panels/shared_fonts.h"

namespace {

const wxColour mask_colour(96, 96, 96);
const wxColour selection_colour(0, 84, 166);
constexpr int32_t text_left = 1;           // pixels between the field's edge and its text

// The digit codes matter here only while keypad walking is on; otherwise translate_key has already
// turned them into plain digits. KEST_KEY_NONE is 0, so the caller can test the result as a
// condition.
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

// The order of the tests matters: Backspace, Enter and Escape have codes below 256 and must be
// matched as named keys before the character range takes them. Letters are folded to upper case,
// the form the shortcut table compares with.
kest_key_event kest_command_line_input::translate_key(const wxKeyEvent& event, bool keypad_walking) {
    kest_key_event out;
    out.control = event.ControlDown() || event.RawControlDown() || event.MetaDown();
    out.alt = event.AltDown();
    out.shift = event.ShiftDown();
    int code = event.GetKeyCode();
    // Control or Shift turns walking off for that key, so Control with keypad 3 becomes '3' and
    // can select a popup. Alt is not part of the test.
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

// The row layout measures characters through char_width, so the callback ties rows_ to this window
// and its current font. The wxWANTS_CHARS style makes the toolkit deliver keys such as Enter and
// Tab here instead of using them for dialog navigation.
kest_command_line_input::kest_command_line_input(wxWindow* parent, const wxString& name,
                                                 std::unique_ptr<kest_command_line_model> model)
    : wxWindow(parent, wxID_ANY, wxPoint(2, 1), wxSize(16, 18), wxWANTS_CHARS | wxBORDER_NONE, name),
      model_(std::move(model)),
      rows_(line_.text(), [this](wchar_t c) { return char_width(c); }) {
    // wxAutoBufferedPaintDC in on_paint requires this style; it also stops the toolkit from
    // erasing the background before each paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxBLACK);
    SetForegroundColour(*wxWHITE);
    SetCursor(wxCursor(wxCURSOR_IBEAM));
    // Calls this class's own SetFont, which also sets the row height that shown_rows divides by.
    SetFont(get_text_font());
    Bind(wxEVT_KEY_DOWN, &kest_command_line_input::on_key_down, this);
    Bind(wxEVT_KEY_UP, &kest_command_line_input::on_key_up, this);
    Bind(wxEVT_CHAR, &kest_command_line_input::on_char, this);
    Bind(wxEVT_MOUSEWHEEL, &kest_command_line_input::on_wheel, this);
    Bind(wxEVT_CONTEXT_MENU, &kest_command_line_input::on_context_menu, this);
    Bind(wxEVT_PAINT, &kest_command_line_input::on_paint, this);
    Bind(wxEVT_SIZE, &kest_command_line_input::on_size, this);
    Bind(wxEVT_SET_FOCUS, &kest_command_line_input::on_focus, this);
    Bind(wxEVT_KILL_FOCUS, &kest_command_line_input::on_focus, this);
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MOTION, wxEVT_MIDDLE_DOWN,
                             wxEVT_RIGHT_DOWN})
        Bind(type, &kest_command_line_input::on_mouse, this);
    // The toolkit expects a window that captures the mouse to handle losing it. The capture is
    // already gone at this point, so only the flag is cleared and ReleaseMouse is not called.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { selecting_with_mouse_ = false; });
}

// --- the text field's operations ---

wxString kest_command_line_input::GetValue() const { return wxString(line_.text()); }

void kest_command_line_input::ChangeValue(const wxString& text) { edited(line_.set_text(text.ToStdWstring())); }

// A negative position is raised to 0 before the cast, which would otherwise turn it into a huge
// unsigned value.
void kest_command_line_input::SetInsertionPoint(long position) {
    line_.move_to(static_cast<size_t>(std::max(position, 0L)), false);
    caret_moved();
}

void kest_command_line_input::GetSelection(long* from, long* to) const {
    if (from) *from = static_cast<long>(line_.selection_start());
    if (to) *to = static_cast<long>(line_.selection_end());
}

void kest_command_line_input::SetSelection(long from, long to) {
    // As for the toolkit's control: -1, -1 selects everything.
    if (from == -1 && to == -1) {
        line_.select_all();
    } else {
        line_.select(static_cast<size_t>(std::max(from, 0L)), static_cast<size_t>(std::max(to, 0L)));
    }
    caret_moved();
}

// The new font must be in place before anything is measured. The cached widths belong to the old
// font, so they are dropped before rows_ lays the text out again, and the caret's row is looked up
// last.
bool kest_command_line_input::SetFont(const wxFont& font) {
    bool changed = wxWindow::SetFont(font);
    char_widths_.clear();
    row_height_ = std::max(GetCharHeight(), 1);
    rows_.widths_changed();
    caret_moved();
    return changed;
}

// Counts whole rows only, and at least one, so the scrolling arithmetic works even in a field
// lower than a row.
int32_t kest_command_line_input::shown_rows() const { return std::max(GetClientSize().GetHeight() / row_height_, 1); }

// --- between the model and the field ---

kest_editor_state kest_command_line_input::read_state(bool with_text) const {
    kest_editor_state state;
    if (with_text) {
        state.text = line_.text();
    } else {
        // A text_length of 0 or more marks a state that was read without its text; apply_state
        // relies on this to refuse changes made to it.
        state.text_length = static_cast<int64_t>(line_.size());
    }
    state.caret = static_cast<int64_t>(line_.caret());
    state.selection_from = static_cast<int64_t>(line_.selection_start());
    state.selection_to = static_cast<int64_t>(line_.selection_end());
    return state;
}

// Does nothing unless the model set changed. The text goes in before the caret and selection,
// because their positions refer to the new text.
void kest_command_line_input::apply_state(const kest_editor_state& state) {
    if (!state.changed) return;
    if (state.text_length >= 0) {
        // Only the length was read: there is no text to put back.
        if (debug_level >= 1) debug_printf("Error in kest_command_line_input::apply_state(), change without the text.\n");
        return;
    }
    size_t changed = kest_input_line_text::unchanged;
    // Equal text is not set again, so a change of caret or selection alone leaves changed at its
    // marker value and the rows are not laid out anew.
    if (line_.text() != state.text) changed = line_.set_text(state.text);
    if (state.has_selection()) {
        line_.select(static_cast<size_t>(state.selection_from), static_cast<size_t>(state.selection_to));
    } else {
        line_.move_to(static_cast<size_t>(std::max<int64_t>(state.caret, 0)), false);
    }
    edited(changed);
}

// Takes the value line_ returns from an edit. The rows must follow the text before caret_moved
// asks them for the caret's row.
void kest_command_line_input::edited(size_t changed) {
    if (changed != kest_input_line_text::unchanged) rows_.text_changed(changed);
    caret_moved();
}

void kest_command_line_input::caret_moved() {
    scroll_caret_into_view();
    Refresh(false);
}

// Scrolls by the least amount that shows the caret. With 3 rows shown from row 0 and the caret on
// row 5, first_row_ becomes 5 - 3 + 1 = 3, so rows 3 to 5 are visible.
void kest_command_line_input::scroll_caret_into_view() {
    int32_t row = rows_.row_of(line_.caret());
    int32_t shown = shown_rows();
    if (row < first_row_) first_row_ = row;
    if (row >= first_row_ + shown) first_row_ = row - shown + 1;
}

// --- keys ---

void kest_command_line_input::on_key_down(wxKeyEvent& event) {
    kest_key_event key = translate_key(event, model_->keypad_walking);
    // Plain typing reads only the length, which avoids copying the whole line for each ordinary
    // character.
    kest_editor_state state = read_state(!model_->is_plain_typing(key));
    bool consumed = model_->key_down(key, state);
    // Written back even when the key was not consumed, since the model may have changed the state
    // and still left the key to the field.
    apply_state(state);
    if (consumed) return;
    // Hidden input skips the field's own editing keys, so a key the model leaves goes on to
    // on_char, which hands it to the model.
    if (!model_->hidden_input() && edit_key(event)) return;
    event.Skip();  // a character follows as a char event
}

void kest_command_line_input::on_key_up(wxKeyEvent& event) {
    model_->key_up(translate_key(event, model_->keypad_walking).key);
    event.Skip();
}

// Returns true when the key is used up. It sees only keys the model did not consume, and works on
// the toolkit's own codes, so the keypad's navigation keys are listed beside the main ones.
bool kest_command_line_input::edit_key(const wxKeyEvent& event) {
    if (event.AltDown()) return false;
    bool control = event.ControlDown() || event.RawControlDown();
    bool shift = event.ShiftDown();
    switch (event.GetKeyCode()) {
    case WXK_LEFT: case WXK_NUMPAD_LEFT:
        line_.move_left(control, shift);
        caret_moved();
        return true;
    case WXK_RIGHT: case WXK_NUMPAD_RIGHT:
        line_.move_right(control, shift);
        caret_moved();
        return true;
    case WXK_HOME: case WXK_NUMPAD_HOME:
        line_.move_to(0, shift);
        caret_moved();
        return true;
    case WXK_END: case WXK_NUMPAD_END:
        line_.move_to(line_.size(), shift);
        caret_moved();
        return true;
    case WXK_BACK:
        edited(line_.erase_backward(control));
        return true;
    case WXK_DELETE: case WXK_NUMPAD_DELETE:
        if (shift) {
            cut_selection();
        } else {
            edited(line_.erase_forward(control));
        }
        return true;
    case WXK_RETURN: case WXK_NUMPAD_ENTER:
        // Enter sends the line (the model takes it); with Control it breaks the line instead.
        if (!control) return false;
        edited(line_.insert(L"\n"));
        return true;
    case WXK_INSERT: case WXK_NUMPAD_INSERT:
        // Control + Insert copies and Shift + Insert pastes. Insert alone does nothing but still
        // counts as handled.
        if (control) copy_selection();
        if (shift) manual_clipboard_paste();
        return true;
    default:
        break;
    }
    if (!control || shift) return false;
    switch (event.GetKeyCode()) {
    case 'A':
        line_.select_all();
        caret_moved();
        return true;
    case 'C':
        copy_selection();
        return true;
    case 'X':
        cut_selection();
        return true;
    case 'V':
        manual_clipboard_paste();
        return true;
    default:
        return false;
    }
}

void kest_command_line_input::on_char(wxKeyEvent& event) {
    // In these two modes the model receives every character, control characters included, and no
    // text is inserted here directly.
    if (model_->hidden_input() || model_->history_searching()) {
        kest_editor_state state = read_state();
        model_->typed_character(static_cast<wchar_t>(event.GetUnicodeKey()), state);
        apply_state(state);
        return;
    }
    wxChar c = event.GetUnicodeKey();
    // Enter, Tab, Backspace and Control shortcuts arrive as control characters: none is text.
    bool shortcut = (event.ControlDown() || event.AltDown()) && !(event.ControlDown() && event.AltDown());
    if (c == WXK_NONE || c < 32 || c == 127 || shortcut) {
        event.Skip();
        return;
    }
    edited(line_.insert(std::wstring(1, static_cast<wchar_t>(c))));
}

void kest_command_line_input::on_wheel(wxMouseEvent& event) {
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) return;
    if (model_->wheel(event.GetWheelRotation(), event.GetWheelDelta())) return;
    // Not taken for the main display: the wheel scrolls the field's own rows.
    int32_t step = event.GetWheelRotation() > 0 ? -1 : 1;
    // The highest first row that still fills the field: with the last row at 6 and 3 rows shown it
    // is 4. When all rows fit, it is 0.
    int32_t last_first = std::max(rows_.row_of(line_.size()) - shown_rows() + 1, 0);
    // Moves the view without the caret, so the caret can leave the visible rows until the next
    // caret_moved brings it back.
    first_row_ = std::clamp(first_row_ + step, 0, last_first);
    Refresh(false);
}

// --- clipboard ---

void kest_command_line_input::manual_clipboard_paste() {
    kest_editor_state state = read_state();
    model_->manual_clipboard_paste(state);
    apply_state(state);
}

void kest_command_line_input::copy_selection() {
    if (model_->hidden_input() || !line_.has_selection()) return;
    set_clipboard_data(kest_to_utf8(line_.selected_text()).c_str());
}

void kest_command_line_input::cut_selection() {
    // The test is repeated here because copy_selection reports nothing back; without it, hidden
    // text could be erased although it was not copied.
    if (model_->hidden_input() || !line_.has_selection()) return;
    copy_selection();
    edited(line_.erase_selection());
}

// What is selected with the mouse becomes the display's primary selection, as
// in every X program, and the middle button pastes it.
void kest_command_line_input::offer_primary_selection() {
    if (model_->hidden_input() || !line_.has_selection()) return;
    set_clipboard_data(kest_to_utf8(line_.selected_text()).c_str(), kest_selection::primary);
}

void kest_command_line_input::paste_primary_selection(size_t at) {
    wxString text;
    // Read before the caret moves, so a failed read leaves the caret and selection as they were.
    if (!get_clipboard_data(text, kest_selection::primary)) return;
    line_.move_to(at, false);
    // Read after move_to, so the model inserts at the clicked position and no longer sees the old
    // selection.
    kest_editor_state state = read_state();
    model_->insert_text(text.ToStdWstring(), state);
    apply_state(state);
}

// --- mouse ---

void kest_command_line_input::on_mouse(wxMouseEvent& event) {
    if (event.RightDown()) {
        SetFocus();
        event.Skip();  // the context menu follows
        return;
    }
    if (event.LeftDown() || event.LeftDClick()) SetFocus();
    // While a password is typed the mouse can neither select the mask nor paste into it.
    if (model_->hidden_input()) return;
    // The toolkit sends a double click in place of the second press, so selecting_with_mouse_
    // stays off and the release that follows does not offer the selection again.
    if (event.LeftDClick()) {
        line_.select_word_at(position_at(event.GetPosition()));
        offer_primary_selection();
        caret_moved();
    } else if (event.LeftDown()) {
        line_.move_to(position_at(event.GetPosition()), event.ShiftDown());
        selecting_with_mouse_ = true;
        // Capturing keeps motion events coming when the pointer leaves the field; position_at
        // accepts such points above or below it.
        if (!HasCapture()) CaptureMouse();
        caret_moved();
    } else if (event.Dragging() && selecting_with_mouse_) {
        line_.move_to(position_at(event.GetPosition()), true);
        caret_moved();
    } else if (event.LeftUp() && selecting_with_mouse_) {
        selecting_with_mouse_ = false;
        if (HasCapture()) ReleaseMouse();
        offer_primary_selection();
    } else if (event.MiddleDown()) {
        paste_primary_selection(position_at(event.GetPosition()));
    }
}

void kest_command_line_input::on_context_menu(wxContextMenuEvent&) {
    if (model_->hidden_input()) return;
    wxMenu menu;
    menu.Append(wxID_CUT, "Cu&t")->Enable(line_.has_selection());
    menu.Append(wxID_COPY, "&Copy")->Enable(line_.has_selection());
    menu.Append(wxID_PASTE, "&Paste");
    menu.Append(wxID_DELETE, "&Delete")->Enable(line_.has_selection());
    menu.AppendSeparator();
    menu.Append(wxID_SELECTALL, "Select &All")->Enable(line_.size() > 0);
    // Blocks until the menu closes, so the menu can live on the stack. Dismissing it matches none
    // of the cases.
    switch (GetPopupMenuSelectionFromUser(menu)) {
    case wxID_CUT: cut_selection(); break;
    case wxID_COPY: copy_selection(); break;
    case wxID_PASTE:
        if (debug_level >= 2) debug_printf("kest_command_line_input::pasteEvent()\n");
        manual_clipboard_paste();
        break;
    case wxID_DELETE: edited(line_.erase_selection()); break;
    case wxID_SELECTALL:
        line_.select_all();
        caret_moved();
        break;
    default: break;
    }
}

// Returns the right edge of each character, measured from the start of the row: widths of 7, 7 and
// 8 give 7, 14 and 22. There is exactly one entry per character, which position_at and on_paint
// rely on when they index it.
wxArrayInt kest_command_line_input::row_extents(wxDC& dc, const wxString& text) {
    wxArrayInt extents;
    if (dc.GetPartialTextExtents(text, extents) && extents.size() == text.length()) return extents;
    // The toolkit could not measure the row: the cached widths stand in.
    extents.clear();
    int32_t x = 0;
    for (wxUniChar c : text) extents.push_back(x += char_width(static_cast<wchar_t>(c.GetValue())));
    return extents;
}

size_t kest_command_line_input::position_at(const wxPoint& point) {
    // Integer division would turn a small negative y into row 0, so points above the field are
    // given the row before the first one shown. Dragging upwards therefore scrolls.
    int32_t row = first_row_ + (point.y < 0 ? -1 : point.y / row_height_);
    row = std::max(row, 0);
    int32_t last = rows_.row_of(line_.size());
    if (row > last) return line_.size();
    size_t start = rows_.row_start(row);
    size_t end = rows_.row_end(row);
    wxString text(line_.text().substr(start, end - start));
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    wxArrayInt extents = row_extents(dc, text);
    int32_t x = point.x - text_left;
    size_t position = start;
    int32_t left = 0;
    for (size_t i = 0; i < extents.size(); ++i) {
        int32_t right = extents[i];
        // The boundary is the middle of each character. With right edges 8, 16 and 24, x = 11 is
        // past 4 but short of 12, so the caret lands after the first character.
        if (x < (left + right) / 2) break;
        position = start + i + 1;
        left = right;
    }
    // Past the end of a wrapped row: before its last character (usually the
    // space it wrapped at), so the caret stays on this row.
    if (row < last && position == end && end > start && end == rows_.row_start(row + 1)) --position;
    return position;
}

// The model may replace the text as it switches modes, so the state is read with its text and then
// applied.
void kest_command_line_input::set_hidden_input(bool on) {
    kest_editor_state state = read_state();
    model_->set_hidden_input(on, state);
    apply_state(state);
    Refresh(false);  // the mask is drawn in its own colour
}

// --- drawing ---

void kest_command_line_input::on_size(wxSizeEvent& event) {
    // Leaves a margin on both sides and one pixel for a caret after the last character: a client
    // width of 200 gives rows of 197. The minimum of 1 covers a field that is still tiny.
    rows_.set_width(std::max(GetClientSize().GetWidth() - 2 * text_left - 1, 1));
    caret_moved();
    event.Skip();
}

// The caret is drawn while the field has the focus. It does not blink: a
// steady caret never wakes an idle client and never changes the screen by itself.
void kest_command_line_input::on_focus(wxFocusEvent& event) {
    has_focus_ = event.GetEventType() == wxEVT_SET_FOCUS;
    Refresh(false);
    event.Skip();
}

// Measured once per character and kept until SetFont clears the cache.
int32_t kest_command_line_input::char_width(wchar_t c) {
    auto known = char_widths_.find(c);
    if (known != char_widths_.end()) return known->second;
    // Sixteen in a row, rounded up: a character's advance is often a fraction
    // of a pixel, and a row must never be wider than the sum says.
    int width = 0;
    GetTextExtent(wxString(wxUniChar(static_cast<wxChar>(c)), 16), &width, nullptr);
    // Adding 15 makes the division round up: 16 characters measuring 117 pixels give 132 / 16 = 8,
    // not 7.
    auto result = static_cast<int32_t>((std::max(width, 0) + 15) / 16);
    char_widths_.emplace(c, result);
    return result;
}

void kest_command_line_input::on_paint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    dc.SetFont(GetFont());
    // The caret takes the text's colour, so a password's caret is as dim as its mask.
    const wxColour text_colour = model_->hidden_input() ? mask_colour : *wxWHITE;
    dc.SetTextForeground(text_colour);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const int32_t width = GetClientSize().GetWidth();
    // One row beyond the whole rows that fit, and the loop includes it, so a row partly visible at
    // the bottom is drawn as well.
    const int32_t last_shown = first_row_ + shown_rows();
    const bool show_caret = has_focus_;
    const int32_t caret_row = rows_.row_of(line_.caret());
    for (int32_t row = first_row_; row <= last_shown; ++row) {
        size_t start = rows_.row_start(row);
        size_t end = rows_.row_end(row);
        wxString text(line_.text().substr(start, end - start));
        wxArrayInt extents = row_extents(dc, text);
        // Turns a text position into a pixel column. The edge before position p is the right edge
        // of the character at p - 1; the row's start has no such entry and uses the margin.
        auto x_at = [&](size_t position) {
            return text_left + (position <= start ? 0 : extents[static_cast<size_t>(position - start - 1)]);
        };
        int32_t y = (row - first_row_) * row_height_;
        size_t from = std::max(line_.selection_start(), start);
        size_t to = std::min(line_.selection_end(), end);
        bool runs_on = line_.selection_end() > end;
        // On rows outside the selection from exceeds to, or the two are equal with nothing running
        // on. An empty row inside the selection also has from equal to to, but runs_on is true, so
        // it is still highlighted.
        if (line_.has_selection() && from <= to && (from < to || runs_on)) {
            // A selection that goes on past this row is drawn to the row's edge.
            int32_t right = line_.selection_end() > end ? width : x_at(to);
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(selection_colour));
            dc.DrawRectangle(x_at(from), y, right - x_at(from), row_height_);
        }
        // Drawn over the selection rectangle, which would otherwise cover it.
        dc.DrawText(text, text_left, y);
        if (show_caret && row == caret_row) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(text_colour));
            dc.DrawRectangle(x_at(line_.caret()), y, 1, row_height_);
        }
        // The field may have room for more rows than the text has, so drawing stops at the last
        // one.
        if (rows_.is_last_row(row)) break;
    }
}

// The base class takes ownership of the model through the unique_ptr, so the model is destroyed
// with the field.
zclient_command_line_editor::zclient_command_line_editor(wxWindow* parent, const wxString& name,
                                                         kest_command_host& host)
    : kest_command_line_input(parent, name, std::make_unique<zclient_command_line_model>(host)) {}
