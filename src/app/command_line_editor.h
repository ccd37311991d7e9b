// The command editor window: a borderless field drawn by the client that
// normally holds one line and wraps a long one into rows, reports Enter as a
// key and keeps its selection shown without focus; white text on black in the
// shared text font.
//
// The field is drawn here rather than by the toolkit's text control because
// that control lays out its whole paragraph again for every key, so typing
// into a long line got slower with every character. Here the text with its
// caret and selection (input_line_text.h) and the rows (input_line_rows.h) are
// plain classes, and a key lays out and draws only the rows it touches.
//
// Every key, wheel turn and paste is first handed to the window-free model
// (command_line_model.h), which decides; what it leaves is ordinary field
// editing. In password mode the field holds only the mask, and mouse
// selection, copying and the context menu are switched off.
#pragma once

#include <memory>
#include <unordered_map>

#include <wx/dc.h>
#include <wx/window.h>

#include "app/command_line_model.h"
#include "app/input_line_rows.h"
#include "app/input_line_text.h"
#include "app/zclient_command_line_model.h"

class kest_command_host;

class kest_command_line_input : public wxWindow {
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

    // The text field's operations, named as the toolkit's text control names them.
    wxString GetValue() const;
    void ChangeValue(const wxString& text);  // caret at the end; no event
    long GetInsertionPoint() const { return static_cast<long>(line_.caret()); }
    void SetInsertionPoint(long position);
    void SetInsertionPointEnd() { SetInsertionPoint(GetLastPosition()); }
    long GetLastPosition() const { return static_cast<long>(line_.size()); }
    void GetSelection(long* from, long* to) const;
    void SetSelection(long from, long to);
    bool SetFont(const wxFont& font) override;
    bool AcceptsFocus() const override { return true; }

    // The first row shown (the field scrolls to keep the caret in view).
    int32_t first_shown_row() const { return first_row_; }
    int32_t shown_rows() const;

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
    void on_mouse(wxMouseEvent& event);
    void on_context_menu(wxContextMenuEvent& event);
    void on_paint(wxPaintEvent& event);
    void on_size(wxSizeEvent& event);
    void on_focus(wxFocusEvent& event);

    // Field editing for a key the model left alone; false when it is not one.
    bool edit_key(const wxKeyEvent& event);
    // After every edit: the rows from `changed` on are laid out again, the
    // caret is scrolled into view and the field repaints.
    void edited(size_t changed);
    void caret_moved();
    void copy_selection();
    void cut_selection();
    void paste_primary_selection(size_t at);
    void offer_primary_selection();

    int32_t char_width(wchar_t c);
    // Where each character of a row ends, in pixels from the row's start.
    wxArrayInt row_extents(wxDC& dc, const wxString& text);
    // The character position under a point of the window.
    size_t position_at(const wxPoint& point);
    void scroll_caret_into_view();

    std::unique_ptr<kest_command_line_model> model_;
    kest_input_line_text line_;
    kest_input_line_rows rows_;
    std::unordered_map<wchar_t, int32_t> char_widths_;
    int32_t row_height_ = 1;
    int32_t first_row_ = 0;
    bool selecting_with_mouse_ = false;
    bool has_focus_ = false;
};

// The client's editor: its model sends lines through the command dispatcher
// and acts on the main window through the command host.
class zclient_command_line_editor : public kest_command_line_input {
public:
    zclient_command_line_editor(wxWindow* parent, const wxString& name, kest_command_host& host);

    zclient_command_line_model& zclient_model() { return static_cast<zclient_command_line_model&>(model()); }
};
