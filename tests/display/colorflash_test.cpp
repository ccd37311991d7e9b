/*
 * Checks how flash descriptions are parsed and which colour they give on each tick. parse() reads
 * a start colour followed by pairs of target and duration and adds a flash to the list. Each
 * next_color() call moves the running flashes on by one step and returns the colour to show, or
 * the base colour once none is left. Ticks are plain calls made through run(), so no timer is
 * involved and the results are exact.
 */
#include <gtest/gtest.h>

#include <vector>

#include "display/colorflash.h"
#include "support/log_capture.h"

namespace {

const kest_rgb base(1, 2, 3);

// The list is taken by reference and keeps its position, so a later call goes on from the tick
// where the last one stopped.
std::vector<kest_rgb> run(kest_textctrl_colorflash_list& list, int ticks) {
    std::vector<kest_rgb> colors;
    for (int i = 0; i < ticks; i++) colors.push_back(list.next_color(base));
    return colors;
}

}  // namespace

TEST(colorflash, hex_colours) {
    log_capture log;
    debug_level = 2;
    EXPECT_EQ(kest_color_from_hex_string("ff8000"), kest_rgb(255, 128, 0));
    EXPECT_EQ(kest_color_from_hex_string("0A0b0C trailing"), kest_rgb(10, 11, 12));
    // Failure returns black, just as a valid "000000" would, so only the log tells them apart. A
    // null string is reported as too short.
    EXPECT_EQ(kest_color_from_hex_string("fff"), kest_rgb(0, 0, 0));
    EXPECT_EQ(kest_color_from_hex_string("12345g"), kest_rgb(0, 0, 0));
    EXPECT_EQ(kest_color_from_hex_string(nullptr), kest_rgb(0, 0, 0));
    EXPECT_EQ(log.text(),
              "Warning in kest_textctrl::GetColorFromHexString() - string too short.\n"
              "Warning in kest_textctrl::GetColorFromHexString() - string doesn't appear to be hex.\n"
              "Warning in kest_textctrl::GetColorFromHexString() - string too short.\n");
}

TEST(colorflash, red_to_yellow_over_40_ticks_holds_then_returns) {
    kest_textctrl_colorflash_list list;
    ASSERT_TRUE(list.parse("ff0000 ffff00 40"));
    std::vector<kest_rgb> colors = run(list, 43);
    // Integer division rounds down: at tick 10, 255 * 10 / 40 gives 63.
    for (int k = 0; k < 40; k++) EXPECT_EQ(colors[k], kest_rgb(255, 255 * k / 40, 0)) << "tick " << k;
    EXPECT_EQ(colors[40], kest_rgb(255, 255, 0));  // the target, held one tick
    EXPECT_EQ(colors[41], base);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(colors[42], base);
}

TEST(colorflash, segments_chain_and_a_bad_later_duration_ends_the_list) {
    log_capture log;
    debug_level = 2;
    kest_textctrl_colorflash_list list;
    // The unreadable duration ends the list at 00ff00, but the two segments before it are kept and
    // parse() still succeeds.
    ASSERT_TRUE(list.parse("000000 640000 2 0000c8 2 00ff00 x"));
    std::vector<kest_rgb> colors = run(list, 7);
    std::vector<kest_rgb> expected = {
        {0, 0, 0}, {50, 0, 0}, {100, 0, 0},   // first segment
        {100, 0, 0}, {50, 0, 100}, {0, 0, 200},  // second starts from the first one's target
        base,
    };
    EXPECT_EQ(colors, expected);
    EXPECT_EQ(log.text(), "Warning in kest_textctrl::parse_colorflash() - bad subsequent duration.\n");
}

TEST(colorflash, durations_of_zero_or_less_jump_to_the_target) {
    for (const char* args : {"000000 ffffff 0", "000000 ffffff -7"}) {
        kest_textctrl_colorflash_list list;
        ASSERT_TRUE(list.parse(args));
        // The start colour is never shown: the first tick is already the target and the next is
        // the base.
        EXPECT_EQ(run(list, 3), (std::vector<kest_rgb>{{255, 255, 255}, base, base})) << args;
    }
}

TEST(colorflash, a_second_flash_runs_beside_the_first_to_its_own_end) {
    kest_textctrl_colorflash_list list;
    ASSERT_TRUE(list.parse("000000 00c800 4"));  // green fades in over 4 ticks
    // These two ticks use steps 0 and 1, so the next call gives step 2, where green is 200 * 2 / 4
    // = 100.
    run(list, 2);                                 // now at step 2
    ASSERT_TRUE(list.parse("c80000 000000 1"));  // a short red blink
    std::vector<kest_rgb> colors = run(list, 5);
    std::vector<kest_rgb> expected = {
        {200, 100, 0},  // red start, green step 2
        {0, 150, 0},    // red reached black, green step 3
        {0, 200, 0},    // red done (removed), green at its target
        base, base,
    };
    EXPECT_EQ(colors, expected);
}

TEST(colorflash, bad_first_duration_starts_nothing) {
    log_capture log;
    debug_level = 2;
    kest_textctrl_colorflash_list list;
    EXPECT_FALSE(list.parse("ff0000 ffff00 soon"));
    // A missing duration is treated like an unreadable one, and neither leaves a flash behind.
    EXPECT_FALSE(list.parse("ff0000"));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.next_color(base), base);
    EXPECT_EQ(log.text(),
              "Warning in kest_textctrl::parse_colorflash() - bad duration.\n"
              "Warning in kest_textctrl::parse_colorflash() - bad duration.\n");
}
