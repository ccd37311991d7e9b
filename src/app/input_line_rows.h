// Where the command input line breaks into rows on the screen.
//
// The line wraps at word boundaries (after the last space that fits, or
// between characters when a word is wider than the row) and at line breaks.
// Rows are found lazily from the top and only as far as someone asks, and an
// edit forgets only the rows from the one before the edit onwards: a key typed
// into a line of thousands of characters lays out a row or two, not the line.
//
// Widths come from a function giving one character's width in pixels (the
// window measures each character once with its font and caches it).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class kest_input_line_rows {
public:
    using char_width_fn = std::function<int32_t(wchar_t)>;

    // text must outlive the rows; every change to it is reported by text_changed.
    kest_input_line_rows(const std::wstring& text, char_width_fn char_width);

    // Row width in pixels (at least one character always fits); forgets every row.
    void set_width(int32_t pixels);
    int32_t width() const { return width_; }
    // The character widths changed (another font): forgets every row.
    void widths_changed();
    // The text changed at or after position `from` (characters).
    void text_changed(size_t from);

    // The first character of a row; rows past the last give the text's size.
    size_t row_start(int32_t row);
    // One past the row's last shown character (a line break ending the row is not shown).
    size_t row_end(int32_t row);
    // The row a caret at `position` is shown on: a position where a row wraps
    // belongs to the next row, the end of the text to the last row.
    int32_t row_of(size_t position);
    // True when the row is the last one of the text.
    bool is_last_row(int32_t row);
    // The number of rows; lays out the whole text, so only for tests and the
    // rare caller that needs it.
    int32_t row_count();

private:
    // Lays out rows until `row` is known or the text ends.
    void lay_out_until(int32_t row);
    // Where the row starting at `start` ends (the start of the next row).
    size_t next_row_start(size_t start) const;

    const std::wstring& text_;
    char_width_fn char_width_;
    int32_t width_ = 1;
    std::vector<size_t> starts_{0};  // starts of the rows laid out so far
    bool complete_ = false;          // the last of starts_ is the text's last row
};
