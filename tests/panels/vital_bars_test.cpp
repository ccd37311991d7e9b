/*
 * Drives the vital bars panel without a window: each test sets flags and values, calls layout, and
 * then checks geometry, labels, tooltips or return values, or renders into a bitmap and reads
 * pixels back. Layout comes first because positions, bar width and compact level are computed
 * there from the panel size and the font. The block font draws characters as solid cells, which
 * lets text be checked by sampling single pixels. The setters return whether a repaint is needed,
 * and several tests rely on that to detect a change.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "block_font.h"
#include "panels/vital_bars.h"

namespace {

// The edge colour belongs to the top and bottom rows of a filled bar, the fill colour to the rows
// between them. Tests tell parts of a bar apart by exact colour, so these values have to match
// what the panel draws.
const kest_rgb white(255, 255, 255);
const kest_rgb black(0, 0, 0);
const kest_rgb hp_fill(128, 0, 0), hp_edge(255, 32, 32);
const kest_rgb mana_fill(0, 64, 160), mana_edge(64, 96, 255);
const kest_rgb move_fill(160, 160, 0), move_edge(255, 255, 64);
const kest_rgb enemy_fill(128, 64, 32), enemy_edge(255, 128, 64);

// Width of the panel in the main window's usual size, height of one row.
constexpr int32_t panel_width = 900;
// Two-row tests use a height of 42, twice this value, so that each row keeps the same height.
constexpr int32_t row_height = 21;

// Keeps a panel and the bitmap it is drawn on together. Set values on bars first, then call paint,
// then read pixels at the positions paint returned.
struct painted {
    kest_vital_bars bars;
    kest_bitmap bitmap{panel_width, row_height};

    // The constructor initialises bitmap itself, so the member's default size is not used; height
    // is what makes room for a second row.
    painted(bool vitals, bool exp, bool enemy, int32_t height = row_height) : bitmap(panel_width, height) {
        bars.set_display_flags(vitals, exp, enemy);
    }
    // Lays out for the bitmap's own size right before rendering, so the returned geometry
    // describes the pixels just drawn. The result is a reference, so the painted object must
    // outlive it. Values set afterwards show up in the bitmap only after another call.
    const kest_vital_bars_layout& paint() {
        bars.layout(bitmap.width(), bitmap.height(), block_font());
        bars.render(bitmap, block_font());
        return bars.geometry();
    }
};

// How many columns of a bar's fill (the middle row inside the bar) have the fill colour.
int32_t fill_columns(const kest_bitmap& bitmap, int32_t bar_x, int32_t y, int32_t w, int32_t h, const kest_rgb& fill) {
    int32_t count = 0;
    // With y = 5 and h = 10 the middle line is at row 10, and row 11 is sampled.
    int32_t row = y + h / 2 + 1;  // below the white middle line, inside the fill
    // In a very low bar the row below the middle line is already the bottom edge row, which has
    // the edge colour. With h = 4, y + 3 is the last row, so y + 1 is used instead.
    if (row >= y + h - 1) row = y + h / 2 - 1;
    // The range stops before bar_x + w, where the white end line stands.
    for (int32_t x = bar_x; x < bar_x + w; ++x)
        if (bitmap.GetPixel(x, row) == fill) ++count;
    return count;
}

}  // namespace

// The same value and maximum go to all three bars, so each case checks that health, mana and
// movement share one rule: the fill is value / maximum of the width, held between 0 and the full
// width.
TEST(vital_bars, bar_fill_share_and_colours) {
    // The share is a fraction of 64-bit integers, which keeps the expected width in integer
    // arithmetic.
    struct vital_case {
        int32_t value, maximum;
        int64_t numerator, denominator;  // expected share of the width
    } cases[] = {
        {50, 100, 1, 2},
        {0, 100, 0, 1},
        {-1, 1, 0, 1},                  // before the first message
        {50, 0, 1, 1},                  // a maximum of 0 counts as 1; the fill is clamped
        {70, -5, 1, 1},
        {900, 300, 1, 1},               // more than the maximum
        {INT_MAX, INT_MAX, 1, 1},       // no overflow in value x width
        {INT_MAX / 2, INT_MAX, 1, 2},
        {-INT_MAX, 10, 0, 1},
    };
    for (const vital_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " of " << c.maximum);
        painted p(true, false, false);
        p.bars.set_vitals(c.value, c.maximum, c.value, c.maximum, c.value, c.maximum);
        const kest_vital_bars_layout& g = p.paint();
        int32_t w = g.bar_width;
        // The division rounds down, so a width of 201 at one half expects 100 columns. The
        // comparisons below allow one column of difference, as the panel may round the other way.
        int32_t expected = static_cast<int32_t>(w * c.numerator / c.denominator);
        EXPECT_NEAR(fill_columns(p.bitmap, g.hp_x, g.vitals_y, w, g.bar_height, hp_fill), expected, 1);
        EXPECT_NEAR(fill_columns(p.bitmap, g.mana_x, g.vitals_y, w, g.bar_height, mana_fill), expected, 1);
        EXPECT_NEAR(fill_columns(p.bitmap, g.move_x, g.vitals_y, w, g.bar_height, move_fill), expected, 1);
        // White end lines around every bar.
        EXPECT_EQ(p.bitmap.GetPixel(g.hp_x - 1, g.vitals_y), white);
        EXPECT_EQ(p.bitmap.GetPixel(g.hp_x + w, g.vitals_y), white);
    }
}

// The three bars are half full, full and empty, so one painting covers all three shapes.
TEST(vital_bars, fill_has_edge_rows_a_black_tip_and_the_white_middle_line_beyond_it) {
    painted p(true, false, false);
    p.bars.set_vitals(50, 100, 100, 100, 0, 100);
    const kest_vital_bars_layout& g = p.paint();
    const int32_t w = g.bar_width, h = g.bar_height, top = g.vitals_y, bottom = g.vitals_y + h - 1;
    // The fill starts at hp_x and spans w / 2 columns, so its last column is hp_x + w / 2 - 1.
    // With w = 200 that is hp_x + 99.
    int32_t tip = g.hp_x - 1 + w / 2;
    EXPECT_EQ(p.bitmap.GetPixel(g.hp_x + 2, top), hp_edge);
    EXPECT_EQ(p.bitmap.GetPixel(g.hp_x + 2, bottom), hp_edge);
    EXPECT_EQ(p.bitmap.GetPixel(tip, top), black);
    EXPECT_EQ(p.bitmap.GetPixel(tip, bottom), black);
    EXPECT_EQ(p.bitmap.GetPixel(tip + 3, top + h / 2), white);  // the middle line where the bar is empty
    // A full bar has no black tip; an empty one only the white middle line.
    EXPECT_EQ(p.bitmap.GetPixel(g.mana_x + w - 1, top), mana_edge);
    EXPECT_EQ(p.bitmap.GetPixel(g.move_x + 2, top), black);
    EXPECT_EQ(p.bitmap.GetPixel(g.move_x + 2, top + h / 2), white);
}

// A mark stands at each multiple of 100 below the maximum. How it looks depends on whether the
// value has reached it, so health lies above both marks and mana between them.
TEST(vital_bars, marks_every_hundred_points) {
    painted p(true, false, false);
    p.bars.set_vitals(250, 300, 150, 300, 100, 100);
    const kest_vital_bars_layout& g = p.paint();
    const int32_t w = g.bar_width, h = g.bar_height, y = g.vitals_y;
    // With a maximum of 300 and w = 200 the marks are at columns 66 and 133. The upper sample is
    // in the row directly above the bar, the lower one in the second row below it.
    for (int32_t m : {100, 200}) {
        // Health 250: both marks are reached, shown as red above and dark red below the bar.
        int32_t x = g.hp_x + m * w / 300;
        EXPECT_EQ(p.bitmap.GetPixel(x, y - 1), hp_edge) << m;
        EXPECT_EQ(p.bitmap.GetPixel(x, y + h + 1), hp_fill) << m;
    }
    // Mana 150: the mark at 100 is reached, the one at 200 is a white three-pixel line in the empty part.
    int32_t x100 = g.mana_x + 100 * w / 300, x200 = g.mana_x + 200 * w / 300;
    EXPECT_EQ(p.bitmap.GetPixel(x100, y - 1), mana_edge);
    EXPECT_EQ(p.bitmap.GetPixel(x200, y - 1), black);
    // An unreached mark covers the middle line's row and one row on either side. The checks above
    // and below these rows make sure it goes no further.
    for (int32_t row = y + h / 2 - 1; row <= y + h / 2 + 1; ++row) EXPECT_EQ(p.bitmap.GetPixel(x200, row), white);
    EXPECT_EQ(p.bitmap.GetPixel(x200, y + h / 2 + 2), black);
    // A maximum of exactly 100 has no mark.
    for (int32_t x = g.move_x; x < g.move_x + w; ++x) EXPECT_EQ(p.bitmap.GetPixel(x, y - 1), black);
}

// A maximum of 2000000000 would need almost twenty million marks in a panel 900 pixels wide. The
// bars must then leave out the marks but still show the right fill, here full, half and empty.
TEST(vital_bars, a_maximum_with_more_marks_than_pixels_draws_none) {
    painted p(true, false, false);
    p.bars.set_vitals(2000000000, 2000000000, 1000000000, 2000000000, 0, 2000000000);
    const kest_vital_bars_layout& g = p.paint();
    // Marks on the filled part of a bar stick out above and below it, so these two rows must stay
    // black over the whole width.
    for (int32_t bar_x : {g.hp_x, g.mana_x, g.move_x}) {
        for (int32_t x = bar_x; x < bar_x + g.bar_width; ++x) {
            EXPECT_EQ(p.bitmap.GetPixel(x, g.vitals_y - 1), black) << x;
            EXPECT_EQ(p.bitmap.GetPixel(x, g.vitals_y + g.bar_height + 1), black) << x;
        }
    }
    EXPECT_NEAR(fill_columns(p.bitmap, g.mana_x, g.vitals_y, g.bar_width, g.bar_height, mana_fill), g.bar_width / 2, 1);
}

// The widths are picked to land on levels 0, 1 and 2. Level 1 shortens the mana and experience
// prefixes, and level 2 also drops the maximum from the vitals. The label shows the maximum as it
// was set: 0 stays 0 here, although the fill counts it as 1.
TEST(vital_bars, labels_by_compact_level) {
    struct label_case {
        int32_t width;
        int32_t level;
        const char* hp;
        const char* mana;
        const char* exp;
    } cases[] = {
        {2000, 0, " hp:  50/0", " mana:1234/5678", " exp: 99%"},
        {560, 1, " hp:  50/0", " mn:1234/5678", " xp: 99%"},
        {440, 2, " hp:  50", " mn:1234", " xp: 99%"},
    };
    for (const label_case& c : cases) {
        SCOPED_TRACE(c.width);
        kest_vital_bars bars;
        bars.set_display_flags(true, true, false);
        bars.set_vitals(50, 0, 1234, 5678, 7, 9);
        bars.set_exp_values({999});
        bars.layout(c.width, row_height, block_font());
        // The texts below belong to one level each, so a wrong level ends the test here instead of
        // producing misleading label failures.
        ASSERT_EQ(bars.compact_level(), c.level);
        EXPECT_EQ(bars.vital_label(0), c.hp);
        EXPECT_EQ(bars.vital_label(1), c.mana);
        EXPECT_EQ(bars.exp_label(), c.exp);
    }
}

// Experience is given in thousandths of the level and shown as a percentage rounded down: 999
// gives 99%, and 1000 or more gives FULL. The value 4294967295 would be -1 as a signed 32-bit
// number, so it has to be limited before any such conversion.
TEST(vital_bars, experience_percent_and_full) {
    struct exp_case {
        std::vector<uint32_t> values;
        const char* label;
    } cases[] = {
        {{999}, " exp: 99%"},
        {{1000}, " exp: FULL"},
        {{4294967295u}, " exp: FULL"},  // not a negative percent
        {{}, " exp: 0%"},
        {{5, 700, 300}, " exp: 70%"},   // the largest counts
    };
    for (const exp_case& c : cases) {
        kest_vital_bars bars;
        bars.set_display_flags(true, true, false);
        bars.set_exp_values(c.values);
        // The wide panel keeps level 0, where the prefix is "exp" and not "xp".
        bars.layout(2000, row_height, block_font());
        EXPECT_EQ(bars.exp_label(), c.label);
    }
}

TEST(vital_bars, labels_are_drawn_after_each_bar_and_none_at_level_3) {
    painted p(true, true, false);
    p.bars.set_vitals(10, 20, 10, 20, 10, 20);
    const kest_vital_bars_layout& g = p.paint();
    ASSERT_EQ(p.bars.compact_level(), 0);
    // Half a character height down, so the sample hits the solid body of a cell.
    int32_t text_y = g.label_y + block_font_height / 2;
    // " hp:..." starts with a blank cell, then the 'h' as a block of (almost) white.
    int32_t label_x = g.hp_x + g.bar_width + 1;
    EXPECT_EQ(p.bitmap.GetPixel(label_x + 2, text_y), black);
    // Text is drawn in 254 grey while the end lines and the middle line are pure 255 white, so
    // this colour identifies text alone.
    EXPECT_EQ(p.bitmap.GetPixel(label_x + block_font_width + 2, text_y), kest_rgb(254, 254, 254));

    kest_vital_bars narrow;
    narrow.set_display_flags(true, true, false);
    // 100 pixels leave no room for labels. Three bars of the minimum 15 pixels with their 10-pixel
    // gaps take 10 + 3 * 15 + 2 * 10 = 75, which still fits.
    narrow.layout(100, row_height, block_font());
    EXPECT_EQ(narrow.compact_level(), 3);
    EXPECT_GE(narrow.geometry().bar_width, 15);
    kest_bitmap bitmap(100, row_height);
    narrow.render(bitmap, block_font());
    int32_t text_pixels_seen = 0;
    // Scans the whole width in a row that vertically centred text would cross. White bar lines are
    // not counted, because they are 255 and not 254.
    for (int32_t x = 0; x < 100; ++x)
        if (bitmap.GetPixel(x, (row_height - block_font_height) / 2 + 1) == kest_rgb(254, 254, 254)) ++text_pixels_seen;
    EXPECT_EQ(text_pixels_seen, 0);
}

// Shrinks the panel in steps of 10 pixels. The level may only rise on the way, and each of the
// four levels has to turn up, with and without the experience bar.
TEST(vital_bars, narrowing_steps_through_the_compact_levels) {
    for (bool with_exp : {false, true}) {
        int32_t previous = 0;
        std::vector<int32_t> seen;
        for (int32_t width = 2400; width >= 40; width -= 10) {
            // A new panel for every width makes the level depend on this width alone and not on an
            // earlier layout.
            kest_vital_bars bars;
            bars.set_display_flags(true, with_exp, false);
            bars.layout(width, row_height, block_font());
            int32_t level = bars.compact_level();
            EXPECT_GE(level, previous) << width;
            if (seen.empty() || seen.back() != level) seen.push_back(level);
            previous = level;
            const kest_vital_bars_layout& g = bars.geometry();
            EXPECT_EQ(g.hp_x, 10);
            if (level == 3) {
                EXPECT_GE(g.bar_width, 15);
                // Without labels the bars are 10 pixels apart after a left margin of 10. At the
                // minimum width of 15 mana starts at 35 and movement at 60.
                EXPECT_EQ(g.mana_x, g.bar_width + 20);
                EXPECT_EQ(g.move_x, 2 * g.bar_width + 30);
            } else {
                // With labels, the distance to the next bar is the width of a sample label with
                // four-digit numbers and trailing blanks, a different sample for each level.
                EXPECT_EQ(g.mana_x, 10 + g.bar_width + text_pixels(level == 0 ? " hp:0000/0000   "
                                                                   : level == 1 ? " hp:0000/0000 "
                                                                                : " hp:0000  "));
            }
        }
        EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3})) << with_exp;
    }
}

// A panel of 42 pixels has two rows of 21. The enemy and experience bars are in the upper row, the
// three vitals in the lower one, and the experience bar starts at the same column as movement.
TEST(vital_bars, enemy_row_above_the_vitals) {
    painted p(true, true, true, 42);
    p.bars.set_vitals(100, 100, 100, 100, 100, 100);
    EXPECT_TRUE(p.bars.set_enemy("a training dummy", 50));
    p.bars.set_exp_values({500});
    const kest_vital_bars_layout& g = p.paint();
    // In integers: upper_y is 5, vitals_y is 26 and bar_height is 10.
    EXPECT_EQ(g.upper_y, 42 / 8);
    EXPECT_EQ(g.vitals_y, 21 + 42 / 8);
    EXPECT_EQ(g.bar_height, 42 / 4);
    EXPECT_EQ(g.enemy_text_y, (21 - block_font_height) / 2);
    EXPECT_EQ(g.label_y, 21 + g.enemy_text_y);
    EXPECT_EQ(g.exp_x, g.move_x);

    const int32_t w = g.bar_width;
    EXPECT_NEAR(fill_columns(p.bitmap, g.hp_x, g.upper_y, w, g.bar_height, enemy_fill), w / 2, 1);
    EXPECT_EQ(p.bitmap.GetPixel(g.hp_x + 1, g.upper_y), enemy_edge);
    // The name: a blank, then 16 characters of which 14 carry ink.
    int32_t name_x = g.hp_x + w + 1 + block_font_width, text_row = g.enemy_text_y + 2, inked = 0;
    for (int32_t x = name_x; x < name_x + 16 * block_font_width; ++x)
        if (p.bitmap.GetPixel(x, text_row) == kest_rgb(254, 254, 254)) ++inked;
    // Every inked character fills the full width of its cell, so the count is a whole number of
    // cells.
    EXPECT_EQ(inked, 14 * block_font_width);

    // A repeated message changes nothing; a new percent repaints.
    EXPECT_FALSE(p.bars.set_enemy("a training dummy", 50));
    EXPECT_TRUE(p.bars.set_enemy("a training dummy", 40));
    p.bars.clear_enemy();
    EXPECT_EQ(p.bars.enemy_name(), "(no enemy)");
    p.paint();
    // No tolerance here: without an enemy not a single column may be filled.
    EXPECT_EQ(fill_columns(p.bitmap, g.hp_x, g.upper_y, w, g.bar_height, enemy_fill), 0);
}

// An overlong name is cut to exactly max_enemy_name characters. The long string is a temporary
// that is gone after its statement, so the name read on the next line must be the panel's own
// copy.
TEST(vital_bars, enemy_name_is_bounded_and_null_shows_null) {
    kest_vital_bars bars;
    bars.set_enemy(std::string(100000, 'x').c_str(), 10);
    EXPECT_EQ(bars.enemy_name().size(), kest_vital_bars::max_enemy_name);
    bars.set_enemy(nullptr, 10);
    EXPECT_EQ(bars.enemy_name(), "(null)");
}

// The input is cut to eight values first and sorted from largest to smallest afterwards, so 6, 7
// and 8 are dropped although they are larger than 5. Change detection works on the sorted values:
// the same numbers in another order are no change.
TEST(vital_bars, experience_values_sorted_and_drawn_lighter_on_top) {
    painted p(false, true, false);
    EXPECT_TRUE(p.bars.set_exp_values({300, 0, 600, 1, 2, 3, 4, 5, 6, 7, 8}));
    const int32_t expected[8] = {600, 300, 5, 4, 3, 2, 1, 0};  // only the first eight count
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(p.bars.exp_values()[i], expected[i]);
    const kest_vital_bars_layout& g = p.paint();
    EXPECT_EQ(g.exp_x, 10);
    EXPECT_EQ(g.bar_width, panel_width * 2 / 3);
    const int32_t w = g.bar_width, y = g.upper_y, mid = y + g.bar_height / 2 + 1;
    auto grey = [](int32_t v) { return kest_rgb(v, v, v); };
    // The bar is 600 columns wide, so the value 600 reaches column 360 and 300 reaches column 180.
    // The samples are at column 120 (both overlap), 300 (only the larger value) and 480 (beyond
    // both).
    EXPECT_EQ(p.bitmap.GetPixel(g.exp_x + w * 2 / 10, mid), grey(112));  // the 300 on top of the 600
    EXPECT_EQ(p.bitmap.GetPixel(g.exp_x + w * 5 / 10, mid), grey(92));
    EXPECT_EQ(p.bitmap.GetPixel(g.exp_x + w * 5 / 10, y), grey(188));   // its top row lighter
    EXPECT_EQ(p.bitmap.GetPixel(g.exp_x + w * 8 / 10, mid + 1), black);
    EXPECT_EQ(p.bitmap.GetPixel(g.exp_x - 1, y), white);
    EXPECT_EQ(p.bitmap.GetPixel(g.exp_x + w, y), white);
    // Same values again: no repaint; with the bar hidden, no repaint either.
    EXPECT_FALSE(p.bars.set_exp_values({5, 4, 3, 2, 1, 0, 300, 600}));
    // The next call passes a new value, so its false result can come only from the hidden bar.
    p.bars.set_display_flags(true, false, false);
    EXPECT_FALSE(p.bars.set_exp_values({1}));
}

// Nothing is rendered here, as tooltip_at needs only the geometry from layout. The column of the
// right end line, at x + w, still belongs to the bar. The label area and the space above the mana
// bar have no tooltip.
TEST(vital_bars, tooltips_over_each_bar) {
    kest_vital_bars bars;
    bars.set_display_flags(true, true, true);
    bars.layout(panel_width, 42, block_font());
    const kest_vital_bars_layout& g = bars.geometry();
    const int32_t w = g.bar_width;
    struct point_case {
        int32_t x, y;
        const char* tip;
    } cases[] = {
        {g.hp_x + 1, g.vitals_y + 1, "Your current health."},
        {g.mana_x + w / 2, g.vitals_y + 1, "Your current mana."},
        {g.move_x + w, g.vitals_y + g.bar_height - 1, "Your current movement."},
        {g.hp_x + 3, g.upper_y + 1, "Your current enemy's health."},
        {g.exp_x + 3, g.upper_y + 1, "Your accumulated experience towards your next level."},
        {g.hp_x + w + 5, g.vitals_y + 1, nullptr},
        {g.mana_x + 3, g.upper_y + 1, nullptr},
        {2, 2, nullptr},
    };
    for (const point_case& c : cases) {
        const char* tip = bars.tooltip_at(c.x, c.y);
        EXPECT_STREQ(tip ? tip : "", c.tip ? c.tip : "") << c.x << "," << c.y;
    }
    // The flags change without another layout, and the tooltip of the hidden mana bar must still
    // disappear.
    bars.set_display_flags(false, false, true);
    EXPECT_EQ(bars.tooltip_at(g.mana_x + 3, g.vitals_y + 1), nullptr);
}

// The vitals are checked indirectly: set_vitals returns false for values equal to the current
// ones, so false for -1 of 1 shows that reset restored exactly these.
TEST(vital_bars, reset_returns_to_the_start_values) {
    kest_vital_bars bars;
    bars.set_vitals(5, 6, 7, 8, 9, 10);
    bars.set_enemy("rat", 30);
    bars.set_exp_values({500});
    bars.reset();
    EXPECT_EQ(bars.enemy_name(), "(no enemy)");
    EXPECT_EQ(bars.enemy_percent(), -1);
    EXPECT_EQ(bars.exp_values()[0], 0);
    EXPECT_FALSE(bars.set_vitals(-1, 1, -1, 1, -1, 1));
}
