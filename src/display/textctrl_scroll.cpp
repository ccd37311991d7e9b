// View position, the scroll bar and the scroll lock.
//
// Normally the view position is the line drawn in the bottom row and the
// scroll bar position is view position - visible rows; in top-down mode it is
// the line in the top row and equals the scroll bar position.
#include <algorithm>

#include "display/textctrl_model.h"

int32_t kest_textctrl_model::half_rows() const { return std::max(visible_rows() * 50 / 100, 1); }

// In top-down mode, the top line that shows the last line in the bottom row.
int32_t kest_textctrl_model::top_down_last_top() const { return std::max(last_line() + 1 - visible_rows(), 0); }

void kest_textctrl_model::set_view_position(int32_t position) {
    int32_t highest = top_down_ ? last_line() : last_line() + visible_rows();
    view_position_ = std::clamp(position, 0, std::max(highest, 0));
    repaint();
}

void kest_textctrl_model::update_scroll_bar() {
    int32_t rows = visible_rows();
    if (top_down_) scroll_bar_changed(view_position_, rows, last_line() + rows + 1, rows);
    else scroll_bar_changed(view_position_ - rows, rows, last_line(), rows);
    scroll_bar_dirty_ = false;
}

void kest_textctrl_model::update_scroll_bar_if_dirty() {
    if (scroll_bar_dirty_) update_scroll_bar();
}

int32_t kest_textctrl_model::get_scroll_position() const {
    // What a scroll bar shows for the position last given to it.
    int32_t rows = visible_rows();
    int32_t position = top_down_ ? view_position_ : view_position_ - rows;
    int32_t range = top_down_ ? last_line() + rows + 1 : last_line();
    return std::clamp(position, 0, std::max(range - rows, 0));
}

void kest_textctrl_model::set_scroll_position(int32_t position) {
    set_view_position(top_down_ ? position : position + visible_rows());
    update_scroll_bar();
}

void kest_textctrl_model::show_last_line() {
    set_view_position(top_down_ ? top_down_last_top() : last_line());
    update_scroll_bar();
}

void kest_textctrl_model::scroll_to_end() {
    if (following_) return;
    following_ = true;
    user_locked_ = false;
    set_view_position(top_down_ ? top_down_last_top() : last_line());
    update_scroll_bar();
    repaint();
    notify_scroll_lock_change();
}

void kest_textctrl_model::lock_scrolling() {
    if (!following_) return;
    if (!lock_disabled_) {
        following_ = false;
        user_locked_ = true;
    }
    repaint();
    notify_scroll_lock_change();
}

void kest_textctrl_model::scroll_by_lines(int32_t delta) {
    int64_t wanted = static_cast<int64_t>(view_position_) + delta;
    int32_t target;
    bool at_end;
    if (top_down_) {
        target = static_cast<int32_t>(std::clamp<int64_t>(wanted, 0, top_down_last_top()));
        at_end = target == top_down_last_top();
    } else {
        wanted = std::max<int64_t>(wanted, visible_rows() - 1);
        target = static_cast<int32_t>(std::min<int64_t>(wanted, last_line()));
        at_end = target == last_line();
    }
    if (at_end) scroll_to_end();
    else if (following_) lock_scrolling();
    set_view_position(target);
    update_scroll_bar();
}

void kest_textctrl_model::scroll_up_lines(int32_t n) { scroll_by_lines(-std::clamp(n, 1, half_rows())); }
void kest_textctrl_model::scroll_down_lines(int32_t n) { scroll_by_lines(std::clamp(n, 1, half_rows())); }
void kest_textctrl_model::page_up() { scroll_by_lines(-half_rows()); }
void kest_textctrl_model::page_down() { scroll_by_lines(half_rows()); }

void kest_textctrl_model::scroll_bar_moved(int32_t position) {
    if (top_down_) {
        set_view_position(position);
        if (last_line() > 0) lock_scrolling();
        else scroll_to_end();
        update_scroll_bar();
        return;
    }
    int32_t rows = visible_rows();
    if (last_line() > rows) {
        set_view_position(position + rows);
        if (view_position_ < last_line()) {
            lock_scrolling();
            return;
        }
    }
    // At the end, or all text fits: the last line goes to the bottom row.
    set_view_position(last_line());
    scroll_to_end();
}
