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

namespace {

kest_textctrl_mouse_event double_click(int x, int y) {
    kest_textctrl_mouse_event e = left_down(x, y);
    e.double_click = true;
    return e;
}

}  // namespace

TEST(textctrl_selection, selecting_also_offers_the_primary_selection) {
    test_textctrl t;
    fill(t);
    t.mouse_event(left_down(13, 1));
    t.mouse_event(drag(7, 45));
    EXPECT_EQ(t.primary, "llo world again\r\nsecond li");
    EXPECT_EQ(t.clipboard, t.primary);
}

TEST(textctrl_selection, a_double_click_selects_the_word_or_the_run_between_words) {
    // At 66 px ten characters fit; the test font gives bytes from 0x80 no width.
    test_textctrl t(66);
    t.add_text("Mira, look: caf\xe9 au_lait!\nnext a_long_word_wraps\n");
    ASSERT_EQ(t.layout(), "Mira, /look: caf\xe9 /au_lait!\nnext /a_long_wor/d_wraps\n");
    struct click {
        int line, offset;
        const char* selected;
    } clicks[] = {
        {0, 0, "Mira"},
        {0, 3, "Mira"},
        {0, 4, ", "},  // punctuation and blanks together, up to the next word
        {1, 2, "look"},
        {1, 4, ": "},
        {1, 7, "caf\xe9"},  // a byte from 0x80 is a letter
        {2, 0, "au_lait"},
        {2, 7, "!"},   // the line feed ends it
        {2, 40, "!"},  // past the end of the text: its last character
        {4, 3, "a_long_word_wraps"},  // one word over two display lines
        {5, 5, "a_long_word_wraps"},
    };
    for (const click& c : clicks) {
        SCOPED_TRACE(c.selected);
        t.primary.clear();
        t.select_word_at({c.line, c.offset});
        EXPECT_TRUE(t.has_selection());
        EXPECT_EQ(t.primary, c.selected);
        EXPECT_EQ(t.clipboard, c.selected);
    }
    t.primary.clear();
    t.select_word_at({99, 0});  // no such line
    t.select_word_at({6, 0});   // the empty last line
    EXPECT_EQ(t.primary, "");
}

TEST(textctrl_selection, double_clicking_selects_a_word_and_the_release_keeps_it) {
    test_textctrl t;
    fill(t);
    // As the toolkit may send them: press, release, a second press, the double click, release.
    t.mouse_event(left_down(13, 11));  // line 1 ("world "), offset 2
    t.mouse_event(left_up(13, 11));
    t.mouse_event(left_down(13, 11));
    EXPECT_TRUE(t.captured);
    t.mouse_event(double_click(13, 11));
    EXPECT_FALSE(t.captured);
    EXPECT_EQ(t.primary, "world");
    t.mouse_event(drag(50, 41));  // ignored until the release
    t.mouse_event(left_up(50, 41));
    EXPECT_TRUE(t.has_selection());
    EXPECT_EQ(t.primary, "world");

    // On an address the first click opened and selected it all; the double click keeps that.
    test_textctrl a(600);
    a.add_text("see www.example.com/x now");
    a.mouse_event(left_down(8 * 6 + 3, 41));
    a.mouse_event(left_up(8 * 6 + 3, 41));
    a.mouse_event(double_click(8 * 6 + 3, 41));
    a.mouse_event(left_up(8 * 6 + 3, 41));
    EXPECT_EQ(a.urls.size(), 1u) << "opened once";
    EXPECT_EQ(a.primary, "www.example.com/x");
}

TEST(textctrl_selection, select_all_takes_every_kept_line) {
    test_textctrl t;
    t.select_all();
    EXPECT_FALSE(t.has_selection()) << "no text, nothing to select";
    fill(t);
    t.select_all();
    EXPECT_TRUE(t.has_selection());
    EXPECT_EQ(t.primary, "hello world again\r\nsecond line");
    EXPECT_EQ(t.clipboard, t.primary);
    t.add_text("\n");
    t.select_all();
    EXPECT_EQ(t.primary, "hello world again\r\nsecond line\r\n");
}
