// Arrival times of the text control's lines from a test clock: which time
// each line keeps, the gutter they are painted in, and the narrower wrap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "textctrl_test_support.h"

namespace {

class test_clock : public kest_wall_clock {
public:
    int64_t now_s() const override { return now; }
    int64_t now = 10 * 3600;
};

class textctrl_timestamps : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        t.set_clock(clock);
    }
    test_clock clock;
    test_textctrl t{120, 50};  // the gutter takes 9 characters (54 pixels), 66 pixels are left for text
};

}  // namespace

TEST_F(textctrl_timestamps, a_line_keeps_the_second_its_first_byte_arrived) {
    t.set_timestamps_shown(true);
    t.add_text("first\nsec");
    clock.now += 5;
    t.add_text("ond\nnext\n");
    clock.now += 5;
    t.add_text("\nthird line wraps\n");
    ASSERT_EQ(t.layout(), "first\nsecond\nnext\n\nthird line /wraps\n");
    const int64_t expected[] = {36000, 36000, 36005, 36010, 36010, 36010, 36010};
    for (int32_t line = 0; line <= t.last_line(); ++line) EXPECT_EQ(t.line_time(line), expected[line]) << line;
    EXPECT_EQ(kest_format_hms(t.line_time(2)), "10:00:05");
}

TEST_F(textctrl_timestamps, the_gutter_shows_the_time_on_a_lines_first_row) {
    t.add_text("abcdefghijklmn\nxy");  // 14 characters: one row at full width, 10 beside the gutter
    ASSERT_EQ(t.layout(), "abcdefghijklmn\nxy");
    t.set_timestamps_shown(true);
    EXPECT_EQ(t.text_area_width(), 66);
    ASSERT_EQ(t.layout(), "abcdefghij/klmn\nxy");
    kest_bitmap b(120, 50);
    t.paint_into(b);
    // Rows from the bottom (top 39): "xy", "klmn" (continued), "abcdefghij".
    auto ink = [&](int32_t x, int32_t top) { return b.GetPixel(x, top + 4) != kest_rgb(0, 0, 0); };
    EXPECT_TRUE(ink(2, 39));     // "xy" has its time
    EXPECT_FALSE(ink(2, 29));    // a wrapped row has none
    EXPECT_TRUE(ink(2, 19));
    EXPECT_TRUE(ink(54 + 2, 19));  // the text starts right of the gutter
    EXPECT_FALSE(ink(50, 19));     // the space after the time

    t.set_timestamps_shown(false);
    EXPECT_EQ(t.layout(), "abcdefghijklmn\nxy");
}
