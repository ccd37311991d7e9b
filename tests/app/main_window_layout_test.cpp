// The main window's panel arithmetic for every layout choice, size and panel setting.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/main_window_layout.h"

namespace {

using panel = kest_mw_placement kest_mw_layout_result::*;

// Pairs a member pointer with its name, so one loop can check any panel of a result and say in the
// failure message which one was wrong.
struct named_panel {
    const char* name;
    panel member;
};

// The names must match the strings used in the cases below: a panel missing here is never checked,
// and a case entry whose name is not in this table is never looked up.
const named_panel all_panels[] = {
    {"direction_buttons", &kest_mw_layout_result::direction_buttons},
    {"hint_buttons", &kest_mw_layout_result::hint_buttons},
    {"automap", &kest_mw_layout_result::automap},
    {"group_display", &kest_mw_layout_result::group_display},
    {"fkey_buttons", &kest_mw_layout_result::fkey_buttons},
    {"popup_buttons", &kest_mw_layout_result::popup_buttons},
    {"status_bar", &kest_mw_layout_result::status_bar},
    {"input_window", &kest_mw_layout_result::input_window},
    {"status_display", &kest_mw_layout_result::status_display},
    {"channel_window", &kest_mw_layout_result::channel_window},
    {"main_display", &kest_mw_layout_result::main_display},
};

struct rect {
    int32_t x, y, width, height;
};

// One row of the table. The setup function changes a fresh copy of the base input, so a case
// states only what differs and no case can affect another.
struct layout_case {
    const char* name;
    std::function<void(kest_mw_layout_input&)> setup;
    // Where the text column begins: 0 without a left column, otherwise the x of the input window
    // and the main display as well.
    int32_t left;
    // Every panel that must be placed, by name; all others must not be.
    std::vector<std::pair<const char*, rect>> placed;
};

// 900 x 600 client area, a 24-pixel input line, everything else off.
kest_mw_layout_input base_input() {
    // Fields not set here keep the defaults of the struct. The cases called embedded rely on that,
    // since they never set the layout themselves.
    kest_mw_layout_input in;
    in.client_width = 900;
    in.client_height = 600;
    in.input_height = 24;
    in.automap_width = 150;
    in.automap_height = 140;
    in.group_height = 80;
    in.direction_width = 110;
    in.direction_height = 150;
    in.fkey_width = 300;
    in.channel_window_height = 25;
    return in;
}

const std::vector<layout_case>& layout_cases() {
    // Built on the first call and kept until the program ends, because the test suite below asks
    // for the list during static initialisation, when a global in another place might not be
    // ready.
    static const std::vector<layout_case> cases = {
        {"embedded, nothing but text and input", [](auto&) {}, 0,
         {{"input_window", {0, 576, 900, 24}}, {"main_display", {0, 0, 900, 576}}}},
        {"embedded keeps automap and group out of the column",
         [](auto& in) {
             // Both panels are switched on here, yet neither is placed and the text still starts
             // at 0: the embedded layout has no left column.
             in.automap_display = in.automap_docked = true;
             in.group_status_display = 1;
         },
         0, {{"input_window", {0, 576, 900, 24}}, {"main_display", {0, 0, 900, 576}}}},
        {"left top, undocked automap, group on",
         [](auto& in) {
             // An undocked automap does not count for the column, so the group gets its own width
             // of 160. With a margin of 2 on each side the text starts at 2 + 160 + 2 = 164 and is
             // 900 - 164 = 736 wide.
             in.current_layout = KEST_LAYOUT_LEFT_TOP;
             in.automap_display = true;
             in.group_status_display = 1;
         },
         164,
         {{"group_display", {2, 2, 160, 80}}, {"input_window", {164, 576, 736, 24}},
          {"main_display", {164, 0, 736, 576}}}},
        {"left top, docked automap above the group",
         [](auto& in) {
             // The docked automap sets the column width here: 2 + 150 + 2 = 154, and the group
             // narrows to 150. The group starts 10 pixels below the map, at 2 + 140 + 10 = 152.
             in.current_layout = KEST_LAYOUT_LEFT_TOP;
             in.automap_display = in.automap_docked = true;
             // A group setting of 2 places the panel just as 1 does in the other cases.
             in.group_status_display = 2;
         },
         154,
         {{"automap", {2, 2, 150, 140}}, {"group_display", {2, 152, 150, 80}},
          {"input_window", {154, 576, 746, 24}}, {"main_display", {154, 0, 746, 576}}}},
        {"left top, docked automap, group off",
         [](auto& in) {
             in.current_layout = KEST_LAYOUT_LEFT_TOP;
             in.automap_display = in.automap_docked = true;
         },
         154,
         {{"automap", {2, 2, 150, 140}}, {"input_window", {154, 576, 746, 24}},
          {"main_display", {154, 0, 746, 576}}}},
        {"left bottom, docked automap below the group",
         [](auto& in) {
             // Stacked from the bottom up: the map at 600 - 2 - 140 = 458, then the group 10
             // pixels above it at 458 - 10 - 80 = 368.
             in.current_layout = KEST_LAYOUT_LEFT_BOTTOM;
             in.automap_display = in.automap_docked = true;
             in.group_status_display = 1;
         },
         154,
         {{"automap", {2, 458, 150, 140}}, {"group_display", {2, 368, 150, 80}},
          {"input_window", {154, 576, 746, 24}}, {"main_display", {154, 0, 746, 576}}}},
        {"left bottom, group above the button bar",
         [](auto& in) {
             // The button bar is 46 high and starts at 600 - 46 = 554. The group must end 2 pixels
             // above it, so its y is 554 - 2 - 80 = 472, and the input line sits on the bar at 554
             // - 24 = 530.
             in.current_layout = KEST_LAYOUT_LEFT_BOTTOM;
             in.group_status_display = 1;
             in.fkey_button_display = true;
         },
         164,
         {{"group_display", {2, 472, 160, 80}}, {"fkey_buttons", {164, 554, 300, 46}},
          {"input_window", {164, 530, 736, 24}}, {"main_display", {164, 0, 736, 530}}}},
        {"left bottom, group alone at the bottom",
         [](auto& in) {
             // Without a bar the group is measured from the window's lower edge: 600 - 2 - 80 =
             // 518.
             in.current_layout = KEST_LAYOUT_LEFT_BOTTOM;
             in.group_status_display = 1;
         },
         164,
         {{"group_display", {2, 518, 160, 80}}, {"input_window", {164, 576, 736, 24}},
          {"main_display", {164, 0, 736, 576}}}},
        {"left bottom, docked but hidden automap and no group take no column",
         [](auto& in) {
             // Docking alone must not reserve space; the automap has to be displayed too.
             in.current_layout = KEST_LAYOUT_LEFT_BOTTOM;
             in.automap_docked = true;
         },
         0, {{"input_window", {0, 576, 900, 24}}, {"main_display", {0, 0, 900, 576}}}},
        {"direction and hint buttons in the right column",
         [](auto& in) { in.direction_button_enable = in.hint_button_enable = true; }, 0,
         {{"direction_buttons", {788, 2, 110, 150}}, {"hint_buttons", {788, 154, 110, 446}},
          {"input_window", {0, 576, 786, 24}}, {"main_display", {0, 0, 786, 576}}}},
        {"hint buttons alone start at the top",
         [](auto& in) { in.hint_button_enable = true; }, 0,
         {{"hint_buttons", {788, 2, 110, 598}}, {"input_window", {0, 576, 786, 24}},
          {"main_display", {0, 0, 786, 576}}}},
        {"function keys and popup buttons share the bottom bar",
         [](auto& in) { in.fkey_button_display = in.popup_display = true; }, 0,
         {{"fkey_buttons", {0, 554, 300, 46}}, {"popup_buttons", {300, 554, 600, 46}},
          {"input_window", {0, 530, 900, 24}}, {"main_display", {0, 0, 900, 530}}}},
        {"popup buttons alone take the whole bar",
         [](auto& in) { in.popup_display = true; }, 0,
         {{"popup_buttons", {0, 554, 900, 46}}, {"input_window", {0, 530, 900, 24}},
          {"main_display", {0, 0, 900, 530}}}},
        {"status bar, health and enemy bars stack above the input",
         [](auto& in) { in.status_bar = in.hpbar_enable = in.enemy_hpbar_enable = true; }, 0,
         {{"status_bar", {0, 579, 900, 21}}, {"input_window", {0, 555, 900, 24}},
          {"status_display", {0, 513, 900, 42}}, {"main_display", {0, 0, 900, 513}}}},
        {"enemy bar alone is one row",
         [](auto& in) { in.enemy_hpbar_enable = true; }, 0,
         {{"input_window", {0, 576, 900, 24}}, {"status_display", {0, 555, 900, 21}},
          {"main_display", {0, 0, 900, 555}}}},
        {"experience bar alone is one row",
         [](auto& in) { in.exp_display = true; }, 0,
         {{"input_window", {0, 576, 900, 24}}, {"status_display", {0, 555, 900, 21}},
          {"main_display", {0, 0, 900, 555}}}},
        {"channel window takes its share while logged in",
         [](auto& in) {
             // Sizes chosen for round numbers: 448 - 48 leaves 400 above the input, and the
             // channel window height of 25 is a percentage, so it takes 100 and the main display
             // the other 300.
             in.client_height = 448;
             in.input_height = 48;
             in.channel_window_enable = true;
             in.login_state = 2;
         },
         0,
         {{"input_window", {0, 400, 900, 48}}, {"channel_window", {0, 0, 900, 100}},
          {"main_display", {0, 100, 900, 300}}}},
        {"channel window waits for the login",
         [](auto& in) {
             // The same switch as in the case before, but with login state 1 the main display
             // keeps the whole height.
             in.channel_window_enable = true;
             in.login_state = 1;
         },
         0, {{"input_window", {0, 576, 900, 24}}, {"main_display", {0, 0, 900, 576}}}},
        {"zero client size falls back to the saved size",
         [](auto& in) {
             // With no client size yet, the saved one is used throughout: the input line lands at
             // 480 - 24 = 456 and is 640 wide.
             in.client_width = 0;
             in.client_height = 0;
             in.saved_width = 640;
             in.saved_height = 480;
         },
         0, {{"input_window", {0, 456, 640, 24}}, {"main_display", {0, 0, 640, 456}}}},
        {"a window smaller than its panels keeps every size at least 1",
         [](auto& in) {
             // The width would be 50 - 164 = -114 and the text height 30 - 40 = -10; both are
             // raised to 1. Only sizes are limited, so the input keeps its negative y of -10.
             in.client_width = 50;
             in.client_height = 30;
             in.input_height = 40;
             in.current_layout = KEST_LAYOUT_LEFT_TOP;
             in.group_status_display = 1;
         },
         164,
         {{"group_display", {2, 2, 160, 80}}, {"input_window", {164, -10, 1, 40}},
          {"main_display", {164, 0, 1, 1}}}},
        {"the real window: embedded, everything on",
         [](auto& in) {
             // From the bottom: bar at 670 - 46 = 624, status bar at 603, input at 579, and one
             // 21-pixel row at 558 that the health and experience bars share. A quarter of 558 is
             // 139.5, cut to 139 for the channel window, which leaves 419 for the text. The button
             // bar runs the full 984, under the right column, while the other rows stop at 870.
             in.client_width = 984;
             in.client_height = 670;
             in.direction_button_enable = in.hint_button_enable = true;
             in.fkey_button_display = in.popup_display = true;
             in.status_bar = in.hpbar_enable = in.exp_display = true;
             in.channel_window_enable = true;
             in.login_state = 2;
         },
         0,
         {{"direction_buttons", {872, 2, 110, 150}}, {"hint_buttons", {872, 154, 110, 516}},
          {"fkey_buttons", {0, 624, 300, 46}}, {"popup_buttons", {300, 624, 684, 46}},
          {"status_bar", {0, 603, 870, 21}}, {"input_window", {0, 579, 870, 24}},
          {"status_display", {0, 558, 870, 21}}, {"channel_window", {0, 0, 870, 139}},
          {"main_display", {0, 139, 870, 419}}}},
    };
    return cases;
}

class layout_table : public ::testing::TestWithParam<layout_case> {};

// Checks both directions: panels the case lists must have the exact rectangle, and panels it
// leaves out must not be placed.
TEST_P(layout_table, panels_are_placed_where_expected) {
    const layout_case& c = GetParam();
    kest_mw_layout_input in = base_input();
    c.setup(in);
    kest_mw_layout_result out = kest_mw_compute_layout(in);
    EXPECT_EQ(out.left, c.left);
    for (const named_panel& p : all_panels) {
        const kest_mw_placement& got = out.*(p.member);
        const rect* want = nullptr;
        for (const auto& [name, r] : c.placed) {
            if (std::string(name) == p.name) want = &r;
        }
        // The coordinates of a panel that is not placed are not looked at, so they may hold
        // anything.
        if (!want) {
            EXPECT_FALSE(got.placed) << p.name << " should not be placed";
            continue;
        }
        // Ends this case at once, since comparing the rectangle of an unplaced panel would only
        // add misleading failures.
        ASSERT_TRUE(got.placed) << p.name;
        EXPECT_EQ(got.x, want->x) << p.name;
        EXPECT_EQ(got.y, want->y) << p.name;
        EXPECT_EQ(got.width, want->width) << p.name;
        EXPECT_EQ(got.height, want->height) << p.name;
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique, so
// two case names must not differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(cases, layout_table, ::testing::ValuesIn(layout_cases()), [](const auto& info) {
    std::string name;
    // The cast matters because isalnum is undefined for negative char values.
    for (char ch : std::string(info.param.name)) name += isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

TEST(logo_placement, each_layout_uses_its_free_corner) {
    // 172 x 43 image, a host name 120 wide and 14 high, in a 900 x 600 client area.
    kest_mw_logo_placement top_left = kest_mw_place_logo(KEST_LAYOUT_LEFT_BOTTOM, 900, 600, 172, 43, 120, 14);
    EXPECT_EQ(top_left.rect_x, 0);
    EXPECT_EQ(top_left.rect_y, 0);
    EXPECT_EQ(top_left.rect_width, 172);
    // The name overlaps the image by 5 pixels: it starts at 43 - 5 = 38 and is 14 high, which
    // gives 52. It is centred under the image at (172 - 120) / 2 = 26.
    EXPECT_EQ(top_left.rect_height, 52);
    EXPECT_EQ(top_left.image_y, 0);
    EXPECT_EQ(top_left.text_y, 38);
    EXPECT_EQ(top_left.text_x, 26);

    kest_mw_logo_placement bottom_left = kest_mw_place_logo(KEST_LAYOUT_LEFT_TOP, 900, 600, 172, 43, 120, 14);
    EXPECT_EQ(bottom_left.rect_x, 0);
    // The block ends at the lower edge, 600 - 52 = 548, with the name in the last 14 rows at 586.
    // The image starts 5 pixels down in the block here, not at its top.
    EXPECT_EQ(bottom_left.rect_y, 548);
    EXPECT_EQ(bottom_left.text_y, 586);
    EXPECT_EQ(bottom_left.image_y, 553);

    // A host name wider than the image widens the block and centres the image.
    kest_mw_logo_placement bottom_right = kest_mw_place_logo(KEST_LAYOUT_EMBEDDED, 900, 600, 172, 43, 200, 14);
    // The wider of name and image sets the block, so it starts at 900 - 200 = 700 and the image is
    // moved in by (200 - 172) / 2 = 14.
    EXPECT_EQ(bottom_right.rect_x, 700);
    EXPECT_EQ(bottom_right.rect_width, 200);
    EXPECT_EQ(bottom_right.image_x, 714);
    EXPECT_EQ(bottom_right.text_x, 700);
}

TEST(logo_placement, clicks_count_only_strictly_inside) {
    kest_mw_logo_placement logo = kest_mw_place_logo(KEST_LAYOUT_LEFT_BOTTOM, 900, 600, 172, 43, 120, 14);
    // The block covers x 0 to 171 and y 0 to 51. Its outermost pixels do not count, so hits run
    // from 1 to 170 and from 1 to 50.
    EXPECT_TRUE(kest_mw_logo_hit(logo, 1, 1));
    EXPECT_TRUE(kest_mw_logo_hit(logo, 170, 50));
    EXPECT_FALSE(kest_mw_logo_hit(logo, 0, 10));
    EXPECT_FALSE(kest_mw_logo_hit(logo, 10, 0));
    EXPECT_FALSE(kest_mw_logo_hit(logo, 171, 10));
    EXPECT_FALSE(kest_mw_logo_hit(logo, 10, 51));
}

TEST(background_plan, surface_grows_in_steps_of_256_and_is_kept_while_shrinking) {
    using plan = kest_mw_background_plan;
    // The arguments are whether a surface exists, its size, the size now needed, and whether it
    // must be drawn anew. 968 x 670 goes up to 4 and 3 steps of 256.
    plan first = kest_mw_plan_background(false, 0, 0, 968, 670, false);
    EXPECT_EQ(first.action, plan::recreate);
    EXPECT_EQ(first.width, 1024);
    EXPECT_EQ(first.height, 768);

    plan shrink = kest_mw_plan_background(true, 1024, 768, 800, 500, false);
    EXPECT_EQ(shrink.action, plan::keep);
    EXPECT_FALSE(shrink.exact_size_unchanged);

    // Keeping the surface is not enough for this flag: it is set only when the needed size equals
    // the surface size, unlike the shrink above.
    plan same = kest_mw_plan_background(true, 1024, 768, 1024, 768, false);
    EXPECT_EQ(same.action, plan::keep);
    EXPECT_TRUE(same.exact_size_unchanged);

    // A forced redraw reuses the larger surface and reports its width, not the 800 asked for.
    plan theme = kest_mw_plan_background(true, 1024, 768, 800, 500, true);
    EXPECT_EQ(theme.action, plan::rerender);
    EXPECT_EQ(theme.width, 1024);

    // Taller only: the width of the old surface is kept as the base.
    plan taller = kest_mw_plan_background(true, 1024, 768, 700, 800, false);
    EXPECT_EQ(taller.action, plan::recreate);
    // The base of 1024 is already a multiple of 256 and still goes up one step, to 1280, while 800
    // goes up to 1024.
    EXPECT_EQ(taller.width, 1280);
    EXPECT_EQ(taller.height, 1024);
}

}  // namespace

// A maximised (or enlarged) window gives its extra space to the game text:
// every other panel keeps its size, and the main display takes the rest.
TEST(layout_growth, a_larger_window_gives_the_extra_space_to_the_game_text) {
    for (int32_t layout : {KEST_LAYOUT_EMBEDDED, KEST_LAYOUT_LEFT_TOP, KEST_LAYOUT_LEFT_BOTTOM}) {
        // Adds the layout value to each failure, which otherwise would not show which round of the
        // loop it came from.
        SCOPED_TRACE(layout);
        // The channel window is not switched on here: it takes a percentage of the height, so it
        // would claim part of the growth.
        kest_mw_layout_input in;
        in.current_layout = layout;
        in.login_state = 2;
        in.automap_display = in.automap_docked = true;
        in.automap_width = in.automap_height = 150;
        in.group_status_display = 1;
        in.group_height = 80;
        in.direction_button_enable = in.hint_button_enable = true;
        in.direction_width = 97;
        in.direction_height = 130;
        in.fkey_button_display = in.popup_display = in.status_bar = true;
        in.fkey_width = 358;
        in.input_height = 40;
        in.hpbar_enable = true;
        in.client_width = 984;
        in.client_height = 728;
        kest_mw_layout_result normal = kest_mw_compute_layout(in);
        // Only the client size changes between the two calls, so every difference in the results
        // comes from it: 296 in width and 272 in height.
        in.client_width = 1280;
        in.client_height = 1000;
        kest_mw_layout_result large = kest_mw_compute_layout(in);
        EXPECT_EQ(large.main_display.width - normal.main_display.width, 1280 - 984);
        EXPECT_EQ(large.main_display.height - normal.main_display.height, 1000 - 728);
        for (panel p : {&kest_mw_layout_result::input_window, &kest_mw_layout_result::status_bar,
                        &kest_mw_layout_result::status_display, &kest_mw_layout_result::fkey_buttons}) {
            // Only heights are compared, because the input window and the bars may grow wider with
            // the window.
            EXPECT_EQ((large.*p).height, (normal.*p).height);
        }
    }
}
