#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "block_font.h"
#include "panels/sky_picture.h"
#include "panels/status_bar_model.h"
#include "panels/status_edges.h"
#include "core/random.h"

namespace {

constexpr int32_t bar_height = 21;

// Solid 17 x 17 icons of distinct colours, and a 21 x 21 padlock, all opaque.
struct icon_fixture {
    kest_bitmap icons[5];
    kest_bitmap lock{21, 21};
    kest_status_bar_images images;

    icon_fixture() {
        for (int i = 0; i < 5; ++i) {
            icons[i] = kest_bitmap(17, 17);
            icons[i].Clear(kest_rgb(40 * (i + 1), 250 - 40 * i, 100));
            images.icons[i] = &icons[i];
        }
        lock.Clear(kest_rgb(200, 200, 200));
        images.lock = &lock;
    }
    // DrawBitmapUseAlpha writes colour x alpha / 256.
    static kest_rgb drawn(const kest_rgb& c) { return kest_rgb(c.red * 255 / 256, c.green * 255 / 256, c.blue * 255 / 256); }
};

int32_t count_near(const kest_bitmap& bitmap, int32_t left, int32_t right, const kest_rgb& colour) {
    int32_t n = 0;
    for (int32_t y = 0; y < bitmap.height(); ++y)
        for (int32_t x = left; x <= right; ++x) {
            kest_rgb p = bitmap.GetPixel(x, y);
            if (abs(p.red - colour.red) <= 2 && abs(p.green - colour.green) <= 2 && abs(p.blue - colour.blue) <= 2) ++n;
        }
    return n;
}

}  // namespace

TEST(status_bar, layout_from_the_right_edge_and_the_minimum_left_space) {
    const int32_t ping_width = text_pixels("00000 ms"), time_width = text_pixels("00:00 pm");
    kest_status_bar_model wide;
    wide.layout(800, bar_height, block_font());
    const kest_status_bar_layout& g = wide.geometry();
    EXPECT_EQ(g.lock_x, 779);
    EXPECT_EQ(g.ping_right, 769);
    EXPECT_EQ(g.ping_x, 769 - ping_width);
    EXPECT_EQ(g.time_right, g.ping_x - 10);
    EXPECT_EQ(g.time_x, g.time_right - time_width);
    EXPECT_EQ(g.text_y, (bar_height - block_font_height) / 2);
    EXPECT_EQ(g.sky_x, 100);
    EXPECT_EQ(g.sky_y, 1);
    EXPECT_EQ(g.sky_width, g.time_x - 10 - 100);
    EXPECT_EQ(g.sky_height, bar_height - 2);

    // Too narrow: everything moves right so that 121 pixels stay left of the time.
    kest_status_bar_model narrow;
    narrow.layout(200, bar_height, block_font());
    const kest_status_bar_layout& n = narrow.geometry();
    EXPECT_EQ(n.time_x, 131);
    EXPECT_EQ(n.ping_x, 131 + time_width + 10);
    EXPECT_EQ(n.lock_x, n.ping_x + ping_width + 10);
    EXPECT_EQ(n.sky_width, 21);
}

TEST(status_bar, paints_ping_time_icons_and_lock) {
    icon_fixture fixture;
    kest_status_bar_model model;
    model.layout(800, bar_height, block_font());
    model.set_ping(42);
    model.set_time_text("8:05 am");
    const int32_t flags[5] = {1, 0, 1, 0, 7};
    model.set_icons(flags);
    kest_bitmap bitmap(800, bar_height);
    model.render(bitmap, block_font(), fixture.images, true);
    const kest_status_bar_layout& g = model.geometry();

    // "   42 ms": four inked cells in green, inside the ping field.
    EXPECT_EQ(count_near(bitmap, g.ping_x, g.ping_right, kest_rgb(0, 254, 0)), 4 * block_font_width * block_font_height);
    // "8:05 am" right-aligned in the time field, grey: six inked cells ending at the field's right edge.
    EXPECT_EQ(count_near(bitmap, g.time_x, g.time_right, kest_rgb(191, 191, 191)), 6 * block_font_width * block_font_height);
    EXPECT_EQ(bitmap.GetPixel(g.time_right - 1, g.text_y + 1), kest_rgb(191, 191, 191));
    EXPECT_EQ(bitmap.GetPixel(g.time_right - text_pixels("8:05 am") - 1, g.text_y + 1), kest_rgb(0, 0, 0));
    // Icons 1, 3 and 5 at x = 2 + 18 i, y = 2; icon 2 not drawn.
    for (int i = 0; i < 5; ++i) {
        kest_rgb expected = flags[i] ? icon_fixture::drawn(fixture.icons[i].GetPixel(0, 0)) : kest_rgb(0, 0, 0);
        EXPECT_EQ(bitmap.GetPixel(2 + 18 * i + 8, 2 + 8), expected) << i;
        EXPECT_EQ(bitmap.GetPixel(2 + 18 * i, 1), kest_rgb(0, 0, 0)) << i;
    }
    EXPECT_EQ(bitmap.GetPixel(g.lock_x + 10, 10), icon_fixture::drawn(kest_rgb(200, 200, 200)));

    // Without a ping, unlocked and after a reset: nothing but black.
    model.reset();
    model.render(bitmap, block_font(), fixture.images, false);
    EXPECT_EQ(count_near(bitmap, 0, 799, kest_rgb(0, 0, 0)), 800 * bar_height);
}

