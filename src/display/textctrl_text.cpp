// Adding text, wrapping it into display lines, re-flowing and clearing.
#include <algorithm>
#include <cstring>

#include "display/textctrl_model.h"

namespace {

uint32_t packed(const kest_rgb& c) {
    auto channel = [](int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return channel(c.red) << 16 | channel(c.green) << 8 | channel(c.blue);
}

// Bytes add_text treats specially: tab, line feed, carriage return.
bool is_special(char c) { return c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

void kest_textctrl_model::add_text(const char* text) {
    if (text) add_text(text, strlen(text));
}

void kest_textctrl_model::add_text(const char* text, size_t length) {
    if (!text) return;
    if (at_start_) {
        while (length > 0 && *text == '\n') {
            text++;
            length--;
        }
        at_start_ = false;
    }
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (length > 0) stamp_arriving_text();
    uint32_t color = packed(foreground_);
    if (chunks_.empty() || chunks_.back().color != color) {
        // A run that holds nothing visible yet (no text, or only the line feed
        // that ended a coloured line) takes the new colour instead of a run of its own.
        const kest_textctrl_chunk* last = chunks_.empty() ? nullptr : &chunks_.back();
        bool nothing_shown = last && (last->begin == text_.end() ||
                                      (last->begin + 1 == text_.end() && text_.at(last->begin) == '\n'));
        if (nothing_shown) {
            chunks_.back().color = color;
            if (chunks_.size() > 1 && chunks_[chunks_.size() - 2].color == color) chunks_.pop_back();
        } else {
            chunks_.push_back({text_.end(), color});
        }
    }

    run_length_ = 0;
    const uint64_t first_added = text_.end();
    const char* p = text;
    const char* stop = text + length;
    while (p < stop) {
        const char* q = p;
        while (q < stop && !is_special(*q)) q++;
        if (q > p) {
            // Bytes past the run limit are dropped until the next line end.
            size_t keep = std::min<size_t>(static_cast<size_t>(q - p), max_run_length - run_length_);
            text_.append(p, keep);
            run_length_ += static_cast<int32_t>(keep);
            column_ = static_cast<int32_t>((column_ + (q - p)) % 8);
            p = q;
        }
        if (p == stop) break;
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

    if (decorating_) decorations_.add(first_added, text_.end(), decoration_background_, decoration_bold_);
    flow_to(text_.end());
    if (lines_advanced_ && !user_locked_ && !top_down_) view_position_ = last_line();
    lines_advanced_ = false;
    drop_oldest_lines();
    scroll_bar_dirty_ = true;
}

// Lines that begin from here on arrived now. A run of lines within one second shares an entry.
void kest_textctrl_model::stamp_arriving_text() {
    uint32_t now = static_cast<uint32_t>(std::max<int64_t>(clock_->now_s(), 0));
    if (!stamps_.empty() && stamps_.back().seconds == now) return;
    if (!stamps_.empty() && stamps_.back().begin == text_.end()) stamps_.back().seconds = now;
    else stamps_.push_back({text_.end(), now});
}

int64_t kest_textctrl_model::line_time(int32_t line) const {
    if (line < 0 || line > last_line() || stamps_.empty()) return -1;
    uint64_t begin = lines_[line].begin;
    auto stamp = std::upper_bound(stamps_.begin(), stamps_.end(), begin,
                                  [](uint64_t offset, const kest_textctrl_stamp& s) { return offset < s.begin; });
    if (stamp == stamps_.begin()) return -1;
    return std::prev(stamp)->seconds;
}

void kest_textctrl_model::append_byte(char c) {
    if (run_length_ >= max_run_length) return;
    text_.push_back(c);
    run_length_++;
}

int64_t kest_textctrl_model::width_of(uint64_t from, uint64_t to) const {
    int64_t width = 0;
    text_.for_each_piece(from, to, [&](const char* data, size_t length) {
        for (size_t i = 0; i < length; i++) width += char_widths_[static_cast<uint8_t>(data[i])];
    });
    return width;
}

void kest_textctrl_model::start_line(uint64_t begin, bool after_line_feed) {
    if (after_line_feed && !lines_.empty()) {
        lines_.back().hard_end = 1;
        text_lines_++;
    }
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
    return text_.copy(lines_[line].begin, line_end(line));
}

// Flows the text from flowed_to_ up to end into the lines: each piece up to a
// line feed joins the last line, which is broken when it has become too wide;
// the line feed then ends the line. A piece also ends where a block of the
// store ends, which wraps the same as text arriving in two calls.
void kest_textctrl_model::flow_to(uint64_t end) {
    int32_t wrap_width = text_area_width();
    while (flowed_to_ < end) {
        const char* data = text_.piece(flowed_to_);
        size_t length = static_cast<size_t>(std::min(end, kest_text_store::block_end(flowed_to_)) - flowed_to_);
        const char* line_feed = static_cast<const char*>(memchr(data, '\n', length));
        size_t n = line_feed ? static_cast<size_t>(line_feed - data) : length;
        int64_t width = 0;
        for (size_t i = 0; i < n; i++) width += char_widths_[static_cast<uint8_t>(data[i])];
        last_line_width_ += width;
        flowed_to_ += n;
        if (wrap_ && wrap_width > 0 && last_line_width_ >= wrap_width) break_and_advance_line();
        if (line_feed) {
            flowed_to_++;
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
            char c = text_.at(i);
            width += char_widths_[static_cast<uint8_t>(c)];
            if (c == ' ') after_space = i + 1;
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
    text_lines_ = 0;
    flowed_to_ = text_.begin();
    start_line(flowed_to_, false);
    lines_advanced_ = false;
    flow_to(text_.end());
    if (lines_advanced_ && !user_locked_ && !top_down_) view_position_ = last_line();
    lines_advanced_ = false;
    scroll_bar_dirty_ = true;
}

void kest_textctrl_model::clear_text() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    clear_selection();
    text_.clear();
    chunks_.clear();
    decorations_.clear();
    stamps_.clear();
    lines_.clear();
    text_lines_ = 0;
    flowed_to_ = 0;
    start_line(0, false);
    lines_advanced_ = false;
    column_ = 0;
    view_position_ = 0;
    at_start_ = true;
    scroll_bar_dirty_ = true;
}

namespace {

// What a deque of n elements of a size takes: its 512-byte blocks and their map.
template <class T>
size_t deque_bytes(size_t n) {
    constexpr size_t per_block = 512 / sizeof(T);
    size_t blocks = (n + per_block - 1) / per_block;
    return blocks * (512 + sizeof(void*));
}

}  // namespace

size_t kest_textctrl_model::memory_bytes() const {
    return text_.memory_bytes() + deque_bytes<kest_textctrl_chunk>(chunks_.size()) +
           deque_bytes<kest_textctrl_render_line>(lines_.size()) + deque_bytes<kest_textctrl_stamp>(stamps_.size()) +
           decorations_.memory_bytes();
}

// Keeps at most the line limit's text lines: the oldest go, each with all its
// display lines, together with their text and colours.
void kest_textctrl_model::drop_oldest_lines() {
    int64_t limit = kest_textctrl_line_limit();
    if (text_lines_ <= limit) return;
    int32_t dropped = 0;
    while (text_lines_ > limit && lines_.size() > 1) {
        if (lines_.front().hard_end) text_lines_--;
        lines_.pop_front();
        dropped++;
    }
    uint64_t first = lines_.front().begin;
    text_.drop_before(first);
    // The run covering the first kept byte stays.
    while (chunks_.size() > 1 && chunks_[1].begin <= first) chunks_.pop_front();
    decorations_.drop_before(first);
    while (stamps_.size() > 1 && stamps_[1].begin <= first) stamps_.pop_front();
    dropped_lines_ += dropped;
    shift_positions(dropped);
}

// Line numbers went down by dropped: the view and the selection follow their text.
void kest_textctrl_model::shift_positions(int32_t dropped) {
    if (top_down_) {
        view_position_ = std::max(view_position_ - dropped, 0);
    } else if (following_ && !user_locked_) {
        view_position_ = last_line();
    } else {
        // Scrolled back: the same text stays in the bottom row while it is kept.
        view_position_ = std::max(view_position_ - dropped, std::min(visible_rows() - 1, last_line()));
    }
    auto shift = [dropped](kest_textctrl_position& p) {
        p.line -= dropped;
        if (p.line < 0) p = {};
    };
    bool gone = sel_end_.line - dropped < 0 && selection_shown_;
    shift(anchor_);
    shift(current_);
    shift(sel_start_);
    shift(sel_end_);
    if (gone) clear_selection();
}
