// Selecting with the mouse, the text it copies, and clicking addresses.
#include <gtest/gtest.h>

#include <string>

#include "support/log_capture.h"
#include "textctrl_test_support.h"

namespace {

// "hello world again\nsecond line" at 60 px: five lines, the last in the bottom row (top at y 39).
void fill(test_textctrl& t) {
    t.add_text("hello world again\nsecond line");
    ASSERT_EQ(t.layout(), "hello /world /again\nsecond /line");
}

kest_textctrl_mouse_event left_down(int x, int y) {
    kest_textctrl_mouse_event e;
    e.x = x;
    e.y = y;
    e.left_down = e.left_held = true;
    return e;
}

kest_textctrl_mouse_event drag(int x, int y) {
    kest_textctrl_mouse_event e;
    e.x = x;
    e.y = y;
    e.motion = e.left_held = true;
    return e;
}

kest_textctrl_mouse_event left_up(int x, int y) {
    kest_textctrl_mouse_event e;
    e.x = x;
    e.y = y;
    e.left_up = true;
    return e;
}

}  // namespace

TEST(textctrl_selection, copied_text_joins_wrapped_lines_and_keeps_line_feeds) {
    test_textctrl t;
    fill(t);
    struct row {
        kest_textctrl_position from, to;
        const char* copied;
    } rows[] = {
        {{0, 2}, {4, 1}, "llo world again\r\nsecond li"},
        {{1, 1}, {1, 3}, "orl"},
        {{2, 0}, {3, 99}, "again\r\nsecond "},
        {{4, 3}, {1, 0}, "world again\r\nsecond line"},  // given backwards
    };
    for (const row& r : rows) {
        t.select(r.from, r.to);
        t.copy_selection_to_clipboard();
        EXPECT_EQ(t.clipboard, r.copied);
    }
}

TEST(textctrl_selection, a_missing_line_copies_nothing) {
    log_capture log;
    debug_level = 2;
    test_textctrl t;
    fill(t);
    t.clipboard = "before";
    t.select({3, 0}, {9, 0});
    t.copy_selection_to_clipboard();
    EXPECT_EQ(t.clipboard, "before");
    EXPECT_EQ(log.text(), "Error in copy_selection_to_clipboard(), line 5 NULL.\n");
}

TEST(textctrl_selection, dragging_selects_copies_and_locks) {
    test_textctrl t;
    fill(t);
    t.mouse_event(left_down(13, 1));  // line 0, offset 2
    EXPECT_TRUE(t.captured);
    EXPECT_FALSE(t.has_selection());
    t.mouse_event(drag(7, 45));  // line 4, offset 1
    EXPECT_TRUE(t.has_selection());
    EXPECT_EQ(t.clipboard, "llo world again\r\nsecond li");
    EXPECT_FALSE(t.is_following());
    t.mouse_event(left_up(7, 45));
    EXPECT_FALSE(t.captured);
    EXPECT_TRUE(t.has_selection());

    t.mouse_event(left_down(1, 31));  // a new press hides the old selection
    EXPECT_FALSE(t.has_selection());
    t.mouse_event(drag(-5, 41));  // left of the window: the end of the row above
    EXPECT_EQ(t.clipboard, "second ");
}

TEST(textctrl_selection, dragging_past_the_top_autoscrolls) {
    test_textctrl t;
    for (int i = 0; i < 30; i++) t.add_text(("line" + std::to_string(i) + "\n").c_str());
    t.mouse_event(left_down(1, 41));  // line 29
    t.mouse_event(drag(1, -20));      // 20 px above: 20 * 10 * 2 / 50 = 8 lines per tick
    EXPECT_EQ(t.autoscroll_starts, 1);
    EXPECT_EQ(t.view_position(), 30);
    EXPECT_TRUE(t.autoscroll_tick());
    EXPECT_EQ(t.view_position(), 28);  // capped at half the rows
    EXPECT_EQ(t.clipboard.substr(0, 8), "line24\r\n");
    t.mouse_event(drag(1, 20));  // back inside: speed 0, the next tick stops
    EXPECT_FALSE(t.autoscroll_tick());
}

TEST(textctrl_selection, capture_loss_copies_once_more_and_hides) {
    test_textctrl t;
    fill(t);
    t.mouse_event(left_down(1, 41));
    t.mouse_event(drag(20, 41));
    t.clipboard.clear();
    t.mouse_capture_lost();
    EXPECT_EQ(t.clipboard, "line");
    EXPECT_FALSE(t.has_selection());
}

TEST(textctrl_selection, clicking_an_address_opens_and_selects_it) {
    test_textctrl t(600);
    t.add_text("see www.example.com/x now");
    t.mouse_event(left_down(8 * 6 + 3, 41));
    ASSERT_EQ(t.urls.size(), 1u);
    EXPECT_EQ(t.urls[0], "www.example.com/x");
    EXPECT_EQ(t.clipboard, "www.example.com/x");
    EXPECT_TRUE(t.has_selection());
    EXPECT_FALSE(t.captured);
    t.mouse_event(drag(2, 41));  // ignored until the button is released
    EXPECT_EQ(t.clipboard, "www.example.com/x");
    t.mouse_event(left_up(2, 41));

    kest_textctrl_set_url_detection(false);
    t.mouse_event(left_down(8 * 6 + 3, 41));
    kest_textctrl_set_url_detection(true);
    EXPECT_EQ(t.urls.size(), 1u);
    EXPECT_TRUE(t.captured);  // an ordinary selection started instead

    t.clear_text();
    EXPECT_FALSE(t.url_clicked_on(0, 0));
}

TEST(textctrl_selection, clearing_and_reflow_drop_the_selection) {
    test_textctrl t;
    fill(t);
    t.select({0, 0}, {1, 1});
    t.set_geometry(120, 50, 0);
    EXPECT_FALSE(t.has_selection());
    t.select({0, 0}, {1, 1});
    t.clear_text();
    EXPECT_FALSE(t.has_selection());
}
