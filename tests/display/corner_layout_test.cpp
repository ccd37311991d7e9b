// Automap and group display in the main text display's top-right corner.
#include <gtest/gtest.h>

#include "display/corner_layout.h"

namespace {

// Builds the shared starting input: both panels are children and wanted, on a display 800 wide.
// Tests switch single fields off from here, so a changed result comes from that field alone.
kest_corner_layout_input with_automap() {
    kest_corner_layout_input in;
    in.display_width = 800;
    in.automap_exists = true;
    in.automap_width = 150;
    in.automap_height = 140;
    in.automap_cell_size = 5;
    in.automap_is_child = in.automap_wanted = true;
    in.group_is_child = in.group_wanted = true;
    in.group_height = 60;
    return in;
}

TEST(corner_layout, automap_with_the_group_below_it) {
    kest_corner_layout out = kest_compute_corner_layout(with_automap());
    ASSERT_TRUE(out.automap.shown);
    // The right margin is 10, so the left edge is 800 - 150 - 10 = 640, which the group below
    // shares.
    EXPECT_EQ(out.automap.x, 800 - 150 - 10);
    EXPECT_EQ(out.automap.y, 10);
    EXPECT_EQ(out.automap.width, 150);
    EXPECT_EQ(out.automap.height, 140);
    ASSERT_TRUE(out.group.shown);
    EXPECT_EQ(out.group.x, 640);
    // Top margin, map height and a gap of 10 add up to 160.
    EXPECT_EQ(out.group.y, 10 + 140 + 10);
    EXPECT_EQ(out.group.width, 150);
    EXPECT_EQ(out.group.height, 60);
}

// The map still exists here and is only unwanted, so its 150 still sets the group's width while
// the group moves up to y 10.
TEST(corner_layout, hidden_automap_leaves_the_group_at_the_top_with_its_width) {
    kest_corner_layout_input in = with_automap();
    in.automap_wanted = false;
    kest_corner_layout out = kest_compute_corner_layout(in);
    EXPECT_FALSE(out.automap.shown);
    ASSERT_TRUE(out.group.shown);
    EXPECT_EQ(out.group.x, 640);
    EXPECT_EQ(out.group.y, 10);
    EXPECT_EQ(out.group.width, 150);
}

TEST(corner_layout, without_an_automap_the_group_takes_a_fifth) {
    kest_corner_layout_input in;
    in.display_width = 803;
    in.group_is_child = in.group_wanted = true;
    in.group_height = 0;
    kest_corner_layout out = kest_compute_corner_layout(in);
    ASSERT_TRUE(out.group.shown);
    // A fifth of 803 is 160.6 and the fraction is dropped. A width divisible by five would not
    // show the rounding.
    EXPECT_EQ(out.group.width, 160);
    EXPECT_EQ(out.group.x, 803 - 160 - 10);
    EXPECT_EQ(out.group.y, 10);
    // A requested height of 0 comes out as 1.
    EXPECT_EQ(out.group.height, 1);
}

// Each panel fails a different condition: the map is wanted but no child, the group is a child but
// not wanted. Either one is enough to hide a panel.
TEST(corner_layout, panels_that_are_not_children_or_not_wanted_stay_hidden) {
    kest_corner_layout_input in = with_automap();
    in.automap_is_child = false;
    in.group_wanted = false;
    kest_corner_layout out = kest_compute_corner_layout(in);
    EXPECT_FALSE(out.automap.shown);
    EXPECT_FALSE(out.group.shown);
}

TEST(corner_layout, the_text_keeps_left_of_the_shown_panels) {
    struct row {
        const char* what;
        bool automap_wanted, group_wanted, group_is_child;
        // Expected distance from the display's right edge to the panels' left edge, 800 - 640 =
        // 160, plus the gap. With nothing shown it is plain 0, without the gap.
        int32_t covered;
    } rows[] = {
        {"map and group", true, true, true, 800 - 640 + kest_corner_covered_gap},
        {"map alone", true, false, true, 800 - 640 + kest_corner_covered_gap},
        {"group alone, with the map's width", false, true, true, 800 - 640 + kest_corner_covered_gap},
        {"nothing shown", false, false, true, 0},
        {"group elsewhere", false, true, false, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        kest_corner_layout_input in = with_automap();
        in.automap_wanted = r.automap_wanted;
        in.group_wanted = r.group_wanted;
        in.group_is_child = r.group_is_child;
        EXPECT_EQ(kest_compute_corner_layout(in).covered_width, r.covered);
    }
    kest_corner_layout_input group_only;
    group_only.display_width = 803;
    group_only.group_is_child = group_only.group_wanted = true;
    // The group's own 160 and the right margin of 10 make 170 before the gap is added.
    EXPECT_EQ(kest_compute_corner_layout(group_only).covered_width, 160 + 10 + kest_corner_covered_gap);
}

}  // namespace
