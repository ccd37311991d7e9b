// Scrolling, the scroll lock and the scroll bar (a 60 x 50 control with
// 10 px lines shows 5 rows; half a page is 2 rows).
#include <gtest/gtest.h>

#include <string>

#include "textctrl_test_support.h"

namespace {

void add_lines(test_textctrl& t, int first, int count) {
    for (int i = first; i < first + count; i++) t.add_text(("L" + std::to_string(i) + "\n").c_str());
}

}  // namespace

TEST(textctrl_scroll, new_text_follows_until_the_user_scrolls_up) {
    test_textctrl t;
    add_lines(t, 0, 20);
    EXPECT_EQ(t.last_line(), 20);
    EXPECT_EQ(t.view_position(), 20);
    t.update_scroll_bar_if_dirty();
    EXPECT_EQ(t.scroll_bar.position, 15);
    EXPECT_EQ(t.scroll_bar.thumb, 5);
    EXPECT_EQ(t.scroll_bar.range, 20);

    t.scroll_up_lines(3);  // capped at half the rows
    EXPECT_EQ(t.view_position(), 18);
    EXPECT_FALSE(t.is_following());
    EXPECT_EQ(t.lock_changes, 1);

    add_lines(t, 20, 2);
    EXPECT_EQ(t.view_position(), 18);  // locked: the view stays

    t.page_down();
    EXPECT_EQ(t.view_position(), 20);
    EXPECT_FALSE(t.is_following());
    t.page_down();  // reaching the last line unlocks by itself
    EXPECT_EQ(t.view_position(), 22);
    EXPECT_TRUE(t.is_following());
    EXPECT_EQ(t.lock_changes, 2);
    add_lines(t, 22, 1);
    EXPECT_EQ(t.view_position(), 23);
}

TEST(textctrl_scroll, scrolling_up_cannot_lock_text_shorter_than_the_window) {
    test_textctrl t;
    add_lines(t, 0, 2);
    t.scroll_up_lines(1);
    t.page_up();
    EXPECT_TRUE(t.is_following());
    EXPECT_EQ(t.view_position(), 2);
}

TEST(textctrl_scroll, wheel_moves_three_lines_or_half_a_small_window) {
    test_textctrl big(60, 100), small(60, 50);
    add_lines(big, 0, 30);
    add_lines(small, 0, 30);
    kest_textctrl_mouse_event wheel_up;
    wheel_up.wheel_rotation = 120;
    big.mouse_event(wheel_up);
    small.mouse_event(wheel_up);
    EXPECT_EQ(big.view_position(), 27);
    EXPECT_EQ(small.view_position(), 28);
    kest_textctrl_mouse_event right;
    right.right_held = true;
    big.mouse_event(right);  // the right button opens the window's context menu and leaves the view
    EXPECT_FALSE(big.is_following());
    EXPECT_EQ(big.view_position(), 27);
}

TEST(textctrl_scroll, disabled_lock_keeps_following_but_still_notifies) {
    test_textctrl t;
    t.set_scroll_lock_disabled(true);
    add_lines(t, 0, 20);
    t.scroll_up_lines(2);
    EXPECT_TRUE(t.is_following());
    EXPECT_EQ(t.lock_changes, 1);
    EXPECT_EQ(t.view_position(), 18);
    add_lines(t, 20, 1);
    EXPECT_EQ(t.view_position(), 21);
}

TEST(textctrl_scroll, scroll_bar_thumb) {
    test_textctrl t;
    add_lines(t, 0, 20);
    t.scroll_bar_moved(5);  // view 10, before the end: locks
    EXPECT_EQ(t.view_position(), 10);
    EXPECT_FALSE(t.is_following());
    EXPECT_EQ(t.get_scroll_position(), 5);
    t.scroll_bar_moved(15);  // back at the end: unlocks
    EXPECT_EQ(t.view_position(), 20);
    EXPECT_TRUE(t.is_following());

    t.set_scroll_position(3);  // restoring a view does not lock
    EXPECT_EQ(t.view_position(), 8);
    EXPECT_EQ(t.get_scroll_position(), 3);
    EXPECT_TRUE(t.is_following());
    t.show_last_line();
    EXPECT_EQ(t.view_position(), 20);
}

TEST(textctrl_scroll, top_down_mode_keeps_its_place) {
    test_textctrl t;
    t.set_top_down(true);
    add_lines(t, 0, 20);
    EXPECT_EQ(t.view_position(), 0);
    t.update_scroll_bar_if_dirty();
    EXPECT_EQ(t.scroll_bar.position, 0);
    EXPECT_EQ(t.scroll_bar.range, 26);
    t.show_last_line();
    EXPECT_EQ(t.view_position(), 16);  // last line 20 in the bottom row
    t.scroll_bar_moved(4);             // a thumb move never unlocks a top-down control
    EXPECT_EQ(t.view_position(), 4);
    EXPECT_FALSE(t.is_following());
    t.scroll_down_lines(2);
    EXPECT_EQ(t.view_position(), 6);
    kest_textctrl_position p = t.translate_xy_to_line_and_offset(0, 25);
    EXPECT_EQ(p.line, 8);
}
