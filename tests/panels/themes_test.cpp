/*
 * Checks the colour themes and the drawing built on them without opening a window. Themes are
 * looked up by index, selected as the current ones, and then handed to the background painter and
 * the button image builder, whose bitmaps are compared pixel by pixel. Text is drawn in a fixed
 * block font, so label positions and cut-offs are exact numbers. The mouse behaviour of a button
 * is run as a plain state machine fed with event letters. The current themes and the background
 * style are shared by the process, so the test that changes them puts the starting values back.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "block_font.h"
#include "panels/button_drawing.h"
#include "panels/image_button.h"
#include "panels/themes.h"
#include "support/log_capture.h"

namespace {

// Splits 0xRRGGBB into channels: 0xa06040 gives 160, 96, 64. The red part is shifted but not
// masked, so the value must not exceed 0xffffff.
constexpr kest_rgb hex(uint32_t v) {
    return kest_rgb(static_cast<int32_t>(v >> 16), static_cast<int32_t>((v >> 8) & 0xff), static_cast<int32_t>(v & 0xff));
}

// Gathers the distinct colours of a bitmap. Tuples are used because std::set needs an ordering,
// which they bring with them.
std::set<std::tuple<int, int, int>> colours_in(const kest_bitmap& bitmap) {
    std::set<std::tuple<int, int, int>> seen;
    for (int32_t y = 0; y < bitmap.height(); ++y)
        for (int32_t x = 0; x < bitmap.width(); ++x) {
            kest_rgb p = bitmap.GetPixel(x, y);
            seen.insert({p.red, p.green, p.blue});
        }
    return seen;
}

// Puts an expected colour into the tuple form that colours_in() returns, so that the two sets
// compare directly.
std::tuple<int, int, int> t(const kest_rgb& c) { return {c.red, c.green, c.blue}; }

}  // namespace

// Indexes have gaps and do not follow the order of the rows, so a theme has to be found by its
// index value and not by its position. Each row samples fields from both tables, with hex values
// for the button theme and channel triples for the background.
TEST(themes, tables_hold_every_theme_by_index) {
    struct theme_case {
        int32_t index;
        const char* name;
        uint32_t frame, lit_up_text, unlit_hover_frame, push_down_background, toggle_down_hover_frame;
        kest_rgb bright, middle, dark;
    } cases[] = {
        {2, "red", 0xc00000, 0xffffff, 0x808080, 0x300000, 0x606060, {80, 0, 0}, {56, 0, 0}, {32, 0, 0}},
        {40, "brown", 0xa06040, 0xffffff, 0x808080, 0x302010, 0x606060, {80, 32, 16}, {56, 24, 16}, {32, 16, 8}},
        {0, "yellow", 0xc0c000, 0xffffff, 0xffff00, 0x303030, 0xc0c000, {80, 80, 0}, {56, 56, 0}, {32, 32, 0}},
        {50, "ygreen", 0x90c000, 0xffffff, 0xc0ff00, 0x203000, 0x90c000, {48, 80, 0}, {32, 56, 0}, {16, 32, 0}},
        {60, "green", 0x00c000, 0xffffff, 0x408040, 0x003000, 0x306030, {0, 80, 0}, {0, 48, 0}, {0, 32, 0}},
        {70, "cyan", 0x3090c0, 0xffffff, 0x40c0ff, 0x002030, 0x0090c0, {0, 56, 80}, {0, 40, 64}, {0, 24, 48}},
        {1, "blue", 0x3030c0, 0xffff00, 0x4040ff, 0x000030, 0x0000c0, {0, 0, 96}, {0, 0, 64}, {0, 0, 32}},
        {80, "purple", 0xc060c0, 0xffffff, 0x804080, 0x300030, 0x603060, {80, 0, 80}, {56, 0, 56}, {32, 0, 32}},
        {90, "grey", 0xc0c0c0, 0xffffff, 0x808080, 0x202020, 0x606060, {64, 64, 64}, {32, 32, 32}, {16, 16, 16}},
    };
    for (const theme_case& c : cases) {
        SCOPED_TRACE(c.name);
        const kest_button_theme* button = find_button_theme(c.index);
        const kest_background_theme* background = find_background_theme(c.index);
        // Both lookups return null for an unknown index. ASSERT ends the test here, before the
        // pointers are used below.
        ASSERT_NE(button, nullptr);
        ASSERT_NE(background, nullptr);
        EXPECT_STREQ(button->name, c.name);
        EXPECT_EQ(button->index, c.index);
        EXPECT_EQ(button->frame, hex(c.frame));
        EXPECT_EQ(button->lit_up_text, hex(c.lit_up_text));
        EXPECT_EQ(button->unlit_hover_frame, hex(c.unlit_hover_frame));
        EXPECT_EQ(button->push_down_background, hex(c.push_down_background));
        EXPECT_EQ(button->toggle_down_hover_frame, hex(c.toggle_down_hover_frame));
        // These two text colours are the same in all nine themes, so they are not part of the
        // rows.
        EXPECT_EQ(button->disabled_text, hex(0x606060));
        EXPECT_EQ(button->push_down_text, hex(0xc0c0c0));
        EXPECT_STREQ(background->name, c.name);
        EXPECT_EQ(background->bright, c.bright);
        EXPECT_EQ(background->middle, c.middle);
        EXPECT_EQ(background->dark, c.dark);
    }
    // An index between two known ones and a negative one both give null, not the nearest theme.
    EXPECT_EQ(find_button_theme(3), nullptr);
    EXPECT_EQ(find_background_theme(-1), nullptr);
}

// The two setters treat an unknown index differently: the button theme stays as it was, while the
// background theme falls back to blue. Both log an error that names the index.
TEST(themes, selection_keeps_or_falls_back_and_logs_unknown_indexes) {
    log_capture log;
    debug_level = 2;
    // Grey is current at start.
    EXPECT_STREQ(current_button_theme().name, "grey");
    EXPECT_STREQ(current_background_theme().name, "grey");
    EXPECT_EQ(current_background_theme().style, KEST_BG_MAZE2);

    set_button_theme_color(70);
    EXPECT_STREQ(current_button_theme().name, "cyan");
    set_button_theme_color(3);
    EXPECT_STREQ(current_button_theme().name, "cyan");

    set_background_style(KEST_BG_BUBBLES);
    set_background_theme_color(40);
    EXPECT_STREQ(current_background_theme().name, "brown");
    EXPECT_EQ(current_background_theme().style, KEST_BG_BUBBLES);  // the style stays with the change
    // Brown is current at this point, so getting blue shows a real fallback and not a kept
    // selection. The style chosen earlier survives the fallback as well.
    set_background_theme_color(41);
    EXPECT_STREQ(current_background_theme().name, "blue");
    EXPECT_EQ(current_background_theme().style, KEST_BG_BUBBLES);

    std::string text = log.text();
    EXPECT_NE(text.find("Error in set_button_theme_color() - null theme for index 3."), std::string::npos);
    EXPECT_NE(text.find("Error in set_background_theme_color() - null theme for index 41."), std::string::npos);
    // Puts back the state this test expects at its own start, since the selection outlives the
    // test.
    set_button_theme_color(90);
    set_background_theme_color(90);
    set_background_style(KEST_BG_MAZE2);
}

// Paints each style in the blue theme and compares the set of colours used. The unknown style 77
// leaves plain black, just as KEST_BG_NONE does.
TEST(themes, background_patterns) {
    const kest_background_theme& blue = *find_background_theme(1);
    const auto black = t(kest_rgb(0, 0, 0));
    struct style_case {
        int32_t style;
        std::set<std::tuple<int, int, int>> colours;  // exactly the colours the pattern may use
    } cases[] = {
        {KEST_BG_NONE, {black}},
        {KEST_BG_SOLID, {t(blue.dark)}},
        {KEST_BG_MAZE1, {black, t(blue.middle)}},
        {KEST_BG_MAZE2, {black, t(blue.middle), t(blue.bright)}},
        {KEST_BG_MAZE3, {black, t(blue.middle), t(blue.bright)}},
        {KEST_BG_BUBBLES, {black, t(blue.dark), t(blue.middle), t(blue.bright)}},
        {77, {black}},
    };
    for (const style_case& c : cases) {
        SCOPED_TRACE(c.style);
        kest_bitmap first(300, 200), second(300, 200);
        // The second bitmap starts in a colour no pattern uses. A pixel the painter failed to
        // cover would keep it and show up in the byte comparison, so this also proves that the old
        // content does not matter.
        second.Clear(kest_rgb(1, 2, 3));
        draw_background(first, blue, c.style);
        draw_background(second, blue, c.style);
        // Comparing whole sets works both ways: a foreign colour fails, and so does a pattern
        // colour that never appears. The bitmap has to be large enough for each colour to turn up.
        EXPECT_EQ(colours_in(first), c.colours);
        // The same picture on every repaint.
        EXPECT_EQ(memcmp(first.data(), second.data(), 300 * 200 * 4), 0);
    }
    // A maze is not the same in every row.
    kest_bitmap maze(100, 100);
    draw_background(maze, blue, KEST_BG_MAZE1);
    int32_t differing = 0;
    // Counts the columns in which rows 0 and 5 differ. More than 10 of 100 must do so, which rules
    // out a pattern of mere vertical stripes.
    for (int32_t x = 0; x < 100; ++x) differing += maze.GetPixel(x, 0) != maze.GetPixel(x, 5);
    EXPECT_GT(differing, 10);
}

TEST(button_drawing, bevel_light_and_dark) {
    // The dark shade is half of each base channel. The light one is brighter in all three, with
    // red stopping at 255 and the zero blue channel raised to 48.
    const kest_rgb base(200, 100, 0), light(255, 198, 48), dark(100, 50, 0);
    for (int32_t mode : {KEST_BEVEL_RAISED, KEST_BEVEL_SUNKEN}) {
        kest_bitmap b(30, 20);
        fill_with_bevel(b, base, mode);
        // Sunken is raised with the two shades exchanged, so one list of points serves both modes.
        const kest_rgb& tl = mode == KEST_BEVEL_RAISED ? light : dark;
        const kest_rgb& br = mode == KEST_BEVEL_RAISED ? dark : light;
        // The bevel is two pixels thick, so on a 30 x 20 bitmap it takes columns 0, 1, 28 and 29
        // and rows 0, 1, 18 and 19. Where sides meet, the inner corners (28, 1) and (1, 18) take
        // the left and top shade, while (0, 0) keeps the base colour.
        struct point {
            int32_t x, y;
            kest_rgb colour;
        } points[] = {
            {0, 10, tl}, {1, 10, tl}, {15, 0, tl}, {15, 1, tl}, {0, 19, tl},   // left and top
            {29, 10, br}, {28, 10, br}, {15, 19, br}, {15, 18, br}, {29, 19, br},  // right and bottom
            {28, 1, tl}, {1, 18, tl},                                          // the inner corners
            {0, 0, base}, {2, 2, base}, {15, 10, base},
        };
        for (const point& p : points) EXPECT_EQ(b.GetPixel(p.x, p.y), p.colour) << mode << " " << p.x << "," << p.y;
    }
    kest_bitmap flat(10, 10);
    fill_with_bevel(flat, base, KEST_BEVEL_NONE);
    EXPECT_EQ(flat.GetPixel(0, 5), base);
}

// A character of the block font advances six pixels, so 18 pixels hold three characters, and 29
// hold four because a fifth would need 30. A width of 3 still yields one character, but an empty
// label yields none.
TEST(button_drawing, label_fitting) {
    struct fit_case {
        const char* text;
        int32_t max_width;
        int32_t length;
    } cases[] = {
        {"North", 18, 3},      // cut at the last character that fits
        {"North", 30, 5},
        {"North", 29, 4},
        {"North", 3, 1},       // never fewer than one character
        {"", 100, 0},
    };
    for (const fit_case& c : cases) EXPECT_EQ(fit_label_length(block_font(), c.text, c.max_width), c.length) << c.text;
    std::string long_text(300, 'x');
    // The 300 characters need 1800 pixels and would fit easily, so 254 is a limit on the length
    // itself and not on the width.
    EXPECT_EQ(fit_label_length(block_font(), long_text.c_str(), 100000), 254);
}

// Builds one set of images for a lit push button with a centred label and one for an unlit toggle
// with a left-aligned label, then samples three pixels of each image listed. A wrong theme field
// in any of these images shows as a wrong colour.
TEST(button_drawing, images_from_the_theme) {
    const kest_button_theme& grey = *find_button_theme(90);
    kest_button_look look;
    look.width = 60;
    look.height = 24;
    look.label = "Go";
    kest_button_images push = build_button_images(grey, block_font(), look);
    // The same look is changed and used again. The push images are already built, so they keep the
    // lit colours and the centred label.
    look.toggle = true;
    look.lit = false;
    look.align = -1;
    kest_button_images toggle = build_button_images(grey, block_font(), look);

    // Text goes through alpha drawing, which scales each channel by 255 / 256: 255 becomes 254 and
    // 192 becomes 191. Backgrounds and frames are compared with their unscaled theme colours.
    auto ink = [](const kest_rgb& c) { return kest_rgb(c.red * 255 / 256, c.green * 255 / 256, c.blue * 255 / 256); };
    // Background (inside the bevel, away from the text), frame column and text cell of each image.
    struct image_case {
        const kest_bitmap* image;
        kest_rgb background;
        kest_rgb frame_or_bevel;
        int32_t text_x;
        kest_rgb text;
    } cases[] = {
        {&push.up, grey.lit_up_background, kest_rgb(168, 168, 168), 25, ink(grey.lit_up_text)},
        {&push.up_hover, grey.lit_hover_background, grey.lit_hover_frame, 25, ink(grey.lit_hover_text)},
        {&push.down, grey.push_down_background, kest_rgb(16, 16, 16), 25, ink(grey.push_down_text)},
        {&push.down_hover, grey.push_down_background, grey.push_down_hover_frame, 25, ink(grey.push_down_text)},
        {&push.disabled, grey.disabled_background, kest_rgb(96, 96, 96), 25, ink(grey.disabled_text)},
        {&toggle.up, grey.unlit_up_background, kest_rgb(120, 120, 120), 4, ink(grey.unlit_up_text)},
        {&toggle.up_hover, grey.unlit_hover_background, grey.unlit_hover_frame, 4, ink(grey.unlit_hover_text)},
        {&toggle.down, grey.toggle_down_background, kest_rgb(24, 24, 24), 4, ink(grey.toggle_down_text)},
        {&toggle.down_hover, grey.toggle_down_hover_background, grey.toggle_down_hover_frame, 4,
         ink(grey.toggle_down_hover_text)},
    };
    int i = 0;
    for (const image_case& c : cases) {
        SCOPED_TRACE(i++);
        ASSERT_EQ(c.image->width(), 60);
        EXPECT_EQ(c.image->GetPixel(50, 12), c.background);
        // Column 0 tells the two kinds of image apart: the hover images show the theme's frame
        // colour there, the others a shade of the bevel.
        EXPECT_EQ(c.image->GetPixel(0, 12), c.frame_or_bevel);
        // "Go" is 12 pixels wide, so centring in 60 starts it at (60 - 12) / 2 = 24. Sampling at
        // 25, or at 4 for the left-aligned label, falls inside the first character's cell.
        EXPECT_EQ(c.image->GetPixel(c.text_x, 12), c.text);  // "Go" centred (x 24..35) or at x = 2
    }
    EXPECT_EQ(push.up_hover.GetPixel(0, 0), kest_rgb(0, 0, 0));  // the frame's cut corner
}

// Runs the button's rules with no window. A click counts on the press and not on the release, and
// a disabled button ignores the mouse altogether, hover included.
TEST(image_button, mouse_rules) {
    using state = kest_image_button_state;
    // Each row plays its letters in order on a fresh state. For the toggle row "edud", the first
    // press goes down and counts one click, the release changes nothing, and the second press
    // comes back up with a second click.
    struct step_case {
        bool toggle;
        const char* events;  // e enter, l leave, d left down, u left up, o other button down, s shown, x disable, n enable
        int32_t state;
        bool hover;
        int32_t clicks;
    } cases[] = {
        {false, "ed", KEST_BUTTON_DOWN, true, 1},
        {false, "edu", KEST_BUTTON_UP, true, 1},
        {false, "edl", KEST_BUTTON_UP, false, 1},   // leaving releases a push button
        {false, "eo", KEST_BUTTON_UP, true, 0},     // other buttons do nothing to a push button
        {false, "xedulo", KEST_BUTTON_DISABLED, false, 0},
        {false, "edxn", KEST_BUTTON_UP, false, 1},
        {true, "ed", KEST_BUTTON_DOWN, true, 1},
        {true, "edu", KEST_BUTTON_DOWN, true, 1},   // a toggle stays down
        {true, "edud", KEST_BUTTON_UP, true, 2},
        {true, "eol", KEST_BUTTON_DOWN, false, 1},  // any button flips; leaving keeps the state
        {true, "eds", KEST_BUTTON_DOWN, false, 1},  // showing clears the hover
    };
    for (const step_case& c : cases) {
        SCOPED_TRACE(std::string(c.toggle ? "toggle " : "push ") + c.events);
        state s;
        s.toggle = c.toggle;
        int32_t clicks = 0;
        for (const char* e = c.events; *e; ++e) {
            state::outcome o;
            switch (*e) {
            case 'e': o = s.enter(); break;
            case 'l': o = s.leave(); break;
            case 'd': o = s.left_down(); break;
            case 'u': o = s.left_up(); break;
            case 'o': o = s.other_down(); break;
            case 's': o = s.visibility_changed(); break;
            case 'x': o = s.set_enabled(false); break;
            // The letter n has no case of its own and arrives here, so an unlisted letter also
            // acts as enabling.
            default: o = s.set_enabled(true); break;
            }
            // Each event reports its own click, and all of them are added up. A stray click from
            // entering, leaving or releasing would therefore show in the total.
            clicks += o.clicked;
        }
        EXPECT_EQ(s.state, c.state);
        EXPECT_EQ(s.hover, c.hover);
        EXPECT_EQ(clicks, c.clicks);
    }
    // Repaints only on a change.
    state s;
    // The first enter sets the hover and needs a new picture; the second finds it already set.
    // Releasing a push button that is not down changes nothing either, so no repaint is asked for.
    EXPECT_TRUE(s.enter().repaint);
    EXPECT_FALSE(s.enter().repaint);
    EXPECT_FALSE(s.left_up().repaint);
}
