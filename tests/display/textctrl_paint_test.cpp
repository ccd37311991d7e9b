// What the control paints into its bitmap (test font: each character a 6 x 10
// cell with ink at x 1..4, y 2..7 of the cell).
#include <gtest/gtest.h>

#include "textctrl_test_support.h"

namespace {
const kest_rgb red(255, 0, 0);
const kest_rgb blue(0, 0, 255);
const kest_rgb ink_red(254, 0, 0);  // full coverage draws 255 * 255 / 256
}  // namespace

TEST(textctrl_paint, text_selection_and_background) {
    test_textctrl t;
    t.set_colors(red, blue);
    t.add_text("ab");
    kest_bitmap b(60, 50);
    t.paint_into(b);
    // The only line is in the bottom row, whose top is at y 39.
    EXPECT_EQ(b.GetPixel(0, 0), blue);
    EXPECT_EQ(b.GetPixel(2, 43), ink_red);
    EXPECT_EQ(b.GetPixel(8, 43), ink_red);
    EXPECT_EQ(b.GetPixel(2, 37), blue);

    t.select({0, 0}, {0, 0});
    t.paint_into(b);
    EXPECT_EQ(b.GetPixel(0, 40), kest_textctrl_model::selection_background);
    EXPECT_EQ(b.GetPixel(2, 43), ink_red);
    EXPECT_EQ(b.GetPixel(6, 40), blue);  // 'b' is not selected
}

TEST(textctrl_paint, colour_runs_keep_their_colours_across_wrapping) {
    test_textctrl t;
    t.set_colors(red, kest_rgb(0, 0, 0));
    t.add_text("aaaaaaa");
    t.set_colors(blue, kest_rgb(0, 0, 0));
    t.add_text("bbbbbb");
    ASSERT_EQ(t.layout(), "aaaaaaabb/bbbb");
    kest_bitmap b(60, 50);
    t.paint_into(b);
    EXPECT_EQ(b.GetPixel(2, 43 - 10), ink_red);                   // upper line, first 'a'
    EXPECT_EQ(b.GetPixel(7 * 6 + 2, 43 - 10), kest_rgb(0, 0, 254));  // upper line, first 'b'
    EXPECT_EQ(b.GetPixel(2, 43), kest_rgb(0, 0, 254));             // lower line
}

TEST(textctrl_paint, border_turns_red_while_locked) {
    test_textctrl t(80, 50);
    t.set_border(true, false);
    t.set_geometry(80, 50, 20);  // the border ends where the scroll bar begins
    for (int i = 0; i < 20; i++) t.add_text("line\n");
    kest_bitmap b(80, 50);
    t.paint_into(b);
    EXPECT_EQ(b.GetPixel(0, 0), kest_rgb(255, 255, 255));
    EXPECT_EQ(b.GetPixel(1, 1), kest_rgb(128, 128, 128));
    EXPECT_EQ(b.GetPixel(59, 10), kest_rgb(255, 255, 255));
    EXPECT_EQ(b.GetPixel(60, 10), kest_rgb(0, 0, 0));

    t.lock_scrolling();
    t.paint_into(b);
    EXPECT_EQ(b.GetPixel(0, 0), kest_rgb(255, 0, 0));
    EXPECT_EQ(b.GetPixel(1, 1), kest_rgb(192, 0, 0));
    EXPECT_EQ(b.GetPixel(59, 49), kest_rgb(255, 0, 0));

    t.set_border(true, true);  // channel displays: border only while locked
    t.scroll_to_end();
    t.paint_into(b);
    EXPECT_EQ(b.GetPixel(0, 0), kest_rgb(0, 0, 0));
}

TEST(textctrl_paint, top_down_rows_start_at_the_top) {
    test_textctrl t;
    t.set_top_down(true);
    t.set_colors(red, kest_rgb(0, 0, 0));
    t.add_text("a\nb");
    kest_bitmap b(60, 50);
    t.paint_into(b);
    EXPECT_EQ(b.GetPixel(2, 4), ink_red);       // line 0 at y 0
    EXPECT_EQ(b.GetPixel(2, 14), ink_red);      // line 1 at y 10
    EXPECT_EQ(b.GetPixel(2, 24), kest_rgb(0, 0, 0));
}

TEST(textctrl_paint, colour_flash_changes_the_background_each_tick) {
    test_textctrl t;
    t.set_colors(kest_rgb(255, 255, 255), kest_rgb(0, 0, 9));
    t.parse_colorflash("ff0000 ffff00 40");
    EXPECT_EQ(t.flash_starts, 1);
    EXPECT_EQ(t.background(), kest_rgb(255, 0, 0));
    ASSERT_TRUE(t.flash_tick());
    EXPECT_EQ(t.background(), kest_rgb(255, 6, 0));  // 255 * 1 / 40
    kest_bitmap b(60, 50);
    t.paint_into(b);
    EXPECT_EQ(b.GetPixel(30, 10), kest_rgb(255, 6, 0));
    int ticks = 1;
    while (t.flash_tick()) ticks++;
    EXPECT_EQ(ticks, 41);
    EXPECT_EQ(t.background(), kest_rgb(0, 0, 9));

    t.parse_colorflash("ff0000 ffff00 later");
    EXPECT_EQ(t.flash_starts, 1);
    EXPECT_EQ(t.background(), kest_rgb(0, 0, 9));
}

TEST(textctrl_paint, colours_stay_right_when_line_feeds_share_the_next_run) {
    // Game text ends coloured lines with a reset before the line feed; the
    // line feed's colour then goes to the next line's run.
    test_textctrl t;
    const kest_rgb white(255, 255, 255);
    const struct {
        kest_rgb color;
        const char* text;
    } runs[] = {{red, "rr"}, {white, "\n"}, {blue, "bb"}, {white, "\n"}, {red, "r2"}, {white, "\n"}, {red, "r3"}};
    for (const auto& run : runs) {
        t.set_colors(run.color, kest_rgb(0, 0, 0));
        t.add_text(run.text);
    }
    ASSERT_EQ(t.layout(), "rr\nbb\nr2\nr3");
    kest_bitmap b(60, 50);
    t.paint_into(b);
    EXPECT_EQ(b.GetPixel(2, 43 - 30), ink_red);
    EXPECT_EQ(b.GetPixel(2, 43 - 20), kest_rgb(0, 0, 254));
    EXPECT_EQ(b.GetPixel(2, 43 - 10), ink_red);
    EXPECT_EQ(b.GetPixel(2, 43), ink_red);
}
