// Mouse: wheel, middle click, drag-selecting with autoscroll beyond the top
// and bottom edges, double-clicking a word, and clicking addresses. The right
// button is the window's: it opens the context menu (and no longer scrolls
// to the end, which would carry the view away from what the menu copies).
#include "core/debug_log.h"
#include "display/textctrl_model.h"

void kest_textctrl_model::mouse_event(const kest_textctrl_mouse_event& e) {
    autoscroll_speed_ = 0;
    bool any_button = e.left_held || e.middle_held || e.right_held;
    if (!any_button && e.wheel_rotation == 0 && !e.left_up) return;
    if (ignore_until_left_up_) {
        if (e.left_up) ignore_until_left_up_ = false;
        return;
    }
    if (divider_event(e)) return;

    if (e.wheel_rotation > 0) scroll_up_lines(3);
    else if (e.wheel_rotation < 0) scroll_down_lines(3);

    if (e.middle_down) handle_middle_mouse_click();
    if (!e.left_held && !e.left_up) return;

    // Left of the window counts as the end of the row above, so dragging out
    // to the left selects to the end of the previous line.
    int32_t x = e.x, y = e.y;
    if (x < 0) {
        x = client_width_;
        y -= line_height_;
    }
    kest_textctrl_position point = translate_xy_to_line_and_offset(x, y);

    if (e.double_click) {
        // The first click of the two already opened and selected an address there.
        int32_t start = 0, end = 0;
        if (!find_address(point.line, point.offset, &start, &end)) select_word_at(point);
        if (mouse_captured_) {  // the toolkit may pass on the second press before the double click
            mouse_captured_ = false;
            release_mouse();
        }
        ignore_until_left_up_ = true;
        return;
    }
    if (e.left_down) {
        if (url_clicked_on(point.line, point.offset)) return;
        selection_shown_ = false;
        anchor_ = current_ = point;
        if (!mouse_captured_) {
            mouse_captured_ = true;
            capture_mouse();
        }
        repaint();
    } else if (e.motion && any_button) {
        current_ = point;
        int32_t height = scrolled_height();  // a split view selects in its upper part
        if (e.y < 0) {
            autoscroll_speed_ = static_cast<int32_t>(static_cast<int64_t>(e.y) * line_height_ * 2 /
                                                     std::max(height, 1));
            start_autoscroll_timer();
            current_ = translate_xy_to_line_and_offset(0, 0);
        } else if (e.y > height) {
            autoscroll_speed_ = static_cast<int32_t>(static_cast<int64_t>(e.y - height) * line_height_ * 2 /
                                                     std::max(height, 1));
            start_autoscroll_timer();
            current_ = translate_xy_to_line_and_offset(0, 2 * height);
        } else if (current_ != anchor_) {
            lock_scrolling();
        }
    } else if (e.left_up && mouse_captured_) {
        current_ = point;
        mouse_captured_ = false;
        release_mouse();
    }

    if (current_ != anchor_) selection_shown_ = true;
    copy_and_repaint_selection();
}

// The divider of a split view: pressed, it is dragged until the button goes
// up. The lower part only shows the newest text, so a press there starts no
// selection. True when the event was the split's.
bool kest_textctrl_model::divider_event(const kest_textctrl_mouse_event& e) {
    kest_split_layout::parts parts = split_parts();
    if (dragging_divider_) {
        if (e.motion && e.left_held) {
            split_.drag_to(e.y, client_height_, line_height_);
            update_scroll_bar();
            repaint();
        }
        if (e.left_up || !e.left_held) {
            dragging_divider_ = false;
            release_mouse();
        }
        return true;
    }
    if (!e.left_down || !parts.split || e.y < parts.divider_top - 1) return false;
    if (kest_split_layout::on_divider(parts, e.y)) {
        dragging_divider_ = true;
        capture_mouse();
    } else {
        ignore_until_left_up_ = true;  // the drag that follows selects nothing either
    }
    return true;
}

void kest_textctrl_model::mouse_capture_lost() {
    dragging_divider_ = false;
    if (debug_level >= 2) debug_printf("kest_textctrl::mouse_capture_lost_handler()\n");
    if (selection_shown_) {
        normalize_selection();
        copy_selection_to_clipboard();
    }
    clear_selection();
    mouse_captured_ = false;
}

bool kest_textctrl_model::autoscroll_tick() {
    if (autoscroll_speed_ == 0) return false;
    if (autoscroll_speed_ < 0) {
        scroll_up_lines(-autoscroll_speed_);
        current_ = translate_xy_to_line_and_offset(0, 0);
    } else {
        scroll_down_lines(autoscroll_speed_);
        current_ = translate_xy_to_line_and_offset(0, 4 * client_height_);
    }
    if (current_ != anchor_) selection_shown_ = true;
    copy_and_repaint_selection();
    return true;
}
