// Where the main window opens: inside the work area whatever was stored.
#include <gtest/gtest.h>

#include "app/window_placement.h"

// Beside the type, where the test macros find them.
static bool operator==(const kest_window_rect& a, const kest_window_rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

static std::ostream& operator<<(std::ostream& out, const kest_window_rect& r) {
    return out << r.x << "," << r.y << " " << r.width << "x" << r.height;
}

TEST(window_placement, a_stored_rectangle_is_brought_wholly_into_the_work_area) {
    // A 1280 x 1024 display whose top 24 pixels are a panel.
    const kest_window_rect work{0, 24, 1280, 1000};
    struct placement_case {
        const char* what;
        kest_window_rect wanted;
        kest_window_rect placed;
    } cases[] = {
        {"inside stays", {100, 100, 984, 728}, {100, 100, 984, 728}},
        {"past the right and bottom edges", {600, 500, 984, 728}, {296, 296, 984, 728}},
        {"above and left of the area", {-300, -50, 984, 728}, {0, 24, 984, 728}},
        {"larger than the area", {-10, 0, 2000, 1500}, {0, 24, 1280, 1000}},
        {"exactly the area", {0, 24, 1280, 1000}, {0, 24, 1280, 1000}},
        {"no size takes the area's", {5, 30, 0, -4}, {0, 24, 1280, 1000}},
        {"far away (another, larger display's place)", {5000, 4000, 800, 600}, {480, 424, 800, 600}},
    };
    for (const placement_case& c : cases) EXPECT_EQ(kest_fit_window_into(c.wanted, work), c.placed) << c.what;

    // A second display to the right of the first.
    const kest_window_rect right{1280, 0, 1920, 1080};
    EXPECT_EQ(kest_fit_window_into({100, 100, 984, 728}, right), (kest_window_rect{1280, 100, 984, 728}));
}

TEST(window_placement, the_default_size_is_centred_and_shrunk_to_fit) {
    EXPECT_EQ(kest_centre_window_in(984, 728, {0, 0, 1280, 1024}), (kest_window_rect{148, 148, 984, 728}));
    EXPECT_EQ(kest_centre_window_in(984, 728, {0, 30, 800, 570}), (kest_window_rect{0, 30, 800, 570}));
    EXPECT_EQ(kest_centre_window_in(984, 728, {1280, 0, 1920, 1080}), (kest_window_rect{1748, 176, 984, 728}));
}