TEST(status_bar, tooltips_and_the_unlocking_click) {
    kest_status_bar_model model;
    model.layout(800, bar_height, block_font());
    const int32_t flags[5] = {0, 1, 0, 0, 1};
    model.set_icons(flags);
    const kest_status_bar_layout& g = model.geometry();
    struct tip_case {
        int32_t x;
        bool locked;
        const char* tip;
    } cases[] = {
        {2, true, nullptr},  // icon 1 not set
        {20, false, "You are asleep."},
        {37, false, "You are asleep."},
        {2 + 18 * 4 + 5, false, "Spell 'sickening touch'"},
        {g.ping_x + 3, false, "This is the round trip server ping time.\nValues above 500 ms indicate network lag."},
        {g.time_x + 3, false, "This is the in-game time of day."},
        {g.lock_x + 5, true, "Scrolling is locked (click to unlock)."},
        {g.lock_x + 5, false, nullptr},
        {300, true, nullptr},
    };
    for (const tip_case& c : cases) {
        const char* tip = model.tooltip_at(c.x, 5, c.locked);
        EXPECT_STREQ(tip ? tip : "", c.tip ? c.tip : "") << c.x;
    }
    EXPECT_TRUE(model.click_unlocks(g.lock_x + 5, 5, true));
    EXPECT_FALSE(model.click_unlocks(g.lock_x + 5, 5, false));
    EXPECT_FALSE(model.click_unlocks(g.time_x, 5, true));
}

TEST(status_bar, time_text_is_bounded) {
    kest_status_bar_model model;
    model.set_time_text(std::string(20000, '1'));
    EXPECT_EQ(model.time_text().size(), kest_status_bar_model::max_time_text);
}

TEST(status_edges, bevel_and_flash_colours) {
    const kest_rgb white(255, 255, 255), grey(128, 128, 128), black(0, 0, 0), fill(10, 20, 30);
    struct edge_case {
        uint32_t flags;
        int32_t phase;
        kest_rgb top, left_outer, left_inner;
    } cases[] = {
        {0, KEST_FLASH_WHITE, fill, fill, fill},  // no edges: no flash either
        {KEST_EDGE_LEFT | KEST_EDGE_BOTTOM, KEST_FLASH_NONE, fill, white, grey},
        {15, KEST_FLASH_NONE, white, white, grey},
        {KEST_EDGE_LEFT, KEST_FLASH_WHITE, white, white, white},  // flashing adds the top edge
        {KEST_EDGE_LEFT, KEST_FLASH_BLACK, black, black, black},
    };
    for (const edge_case& c : cases) {
        kest_bitmap bitmap(40, 20);
        bitmap.Clear(fill);
        kest_draw_status_edges(bitmap, c.flags, c.phase);
        EXPECT_EQ(bitmap.GetPixel(20, 0), c.top) << c.flags << "/" << c.phase;
        EXPECT_EQ(bitmap.GetPixel(0, 10), c.left_outer) << c.flags << "/" << c.phase;
        EXPECT_EQ(bitmap.GetPixel(1, 10), c.left_inner) << c.flags << "/" << c.phase;
        EXPECT_EQ(bitmap.GetPixel(20, 10), fill);
    }
}

// --- the sky ---

