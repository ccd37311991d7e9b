// The text control split while scrolled back, painted into a bitmap: the
// upper part stays where the player scrolled while the lower part shows the
// newest line; the end closes it, the divider drags, and selecting works in
// the upper part only. Test font: a character is a 6 x 10 cell with ink at
// x 1..4, y 2..7.
#include <gtest/gtest.h>

#include <string>

#include "textctrl_test_support.h"

namespace {

// Characters drawn in the row whose top is at top: line n of the tests is n characters long.
int chars_in_row(const kest_bitmap& b, int32_t top) {
    for (int32_t x = b.width() - 1; x >= 0; --x) {
        if (b.GetPixel(x, top + 4) != kest_rgb(0, 0, 0) && b.GetPixel(x, top + 4) != kest_rgb(128, 128, 128))
            return x / 6 + 1;
    }
    return 0;
}

bool same_region(const kest_bitmap& a, const kest_bitmap& b, int32_t from_y, int32_t to_y) {
    for (int32_t y = from_y; y < to_y; ++y)
        for (int32_t x = 0; x < a.width(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
    return true;
}

class textctrl_split : public ::testing::Test {
protected:
    // 120 x 100 pixels: ten rows; split, three rows below a divider at 64..68 and six above.
    void SetUp() override {
        t.set_split_view(true);
        for (int n = 1; n <= 18; ++n) add_line(n);
    }
    void add_line(int n) { t.add_text((std::string(n, 'x') + "\n").c_str()); }
    kest_bitmap painted() {
        kest_bitmap b(120, 100);
        t.paint_into(b);
        return b;
    }
    test_textctrl t{120, 100};
};

}  // namespace

TEST_F(textctrl_split, scrolling_back_splits_and_new_text_shows_below) {
    t.add_text("x");  // an unfinished line
    EXPECT_FALSE(t.split_open());
    t.page_up();
    ASSERT_TRUE(t.split_open());
    kest_bitmap before = painted();
    // Upper part: its bottom row (top 53) shows the line scrolled to.
    int upper_bottom = chars_in_row(before, 53);
    EXPECT_GT(upper_bottom, 0);
    EXPECT_LT(upper_bottom, 18);
    // Lower part: the newest lines, the last in the bottom row (top 89).
    EXPECT_EQ(chars_in_row(before, 89), 1);
    EXPECT_EQ(chars_in_row(before, 79), 18);
    EXPECT_EQ(before.GetPixel(10, 66), kest_rgb(128, 128, 128));  // the divider

    t.add_text("xxxxxxx\nxxxxx");
    kest_bitmap after = painted();
    EXPECT_TRUE(same_region(before, after, 0, 64));  // the upper part has not moved
    EXPECT_EQ(chars_in_row(after, 89), 5);
    EXPECT_EQ(chars_in_row(after, 79), 8);

    t.scroll_to_end();  // End, Ctrl-Q, the lock icon
    EXPECT_FALSE(t.split_open());
    kest_bitmap whole = painted();
    EXPECT_EQ(chars_in_row(whole, 89), 5);
    EXPECT_EQ(chars_in_row(whole, 69), 18);
}

TEST_F(textctrl_split, scrolling_the_upper_part_to_the_last_line_closes_the_split) {
    t.scroll_up_lines(2);
    ASSERT_TRUE(t.split_open());
    for (int i = 0; i < 10 && t.split_open(); ++i) t.scroll_down_lines(1);
    EXPECT_FALSE(t.split_open());
    EXPECT_TRUE(t.is_following());
}

TEST_F(textctrl_split, the_divider_drags_and_dragging_it_away_keeps_the_plain_lock) {
    t.page_up();
    ASSERT_TRUE(t.split_open());
    kest_textctrl_mouse_event press;
    press.x = 10;
    press.y = 66;
    press.left_down = press.left_held = true;
    t.mouse_event(press);
    EXPECT_TRUE(t.captured);
    kest_textctrl_mouse_event drag;
    drag.x = 10;
    drag.y = 50;
    drag.motion = drag.left_held = true;
    t.mouse_event(drag);
    EXPECT_EQ(t.split_parts().lower_rows, 4);
    EXPECT_FALSE(t.has_selection());

    drag.y = 99;
    t.mouse_event(drag);
    kest_textctrl_mouse_event release;
    release.x = 10;
    release.y = 99;
    release.left_up = true;
    t.mouse_event(release);
    EXPECT_FALSE(t.captured);
    EXPECT_FALSE(t.split_open());
    EXPECT_TRUE(t.user_locked());  // still scrolled back, as without a split
    EXPECT_EQ(t.visible_rows(), 10);
}

TEST_F(textctrl_split, selecting_works_in_the_upper_part_only) {
    t.page_up();
    ASSERT_TRUE(t.split_open());
    auto mouse = [&](int32_t x, int32_t y, bool down, bool up) {
        kest_textctrl_mouse_event e;
        e.x = x;
        e.y = y;
        e.left_down = down;
        e.left_held = !up;
        e.left_up = up;
        e.motion = !down && !up;
        t.mouse_event(e);
    };
    // In the lower part nothing is selected, however the pointer moves.
    mouse(2, 80, true, false);
    mouse(40, 80, false, false);
    mouse(40, 80, false, true);
    EXPECT_FALSE(t.has_selection());

    // In the upper part's bottom row: the line the view was scrolled to.
    mouse(2, 56, true, false);
    mouse(14, 56, false, false);
    mouse(14, 56, false, true);
    std::string text;
    ASSERT_TRUE(t.selection_text(&text));
    EXPECT_EQ(text, "xxx");
    EXPECT_EQ(t.translate_xy_to_line_and_offset(2, 56).line, t.view_position());
}
