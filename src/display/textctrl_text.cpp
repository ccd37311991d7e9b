// Adding text, wrapping it into display lines, re-flowing and clearing.
#include <algorithm>
#include <cstring>

#include "display/textctrl_model.h"

void kest_textctrl_model::add_text(const char* text) {
    if (!text) return;
    if (at_start_) {
        while (*text == '\n') text++;
        at_start_ = false;
    }
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (chunks_.empty() || !(chunks_.back().color == foreground_)) {
        if (!chunks_.empty() && chunks_.back().begin == text_.size()) chunks_.back().color = foreground_;
        else chunks_.push_back({text_.size(), foreground_});
    }

    run_length_ = 0;
    const char* p = text;
    while (*p) {
        const char* q = p;
        while (*q && *q != '\t' && *q != '\n' && *q != '\r') q++;
        if (q > p) {
            // Bytes past the run limit are dropped until the next line end.
            size_t keep = std::min<size_t>(static_cast<size_t>(q - p), max_run_length - run_length_);
            text_.insert(text_.end(), p, p + keep);
            run_length_ += static_cast<int32_t>(keep);
            column_ = static_cast<int32_t>((column_ + (q - p)) % 8);
            p = q;
        }
        if (!*p) break;
        if (*p == '\t') {
            for (int32_t n = 8 - column_; n > 0; n--) append_byte(' ');
            column_ = 0;
        } else {
            text_.push_back(*p);
            run_length_ = 0;
            column_ = 0;
        }
        p++;
    }

    flow_to(text_.size());
    if (lines_advanced_ && !user_locked_ && !top_down_) view_position_ = last_line();
    lines_advanced_ = false;
    scroll_bar_dirty_ = true;
}

void kest_textctrl_model::append_byte(char c) {
    if (run_length_ >= max_run_length) return;
    text_.push_back(c);
    run_length_++;
}

int64_t kest_textctrl_model::width_of(uint64_t from, uint64_t to) const {
    int64_t width = 0;
    for (uint64_t i = from; i < to; i++) width += char_widths_[static_cast<uint8_t>(text_[i])];
    return width;
}

void kest_textctrl_model::start_line(uint64_t begin, bool after_line_feed) {
    if (after_line_feed && !lines_.empty()) lines_.back().hard_end = 1;
    kest_textctrl_render_line line;
    line.begin = begin;
    line.hard_end = 0;
    lines_.push_back(line);
    last_line_width_ = 0;
    lines_advanced_ = true;
}

uint64_t kest_textctrl_model::line_end(int32_t line) const {
    if (line >= last_line()) return flowed_to_;
    return lines_[line + 1].begin - (lines_[line].hard_end ? 1 : 0);
}

std::string kest_textctrl_model::line_text(int32_t line) const {
    if (line < 0 || line > last_line()) return {};
    return std::string(text_.data() + lines_[line].begin, text_.data() + line_end(line));
}

// Flows the text from flowed_to_ up to end into the lines: each piece up to a
// line feed joins the last line, which is broken when it has become too wide;
// the line feed then ends the line.
void kest_textctrl_model::flow_to(uint64_t end) {
    int32_t wrap_width = text_area_width();
    while (flowed_to_ < end) {
        const char* from = text_.data() + flowed_to_;
        const char* line_feed = static_cast<const char*>(memchr(from, '\n', end - flowed_to_));
        uint64_t piece_end = line_feed ? static_cast<uint64_t>(line_feed - text_.data()) : end;
        last_line_width_ += width_of(flowed_to_, piece_end);
        flowed_to_ = piece_end;
        if (wrap_ && wrap_width > 0 && last_line_width_ >= wrap_width) break_and_advance_line();
        if (line_feed) {
            flowed_to_ = piece_end + 1;
            start_line(flowed_to_, true);
        }
    }
}

void kest_textctrl_model::break_and_advance_line() {
    const int64_t wrap_width = text_area_width();
    for (;;) {
        uint64_t begin = lines_.back().begin;
        uint64_t end = flowed_to_;
        int64_t width = 0;
        uint64_t after_space = 0;
        uint64_t overflow = end;
        for (uint64_t i = begin; i < end; i++) {
            width += char_widths_[static_cast<uint8_t>(text_[i])];
            if (text_[i] == ' ') after_space = i + 1;
            if (width >= wrap_width) {
                overflow = i;
                break;
            }
        }
        if (overflow == end) return;
        // A first character wider than the area keeps a line to itself.
        if (overflow == begin && begin + 1 == end) return;

        uint64_t break_point = overflow == begin ? begin + 1 : after_space ? after_space : overflow;
        int64_t lower_width = last_line_width_ - width_of(begin, break_point);
        start_line(break_point, false);
        last_line_width_ = lower_width;
        if (last_line_width_ < wrap_width) return;
    }
}

void kest_textctrl_model::reflow() {
    clear_selection();
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    view_position_ = 0;
    lines_.clear();
    flowed_to_ = 0;
    start_line(0, false);
    lines_advanced_ = false;
    flow_to(text_.size());
    if (lines_advanced_ && !user_locked_ && !top_down_) view_position_ = last_line();
    lines_advanced_ = false;
    scroll_bar_dirty_ = true;
}

void kest_textctrl_model::clear_text() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    clear_selection();
    text_.clear();
    chunks_.clear();
    lines_.clear();
    flowed_to_ = 0;
    start_line(0, false);
    lines_advanced_ = false;
    column_ = 0;
    view_position_ = 0;
    at_start_ = true;
    scroll_bar_dirty_ = true;
}

size_t kest_textctrl_model::memory_bytes() const {
    return text_.capacity() + chunks_.capacity() * sizeof(kest_textctrl_chunk) +
           lines_.capacity() * sizeof(kest_textctrl_render_line);
}
