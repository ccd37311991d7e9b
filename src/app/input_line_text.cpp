/*
 * Keeps a string with two positions, caret and anchor, and edits it through a few shared
 * primitives. Deletions go through erase and caret moves through move_to, so collapsing the
 * selection and clamping to the text happen in one place. Edits return the first changed position,
 * which callers pass on to the row layout.
 */
#include "app/input_line_text.h"

#include <algorithm>

#include "core/words.h"

namespace {

bool is_word_char(wchar_t c) { return is_word_character(static_cast<uint32_t>(c)); }

}  // namespace

std::wstring kest_input_line_text::selected_text() const {
    return text_.substr(selection_start(), selection_end() - selection_start());
}

size_t kest_input_line_text::set_text(const std::wstring& text) {
    text_ = text;
    caret_ = anchor_ = text_.size();
    return 0;
}

size_t kest_input_line_text::erase(size_t from, size_t to) {
    // An empty range changes nothing, so Backspace at 0 and Delete at the end both report
    // unchanged.
    if (from >= to) return unchanged;
    text_.erase(from, to - from);
    caret_ = anchor_ = from;
    return from;
}

size_t kest_input_line_text::erase_selection() { return erase(selection_start(), selection_end()); }

size_t kest_input_line_text::insert(const std::wstring& typed) {
    // Read before the erase, which collapses the selection. Typing "x" over 6..11 of "hello world"
    // gives "hello x", caret 7, and returns 6.
    size_t from = selection_start();
    size_t changed = erase_selection();
    // With nothing typed, the result is that of the deletion alone, possibly unchanged.
    if (typed.empty()) return changed;
    text_.insert(from, typed);
    caret_ = anchor_ = from + typed.size();
    return from;
}

size_t kest_input_line_text::erase_backward(bool word) {
    if (has_selection()) return erase_selection();
    return erase(word ? word_left_of(caret_) : (caret_ > 0 ? caret_ - 1 : 0), caret_);
}

size_t kest_input_line_text::erase_forward(bool word) {
    if (has_selection()) return erase_selection();
    return erase(caret_, word ? word_right_of(caret_) : std::min(caret_ + 1, text_.size()));
}

void kest_input_line_text::move_to(size_t position, bool extend) {
    caret_ = std::min(position, text_.size());
    if (!extend) anchor_ = caret_;
}

void kest_input_line_text::move_left(bool word, bool extend) {
    // Without Shift, Left on a selection lands at its start, as text fields do.
    if (has_selection() && !extend && !word) return move_to(selection_start(), false);
    move_to(word ? word_left_of(caret_) : (caret_ > 0 ? caret_ - 1 : 0), extend);
}

void kest_input_line_text::move_right(bool word, bool extend) {
    if (has_selection() && !extend && !word) return move_to(selection_end(), false);
    // May be one past the end; move_to clamps it.
    move_to(word ? word_right_of(caret_) : caret_ + 1, extend);
}

void kest_input_line_text::select(size_t anchor, size_t caret) {
    anchor_ = std::min(anchor, text_.size());
    caret_ = std::min(caret, text_.size());
}

void kest_input_line_text::select_word_at(size_t position) {
    position = std::min(position, text_.size());
    // A click past the last character counts as one on it; this also keeps the index below valid.
    if (position == text_.size() && position > 0) --position;
    if (text_.empty()) return select(0, 0);
    // The run shares the clicked character's class, so position 2 in "go  on" selects the two
    // spaces, 2..4.
    bool word = is_word_char(text_[position]);
    size_t from = position, to = position;
    while (from > 0 && is_word_char(text_[from - 1]) == word) --from;
    while (to < text_.size() && is_word_char(text_[to]) == word) ++to;
    select(from, to);
}

// Skips non-word characters first, then the word: in "one two  " position 9 goes to 7, then 4.
size_t kest_input_line_text::word_left_of(size_t position) const {
    position = std::min(position, text_.size());
    while (position > 0 && !is_word_char(text_[position - 1])) --position;
    while (position > 0 && is_word_char(text_[position - 1])) --position;
    return position;
}

// Mirrors word_left_of and stops at a word's end: in "one two" position 0 goes to 3, and 3 goes to
// 7.
size_t kest_input_line_text::word_right_of(size_t position) const {
    while (position < text_.size() && !is_word_char(text_[position])) ++position;
    while (position < text_.size() && is_word_char(text_[position])) ++position;
    return std::min(position, text_.size());
}
