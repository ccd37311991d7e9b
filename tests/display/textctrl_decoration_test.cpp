// Decorated text in the scrollback: the ranges kept beside the colour runs
// (added as text arrives, dropped with their lines, cleared) and how they are
// painted under find highlights and the selection (test font: each character
// a 6 x 10 cell with ink at x 1..4, y 2..7 of the cell).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/scrollback_search.h"
#include "textctrl_test_support.h"

namespace {

const kest_rgb red(255, 0, 0);
const kest_rgb blue(0, 0, 255);
const kest_rgb black(0, 0, 0);
const kest_rgb ink_red(254, 0, 0);  // full coverage draws 255 * 255 / 256
constexpr int32_t marked = 0x203040;
const kest_rgb marked_rgb(0x20, 0x30, 0x40);
constexpr int32_t none = kest_text_decoration::no_background;

struct range_text {
    std::string text;
    int32_t background;
    bool bold;
    bool operator==(const range_text&) const = default;
};

std::vector<range_text> ranges(const test_textctrl& t) {
    std::vector<range_text> out;
    for (size_t i = 0; i < t.decorations().size(); ++i) {
        const kest_text_decoration& d = t.decorations()[i];
        out.push_back({t.text_store().copy(d.begin, d.end), d.background, d.bold});
    }
    return out;
}

class textctrl_decoration : public ::testing::Test {
protected:
    void TearDown() override { kest_textctrl_set_line_limit(kest_default_scrollback_lines); }
};

}  // namespace

TEST_F(textctrl_decoration, ranges_follow_the_text_across_colour_runs_and_tabs) {
    test_textctrl t(600, 50);
    t.add_text("plain ");
    t.set_decoration(marked, false);
    t.set_colors(red, black);
    t.add_text("ab");
    t.set_colors(blue, black);
    t.add_text("c\td");  // one range across the colour change; the tab is stored as spaces to column 16
    t.set_decoration(marked, true);
    t.add_text("BOLD");
    t.set_decoration(none, false);
    t.add_text(" tail\n");
    std::vector<range_text> expected = {{"abc       d", marked, false}, {"BOLD", marked, true}};
    EXPECT_EQ(ranges(t), expected);

    // Undecorated text keeps nothing, however it arrives.
    test_textctrl plain;
    for (int i = 0; i < 50; i++) plain.add_text("some text\n");
    EXPECT_TRUE(plain.decorations().empty());
}

TEST_F(textctrl_decoration, ranges_go_with_dropped_lines_and_with_clear) {
    kest_textctrl_set_line_limit(2);
    test_textctrl t(600, 50);
    t.set_decoration(marked, false);
    t.add_text("one\ntwo");  // one range over two lines
    t.set_decoration(none, true);
    t.add_text("\nthree");
    t.set_decoration(none, false);
    t.add_text("\nfour\n");
    // "one" went: the range over it and "two" keeps "two"'s part.
    EXPECT_EQ(t.layout(), "three\nfour\n");
    EXPECT_EQ(ranges(t), (std::vector<range_text>{{"three", none, true}}));

    t.add_text("five\n");
    EXPECT_TRUE(t.decorations().empty());

    t.set_decoration(marked, true);
    t.add_text("six");
    EXPECT_EQ(t.decorations().size(), 1u);
    t.clear_text();
    EXPECT_TRUE(t.decorations().empty());
    // The decoration asked for stays for the text after a clear.
    t.add_text("seven");
    EXPECT_EQ(ranges(t), (std::vector<range_text>{{"seven", marked, true}}));
}

TEST_F(textctrl_decoration, background_is_painted_under_find_matches_and_the_selection) {
    test_textctrl t;  // 60 x 50: the bottom row's top is at y 39
    t.set_colors(red, black);
    t.add_text("ab");
    t.set_decoration(marked, false);
    t.add_text("cdef");
    t.set_decoration(none, false);
    t.add_text("g");
    kest_bitmap b(60, 50);
    t.paint_into(b);
    EXPECT_EQ(b.GetPixel(6 + 0, 40), black);           // 'b' has no background
    EXPECT_EQ(b.GetPixel(12 + 0, 40), marked_rgb);     // 'c', a blank part of its cell
    EXPECT_EQ(b.GetPixel(12 + 2, 43), ink_red);        // and its letter over it
    EXPECT_EQ(b.GetPixel(30 + 5, 48), marked_rgb);     // 'f', the cell's last column and row
    EXPECT_EQ(b.GetPixel(36 + 0, 40), black);          // 'g'

    // A find match over part of it shows on top; the rest keeps the decoration.
    kest_scrollback_search search;
    search.start(std::make_unique<kest_find_matcher>("de", kest_find_options{}), t.view_end_position());
    while (!search.run(t.text_store())) {
    }
    t.set_find_highlights(&search);
    t.paint_into(b);
    EXPECT_NE(b.GetPixel(18 + 0, 40), marked_rgb);     // 'd' is a match
    EXPECT_EQ(b.GetPixel(12 + 0, 40), marked_rgb);     // 'c' is not
    t.set_find_highlights(nullptr);

    // The selection is drawn over it.
    t.select({0, 3}, {0, 3});
    t.paint_into(b);
    EXPECT_EQ(b.GetPixel(18 + 0, 40), kest_textctrl_model::selection_background);
    EXPECT_EQ(b.GetPixel(24 + 0, 40), marked_rgb);
}

TEST_F(textctrl_decoration, bold_text_is_drawn_heavier_at_the_same_advances_and_wraps_as_plain) {
    test_textctrl t;
    t.set_colors(red, black);
    t.add_text("a");
    t.set_decoration(none, true);
    t.add_text("bbbbbbbbbbbb");
    t.set_decoration(none, false);
    t.add_text("c");
    EXPECT_EQ(t.layout(), "abbbbbbbb/bbbbc");  // as the same text unbolded wraps
    kest_bitmap b(60, 50);
    t.paint_into(b);
    // Without a bold font the glyph is drawn twice, one pixel apart: ink reaches column 5 of the cell.
    EXPECT_EQ(b.GetPixel(0 + 5, 43 - 10), black);    // 'a', upper row
    EXPECT_EQ(b.GetPixel(6 + 5, 43 - 10), ink_red);  // 'b'
    EXPECT_EQ(b.GetPixel(6 + 1, 43 - 10), ink_red);
    EXPECT_EQ(b.GetPixel(0 + 5, 43), ink_red);       // the range goes on in the wrapped row
    EXPECT_EQ(b.GetPixel(24 + 2, 43), ink_red);      // 'c' where plain text would be
    EXPECT_EQ(b.GetPixel(24 + 5, 43), black);

    // Selected bold text keeps the selection's background under it.
    t.select({1, 0}, {1, 0});
    t.paint_into(b);
    EXPECT_EQ(b.GetPixel(0, 40), kest_textctrl_model::selection_background);
    EXPECT_EQ(b.GetPixel(0 + 5, 43), ink_red);
}
