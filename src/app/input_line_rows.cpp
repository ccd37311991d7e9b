#include "app/input_line_rows.h"

#include <algorithm>

kest_input_line_rows::kest_input_line_rows(const std::wstring& text, char_width_fn char_width)
    : text_(text), char_width_(std::move(char_width)) {}

void kest_input_line_rows::set_width(int32_t pixels) {
    width_ = std::max<int32_t>(pixels, 1);
    widths_changed();
}

void kest_input_line_rows::widths_changed() {
    starts_.assign(1, 0);
    complete_ = false;
}

void kest_input_line_rows::text_changed(size_t from) {
    // A row's break depends on its own characters and the first one of the
    // next row, so the row before the edit may change too (a shortened word
    // can move up); rows before that keep their starts.
    auto after = std::upper_bound(starts_.begin(), starts_.end(), from);
    auto row = static_cast<size_t>(after - starts_.begin()) - 1;
    starts_.resize(std::max<size_t>(row, 1));
    complete_ = false;
}

size_t kest_input_line_rows::next_row_start(size_t start) const {
    const size_t size = text_.size();
    int64_t x = 0;
    size_t after_last_space = 0;  // 0: no space in this row yet (a row never ends at 0)
    for (size_t i = start; i < size; ++i) {
        wchar_t c = text_[i];
        if (c == L'\n') return i + 1;
        int32_t w = char_width_(c);
        if (x + w > width_ && i > start) {
            if (c == L' ') return i + 1;  // a space at the edge stays at the row's end
            if (after_last_space > start) return after_last_space;
            return i;
        }
        x += w;
        if (c == L' ') after_last_space = i + 1;
    }
    return size;
}

void kest_input_line_rows::lay_out_until(int32_t row) {
    const size_t size = text_.size();
    while (!complete_ && starts_.size() <= static_cast<size_t>(row)) {
        size_t start = starts_.back();
        size_t next = next_row_start(start);
        // The text ends in this row, unless it ends with a line break: then an
        // empty row follows for the caret.
        bool ends_with_break = next == size && next > start && text_[next - 1] == L'\n';
        if (next >= size && !ends_with_break) {
            complete_ = true;
            break;
        }
        starts_.push_back(next);
    }
}

size_t kest_input_line_rows::row_start(int32_t row) {
    if (row < 0) return 0;
    lay_out_until(row);
    return static_cast<size_t>(row) < starts_.size() ? starts_[static_cast<size_t>(row)] : text_.size();
}

size_t kest_input_line_rows::row_end(int32_t row) {
    if (is_last_row(row)) return text_.size();
    size_t end = row_start(row + 1);
    if (end > row_start(row) && text_[end - 1] == L'\n') --end;
    return end;
}

int32_t kest_input_line_rows::row_of(size_t position) {
    while (!complete_ && starts_.back() <= position) lay_out_until(static_cast<int32_t>(starts_.size()));
    auto after = std::upper_bound(starts_.begin(), starts_.end(), position);
    return static_cast<int32_t>(after - starts_.begin()) - 1;
}

bool kest_input_line_rows::is_last_row(int32_t row) {
    if (row < 0) return false;
    lay_out_until(row + 1);
    return complete_ && static_cast<size_t>(row) + 1 >= starts_.size();
}

int32_t kest_input_line_rows::row_count() {
    while (!complete_) lay_out_until(static_cast<int32_t>(starts_.size()));
    return static_cast<int32_t>(starts_.size());
}
