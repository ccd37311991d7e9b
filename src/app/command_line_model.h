// The command input line's behaviour without a window: the history lists,
// the key handling order, sending a line, history browsing, the mouse wheel
// count and password mode. The editor window (command_line_editor.h) copies
// its text, caret and selection into a kest_editor_state, lets the model act
// on it and copies back what changed.
//
// The four operations at the bottom are what a concrete editor adds (the
// client's editor: zclient_command_line_model); here they do nothing and
// return 0.
//
// Searching the history (Control-R), as a shell does: the characters typed
// next form the text looked for, and the newest sent line holding it is
// shown with that part selected; Control-R again finds the next older one,
// Backspace shortens the text and looks again from the newest. Enter sends
// the line shown, Escape puts back the line as it was before Control-R, and
// any other key ends the search and acts on the line shown. Not in password
// mode.
//
// Password mode (hidden_input): the typed characters are kept here, never in
// the window, which shows one "*" per character. The line is not echoed, not
// kept in history, and nothing of it can be selected or copied; editing
// happens at the end of the line only.
#pragma once

#include <cstdint>
#include <string>

#include "app/command_history.h"
#include "app/command_keys.h"

// The editor's text, caret and selection; positions count characters.
//
// For a plain typed character the editor reads only the length, not the
// text (text_length >= 0, text empty): copying a long line on every key
// would make each key cost more the longer the line is.
struct kest_editor_state {
    std::wstring text;
    int64_t text_length = -1;  // the line's length when only that was read; -1: text holds the line
    int64_t caret = 0;
    int64_t selection_from = 0;  // equal to selection_to: nothing selected
    int64_t selection_to = 0;
    bool changed = false;  // set whenever the model changed any of the above

    int64_t end() const { return text_length >= 0 ? text_length : static_cast<int64_t>(text.size()); }
    bool has_selection() const { return selection_from != selection_to; }
    // Shows text with the caret at its end and nothing selected.
    void show(const std::wstring& shown);
    void place_caret(int64_t position);
    void select_all();
};

// Bytes of UTF-8; invalid sequences in the input become "?".
std::string kest_to_utf8(const std::wstring& text);
std::wstring kest_from_utf8(const std::string& text);
// The longest start of the text of at most max_bytes that does not split a character.
std::string kest_cut_utf8(const std::string& text, size_t max_bytes);

class kest_command_line_model {
public:
    static constexpr size_t max_read_bytes = 100000;   // of the editor's text, as ASCII
    static constexpr size_t max_history_bytes = 10000;  // longer lines are sent but not remembered
    static constexpr wchar_t mask_character = L'*';

    virtual ~kest_command_line_model() = default;

    // Key-down: true when the key was consumed (the window must not handle it).
    bool key_down(const kest_key_event& event, kest_editor_state& state);
    // A printable character without Control or Alt, outside password mode and
    // not a keypad walk: the model passes it on to the window unchanged and
    // needs only the line's length, caret and selection to do so.
    bool is_plain_typing(const kest_key_event& event) const;
    void key_up(int32_t key);
    // A character the window would insert; in password mode it is kept here and
    // the window shows a mask. False outside password mode (the window inserts it).
    bool typed_character(wchar_t c, kest_editor_state& state);
    // Mouse wheel over the editor: rotation and delta as the toolkit reports them.
    // True when the wheel was handled (otherwise the toolkit scrolls as usual).
    bool wheel(int32_t rotation, int32_t wheel_delta);

    // Enter: remember, clear or select, then send_line_hook.
    void send_line(kest_editor_state& state);
    void erase_line(kest_editor_state& state);
    // Paste: replaces the selection or inserts at the caret (password mode: appends).
    void insert_text(const std::wstring& text, kest_editor_state& state);
    // Control-V and the toolkit's paste: inserts the clipboard's text, if any.
    void manual_clipboard_paste(kest_editor_state& state);
    // The selected text as UTF-8 for the clipboard; empty in password mode.
    std::string selected_text(const kest_editor_state& state) const;

    // Switching keeps what was typed ahead (hidden behind the mask, or shown
    // again); only a sent line still selected by push-through is dropped.
    void set_hidden_input(bool on, kest_editor_state& state);
    bool hidden_input() const { return hidden_input_; }
    // While searching the history, characters go to typed_character (the
    // search text), not into the window's line.
    bool history_searching() const { return searching_; }
    const std::wstring& history_search_text() const { return search_text_; }
    // The line as it will be sent (password mode: the hidden characters),
    // transliterated to ASCII, at most max_read_bytes.
    std::string line_text(const kest_editor_state& state) const;

    kest_command_history history;
    bool pushthrough = false;     // keep the sent line selected (only while logged in)
    bool keypad_walking = false;

protected:
    // The concrete editor's operations; each returns 1 when it consumed the event.
    virtual int32_t wheel_scroll(int32_t notches) { return 0; }
    virtual int32_t send_line_hook(const std::string& line) { return 0; }
    virtual int32_t keypad_walk(int32_t code, bool repeat) { return 0; }
    virtual int32_t special_key(const kest_key_event& event, kest_editor_state& state) { return 0; }
    // The clipboard's text; false when there is none.
    virtual bool clipboard_text(std::wstring* text) { return false; }

private:
    void browse(bool up, kest_editor_state& state);
    bool hidden_key(const kest_key_event& event, kest_editor_state& state);
    bool history_search_key(const kest_key_event& event, kest_editor_state& state);
    void history_search_from(int32_t entry, kest_editor_state& state);

    bool hidden_input_ = false;
    std::wstring hidden_text_;
    bool key_held_ = false;
    int32_t held_key_code_ = KEST_KEY_NONE;
    bool held_with_control_ = false;
    int32_t wheel_total_ = 0;
    bool searching_ = false;
    std::wstring search_text_;
    std::wstring search_saved_line_;  // the line before Control-R, for Escape
    int32_t search_entry_ = 1;        // the history entry shown; 1 while none was found
};