namespace {

constexpr int32_t sky_width = 200, sky_height = 19;

// Share of pixels with exactly this colour.
double share_of(const kest_bitmap& bitmap, const kest_rgb& colour) {
    int32_t n = 0;
    for (int32_t y = 0; y < bitmap.height(); ++y)
        for (int32_t x = 0; x < bitmap.width(); ++x)
            if (bitmap.GetPixel(x, y) == colour) ++n;
    return static_cast<double>(n) / (bitmap.width() * bitmap.height());
}

// Rows in which the pixel of a column has a red channel within 2 of the value.
int32_t rows_with_red(const kest_bitmap& bitmap, int32_t x, int32_t red) {
    int32_t n = 0;
    for (int32_t y = 0; y < bitmap.height(); ++y) n += abs(bitmap.GetPixel(x, y).red - red) <= 2;
    return n;
}

}  // namespace

TEST(sky_bar, sky_colour_by_minute_and_weather) {
    struct sky_case {
        int32_t minutes;
        bool outdoors, overcast;
        kest_rgb sky;
    } cases[] = {
        {720, true, false, {85, 170, 255}},   // noon, clear: full daylight
        {720, true, true, {69, 138, 208}},    // overcast: at most 208
        {720, false, false, {69, 138, 208}},  // seen from indoors
        {0, true, false, {0, 0, 0}},          // midnight
        {359, true, false, {0, 0, 0}},
        {397, true, false, {41, 83, 125}},    // dawn: (397 - 360) x 255 / 75 = 125
        {1160, true, false, {45, 90, 136}},   // dusk: (1200 - 1160) x 255 / 75 = 136
        {1200, true, false, {0, 0, 0}},
        {5000, true, false, {0, 0, 0}},       // clamped to 1439
        {-30, true, false, {0, 0, 0}},        // clamped to 0
    };
    for (const sky_case& c : cases) {
        SCOPED_TRACE(c.minutes);
        Random random;
        kest_sky_picture sky(&random);
        sky.set_sky(c.outdoors, true, c.overcast, 0, c.minutes);
        EXPECT_EQ(sky.minutes(), std::clamp(c.minutes, 0, 1439));
        kest_bitmap bitmap(sky_width, sky_height);
        sky.render(bitmap);
        EXPECT_GT(share_of(bitmap, c.sky), 0.7);
        EXPECT_EQ(bitmap.GetPixel(0, 5), kest_rgb(255, 255, 255));
        EXPECT_EQ(bitmap.GetPixel(sky_width - 1, 5), kest_rgb(255, 255, 255));
    }
}

TEST(sky_bar, stars_at_midnight_and_none_at_noon) {
    Random random;
    kest_sky_picture sky(&random);
    kest_bitmap bitmap(sky_width, sky_height);
    sky.set_sky(true, true, false, 0, 0);
    sky.render(bitmap);
    // At midnight the band starts at its left end: a star at (2a f, 2h g) shows in its own colour
    // when it falls inside the bar and away from the moon.
    int32_t seen = 0, checked = 0;
    const int32_t moon_x = sky_width * 612 / 1440;
    auto place = [&](int32_t i) {
        return std::pair(static_cast<int32_t>(2 * sky_width * sky.star(i).x_fraction),
                         static_cast<int32_t>(2 * sky_height * sky.star(i).y_fraction));
    };
    for (int32_t i = 0; i < kest_sky_picture::star_count; ++i) {
        const kest_sky_star& s = sky.star(i);
        auto [x, y] = place(i);
        if (x < 1 || x >= sky_width - 1 || y >= sky_height || abs(x - moon_x) <= sky_height / 5 + 2) continue;
        bool shared = false;  // a later star on the same pixel covers this one
        for (int32_t j = i + 1; j < kest_sky_picture::star_count; ++j) shared = shared || place(j) == place(i);
        if (shared) continue;
        ++checked;
        if (bitmap.GetPixel(x, y) == kest_rgb(s.red, s.green, s.blue)) ++seen;
    }
    EXPECT_GT(checked, 10);
    EXPECT_EQ(seen, checked);

    // At noon the star brightness is 0: every star takes the sky colour.
    sky.set_sky(true, true, false, 0, 720);
    sky.render(bitmap);
    int32_t not_sky = 0;
    for (int32_t y = 0; y < sky_height; ++y)
        for (int32_t x = 1; x < sky_width - 1; ++x) {
            kest_rgb p = bitmap.GetPixel(x, y);
            bool sun = p == kest_rgb(255, 255, 255) || p == kest_rgb(255, 255, 0);
            if (!sun && p != kest_rgb(85, 170, 255)) ++not_sky;
        }
    EXPECT_EQ(not_sky, 0);
}

