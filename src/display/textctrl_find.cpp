// The text control's side of finding: highlighting the matches of a search
// and bringing a match into view.
#include <algorithm>

#include "display/scrollback_search.h"
#include "display/textctrl_model.h"

void kest_textctrl_model::set_find_highlights(const kest_scrollback_search* search) {
    find_ = search;
    repaint();
}

uint64_t kest_textctrl_model::view_end_position() const {
    if (following_) return text_.end();
    int32_t bottom = top_down_ ? std::max(view_position_, 0) + visible_rows() - 1 : view_position_;
    return line_end(std::clamp(bottom, 0, last_line()));
}

void kest_textctrl_model::scroll_to_text(uint64_t position) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    int32_t line = position_of(std::clamp(position, text_.begin(), text_.end())).line;
    int32_t rows = visible_rows();
    int32_t top = top_down_ ? std::max(view_position_, 0) : view_position_ - rows + 1;
    if (line >= top && line < top + rows) return;
    int32_t wanted_top = line - rows / 2;
    scroll_by_lines(wanted_top - top);
}

// Fills the background under each match's part on this display line; the
// current match gets its own colour. A match across a wrap is drawn on both lines.
void kest_textctrl_model::paint_find_highlights(kest_bitmap& bitmap, int32_t line, int32_t x, int32_t y) {
    if (!find_ || find_->matches().empty()) return;
    uint64_t begin = lines_[line].begin, end = line_end(line);
    const auto& matches = find_->matches();
    // Matches do not overlap, so those ending after begin start at the first ending after it.
    auto m = std::partition_point(matches.begin(), matches.end(), [begin](const kest_find_match& f) {
        return f.end <= begin;
    });
    kest_find_match current = find_->current_match();
    for (; m != matches.end() && m->begin < end; ++m) {
        uint64_t from = std::max(m->begin, begin), to = std::min(m->end, end);
        if (from >= to) continue;
        int64_t left = x + width_of(begin, from);
        int64_t right = left + width_of(from, to) - 1;
        if (left > bitmap.width()) break;
        bool is_current = m->begin == current.begin && current.end > current.begin;
        bitmap.DrawFilledRectangle(static_cast<int32_t>(left), y, static_cast<int32_t>(std::min<int64_t>(right, bitmap.width())),
                                   y + line_height_ - 1, is_current ? find_current_background : find_match_background);
    }
}
