// The split view's arithmetic: when a display splits, where its parts lie,
// and what dragging the divider does.
#include <gtest/gtest.h>

#include "display/split_layout.h"

TEST(split_layout, parts_for_heights_and_states) {
    struct {
        const char* name;
        bool enabled;
        bool scrolled_back;
        int32_t height, line_height, bottom_row_top;
        kest_split_layout::parts expected;
    } cases[] = {
        // A third of 100 pixels is three rows of 10; the last starts at 89.
        {"scrolled back", true, true, 100, 10, 89, {true, 64, 64, 69, 3}},
        {"following", true, false, 100, 10, 89, {false, 100, 0, 0, 0}},
        {"setting off", false, true, 100, 10, 89, {false, 100, 0, 0, 0}},
        // Less than a row's third still gives the lower part one row.
        {"short", true, true, 40, 10, 29, {true, 24, 24, 29, 1}},
        // No room for two rows above: the display stays whole.
        {"too short", true, true, 30, 10, 19, {false, 30, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        kest_split_layout layout;
        layout.set_enabled(c.enabled);
        kest_split_layout::parts p = layout.compute(c.height, c.line_height, c.bottom_row_top, c.scrolled_back);
        EXPECT_EQ(p.split, c.expected.split) << c.name;
        EXPECT_EQ(p.upper_height, c.expected.upper_height) << c.name;
        if (!p.split) continue;
        EXPECT_EQ(p.divider_top, c.expected.divider_top) << c.name;
        EXPECT_EQ(p.lower_top, c.expected.lower_top) << c.name;
        EXPECT_EQ(p.lower_rows, c.expected.lower_rows) << c.name;
    }
}

TEST(split_layout, dragging_the_divider) {
    struct {
        int32_t y;
        int32_t percent;
    } cases[] = {
        {50, 48},   // the lower part takes what lies below the divider's middle
        {10, 75},   // never so high that the upper part loses its two rows
        {92, 10},   // one row at least, while more than half a row lies below
        {96, 0},    // less than half a row: the split is off
        {130, 0},   // dragged out below the window
    };
    for (const auto& c : cases) {
        kest_split_layout layout;
        layout.drag_to(c.y, 100, 10);
        EXPECT_EQ(layout.lower_percent(), c.percent) << c.y;
    }
    kest_split_layout layout;
    layout.drag_to(96, 100, 10);
    EXPECT_FALSE(layout.compute(100, 10, 89, true).split);
    // Switching the setting on again brings the split back at its first share.
    layout.set_enabled(true);
    EXPECT_EQ(layout.lower_percent(), kest_split_layout::default_percent);
}
