// The command input line's text with its caret and selection, and the editing
// a text field does by itself: typing, deleting, moving by character and by
// word, selecting. The command line model (command_line_model.h) decides what
// a key means first; what it leaves to the field lands here.
//
// Positions count characters (wide characters, as the toolkit gives them).
// The selection runs between the anchor and the caret; anchor == caret: none.
// Every change reports the first position it touched, so the rows
// (input_line_rows.h) lay out again only from there.
#pragma once

#include <cstddef>
#include <string>

class kest_input_line_text {
public:
    const std::wstring& text() const { return text_; }
    size_t size() const { return text_.size(); }
    size_t caret() const { return caret_; }
    size_t anchor() const { return anchor_; }
    bool has_selection() const { return anchor_ != caret_; }
    size_t selection_start() const { return anchor_ < caret_ ? anchor_ : caret_; }
    size_t selection_end() const { return anchor_ < caret_ ? caret_ : anchor_; }
    std::wstring selected_text() const;

    // Each edit returns the first position it changed, or `unchanged`.
    static constexpr size_t unchanged = static_cast<size_t>(-1);
    size_t set_text(const std::wstring& text);   // caret at the end, nothing selected
    size_t insert(const std::wstring& typed);     // over the selection, or at the caret
    size_t erase_backward(bool word);             // Backspace, Control-Backspace
    size_t erase_forward(bool word);              // Delete, Control-Delete
    size_t erase_selection();

    // Caret moves; extend keeps the anchor (Shift held), otherwise the selection goes.
    void move_to(size_t position, bool extend);
    void move_left(bool word, bool extend);
    void move_right(bool word, bool extend);
    // Anchor and caret as given, each clamped to the text.
    void select(size_t anchor, size_t caret);
    void select_all() { select(0, text_.size()); }
    // The word (or run of spaces) around a position, for a double click.
    void select_word_at(size_t position);

    // Where a word move from `position` lands (Control-Left, Control-Right).
    size_t word_left_of(size_t position) const;
    size_t word_right_of(size_t position) const;

private:
    size_t erase(size_t from, size_t to);

    std::wstring text_;
    size_t caret_ = 0;
    size_t anchor_ = 0;
};
