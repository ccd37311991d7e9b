// Adding text: tabs, line ends, wrapping and re-flowing (test font: 6 px per
// character, so a 60 px control holds 9 characters before the 10th reaches
// the edge).
#include <gtest/gtest.h>

#include <string>

#include "textctrl_test_support.h"

TEST(textctrl_text, wrapping) {
    struct row {
        const char* text;
        const char* layout;
    } rows[] = {
        {"short", "short"},
        {"012345678", "012345678"},                        // 54 px: fits
        {"0123456789", "012345678/9"},                     // exactly 60 px: broken
        {"aaaa bbbbbbbb\n", "aaaa /bbbbbbbb\n"},           // breaks after the space
        {"aaaaaaaaa bbb", "aaaaaaaaa /bbb"},               // the overflowing space stays up
        {"abcdefghijklmnopqrstuvw", "abcdefghi/jklmnopqr/stuvw"},
        {"one two three four", "one two /three /four"},
        {"a\nb\n\nc", "a\nb\n\nc"},
    };
    for (const row& r : rows) {
        test_textctrl t;
        t.add_text(r.text);
        EXPECT_EQ(t.layout(), r.layout) << r.text;
    }
}

TEST(textctrl_text, wrapping_is_the_same_however_the_text_arrives) {
    const char* text = "The quick brown fox\tjumps over\nthe lazy dog, again and again.\n";
    test_textctrl whole, pieces, bytes;
    whole.add_text(text);
    pieces.add_text("The quick br");
    pieces.add_text("own fox\tjumps over\nthe lazy dog, aga");
    pieces.add_text("in and again.\n");
    for (const char* p = text; *p; p++) bytes.add_text(std::string(1, *p).c_str());
    EXPECT_EQ(pieces.layout(), whole.layout());
    EXPECT_EQ(bytes.layout(), whole.layout());
}

TEST(textctrl_text, a_character_wider_than_the_window_gets_its_own_line) {
    test_textctrl t;
    t.font->set_glyph('W', std::make_unique<kest_bitmap>(70, 10));
    t.set_font(t.font.get());
    t.add_text("Wab\nW");
    EXPECT_EQ(t.layout(), "W/ab\nW");
}

TEST(textctrl_text, tabs_expand_to_the_next_multiple_of_eight) {
    test_textctrl t(600);
    t.add_text("abcde\tX\nabcdefgh\tY\n\tZ\nab");
    t.add_text("\tW");  // the column carries over between calls
    EXPECT_EQ(t.layout(), "abcde   X\nabcdefgh        Y\n        Z\nab      W");
}

TEST(textctrl_text, leading_line_feeds_are_dropped_only_at_the_start) {
    test_textctrl t;
    t.add_text("\n\nhello\n");
    t.add_text("\n\nx");
    EXPECT_EQ(t.layout(), "hello\n\n\nx");
    t.clear_text();
    EXPECT_EQ(t.layout(), "");
    EXPECT_EQ(t.last_line(), 0);
    t.add_text("\nagain");
    EXPECT_EQ(t.layout(), "again");
}

TEST(textctrl_text, carriage_returns_take_no_room) {
    test_textctrl t;
    t.add_text("abc\r\ndef\n");
    EXPECT_EQ(t.layout(), "abc\r\ndef\n");
}

TEST(textctrl_text, bytes_past_the_run_limit_are_dropped_until_the_line_end) {
    test_textctrl t(60000);
    t.set_line_wrap(false);
    std::string text(7000, 'a');
    text += "\nb";
    t.add_text(text.c_str());
    EXPECT_EQ(t.line_text(0).size(), 5999u);
    EXPECT_EQ(t.line_text(1), "b");
}

TEST(textctrl_text, reflow_after_a_width_change_and_wrap_off) {
    const char* text = "one two three four five six seven\nshort\n";
    test_textctrl t(60), wide(120);
    t.add_text(text);
    wide.add_text(text);
    EXPECT_EQ(t.layout(), "one two /three /four five /six seven\nshort\n");
    t.set_geometry(120, 50, 0);
    EXPECT_EQ(t.layout(), "one two three four /five six seven\nshort\n");
    EXPECT_EQ(t.layout(), wide.layout());
    t.set_geometry(140, 50, 20);  // a scroll bar over the right edge leaves the same 120 px
    EXPECT_EQ(t.layout(), wide.layout());
    t.set_border(true, false);    // a 2 px border on each side narrows the text area
    t.set_geometry(124, 50, 0);
    EXPECT_EQ(t.layout(), wide.layout());

    t.set_line_wrap(false);
    EXPECT_EQ(t.layout(), "one two three four five six seven\nshort\n");
    EXPECT_EQ(t.view_position(), 2);  // following: the view is on the last line
}

TEST(textctrl_text, text_wraps_left_of_a_covered_right_edge) {
    const char* text = "one two three four five six seven\nshort\n";
    test_textctrl t(160), narrow(120);
    t.add_text(text);
    narrow.add_text(text);
    t.set_covered_right(40);  // panels over the right 40 px: 120 px are left for text
    EXPECT_EQ(t.text_area_width(), 120);
    EXPECT_EQ(t.layout(), narrow.layout());
    t.set_geometry(160, 50, 15);  // a scroll bar narrower than the covered part changes nothing
    EXPECT_EQ(t.text_area_width(), 120);
    t.set_covered_right(0);  // the panels went: the whole width less the scroll bar
    EXPECT_EQ(t.text_area_width(), 145);
    EXPECT_EQ(t.layout(), "one two three four five /six seven\nshort\n");
}

TEST(textctrl_text, memory_grows_with_the_text_only) {
    test_textctrl t;
    size_t empty = t.memory_bytes();
    for (int i = 0; i < 1000; i++) t.add_text("twenty bytes of text\n");
    EXPECT_EQ(t.last_line(), 3000);  // each line wraps into three at 60 px
    EXPECT_LT(t.memory_bytes() - empty, 1000u * 20 * 5);
}