TEST(sky_bar, star_colours_are_bluish_white_or_reddish) {
    Random random;
    kest_sky_picture sky(&random);
    int32_t reddish = 0;
    for (int32_t i = 0; i < kest_sky_picture::star_count; ++i) {
        const kest_sky_star& s = sky.star(i);
        EXPECT_GE(s.x_fraction, 0.0);
        EXPECT_LT(s.x_fraction, 1.0);
        bool red = s.red > s.blue;
        reddish += red;
        int32_t strongest = red ? s.red : s.blue, weakest = red ? s.blue : s.red;
        EXPECT_GE(strongest, 192) << i;
        EXPECT_LE(strongest, 255) << i;
        EXPECT_LE(s.green, strongest) << i;
        EXPECT_LE(weakest, s.green) << i;
    }
    EXPECT_GT(reddish, 20);
    EXPECT_LT(reddish, 90);
}

TEST(sky_bar, dawn_and_dusk_glows) {
    Random random;
    kest_sky_picture sky(&random);
    kest_bitmap bitmap(sky_width, sky_height);
    // 6:45: the dawn glow at its peak (255, 127, 85) fades into the sky over the left eighth.
    sky.set_sky(true, true, false, 0, 405);
    sky.render(bitmap);
    kest_rgb sky_colour = kest_sky_picture::sky_colour(kest_sky_picture::daylight(405, 255));
    EXPECT_EQ(sky_colour, kest_rgb(51, 102, 153));
    const int32_t n = sky_width / 8 + 2;  // gradient steps
    // Column i of the gradient shows A + (B - A)(i + 1) / n; a star may cover a pixel or two.
    EXPECT_GE(rows_with_red(bitmap, 1, 255 + (51 - 255) * 2 / n), sky_height - 3);
    EXPECT_GE(rows_with_red(bitmap, sky_width / 2, 51), sky_height - 3);
    // 19:00: daylight 204 and the dusk glow at its peak (m = 510 x 90 / 180 = 255) on the right;
    // the stars are as bright as the sky and do not show.
    sky.set_sky(true, true, false, 0, 1140);
    sky.render(bitmap);
    int32_t e = kest_sky_picture::daylight(1140, 255);
    EXPECT_EQ(e, 204);
    const int32_t left = sky_width - sky_width / 8, steps = sky_width - 1 - left + 2;
    // The setting sun covers seven middle rows of the right edge, and a star shows as a dot of
    // sky colour over the glow.
    EXPECT_GE(rows_with_red(bitmap, sky_width - 2, 68 + (255 - 68) * (sky_width - 2 - left + 1) / steps), 9);
    EXPECT_EQ(rows_with_red(bitmap, sky_width / 2, 68), sky_height);
}

TEST(sky_bar, hidden_sky_and_tooltips) {
    struct tip_case {
        bool outdoors, visible, overcast;
        const char* tip;
    } cases[] = {
        {true, false, false, "You can't see the sky from here."},
        {true, true, true, "It is cloudy and overcast."},
        {false, true, true, "You can see the overcast sky from here."},
        {true, true, false, "The sky is clear."},
        {false, true, false, "You can see the clear sky from here."},
    };
    Random random;
    kest_sky_picture sky(&random);
    EXPECT_STREQ(sky.tooltip(), "The current view of the sky is displayed here.");
    kest_bitmap bitmap(sky_width, sky_height);
    sky.render(bitmap);
    EXPECT_EQ(share_of(bitmap, kest_rgb(0, 0, 0)), 1.0 - 2.0 / sky_width);
    for (const tip_case& c : cases) {
        sky.set_sky(c.outdoors, c.visible, c.overcast, 99, 720);
        EXPECT_STREQ(sky.tooltip(), c.tip);
    }
    sky.set_sky(true, false, false, 0, 720);
    sky.render(bitmap);
    EXPECT_EQ(bitmap.GetPixel(0, 3), kest_rgb(160, 160, 160));
    EXPECT_EQ(bitmap.GetPixel(sky_width - 1, 3), kest_rgb(160, 160, 160));
    EXPECT_EQ(share_of(bitmap, kest_rgb(0, 0, 0)), 1.0 - 2.0 / sky_width);
}
