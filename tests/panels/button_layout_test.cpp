// Where the button bars put their buttons, and how a function key's bound
// text becomes the two lines its button shows.
#include <gtest/gtest.h>

#include "panels/block_font.h"
#include "panels/button_layout.h"

namespace {

struct rect_case {
    const char* what;
    kest_button_rect got;
    kest_button_rect expected;
};

}  // namespace

TEST(button_layout, every_group_places_its_buttons) {
    const rect_case cases[] = {
        {"keypad Down", kest_direction_button_rect(KEST_DIR_DOWN, 800, 2), {800, 2, 48, 31}},
        {"keypad Up", kest_direction_button_rect(KEST_DIR_UP, 800, 2), {849, 2, 48, 31}},
        {"keypad NW", kest_direction_button_rect(KEST_DIR_NW, 800, 2), {800, 35, 31, 31}},
        {"keypad NE", kest_direction_button_rect(KEST_DIR_NE, 800, 2), {866, 35, 31, 31}},
        {"keypad Out", kest_direction_button_rect(KEST_DIR_OUT, 800, 2), {833, 68, 31, 31}},
        {"keypad SE", kest_direction_button_rect(KEST_DIR_SE, 800, 2), {866, 101, 31, 31}},
        {"hint 1", kest_hint_button_rect(1, 800, 134), {800, 150, 97, 26}},
        {"hint 12", kest_hint_button_rect(12, 800, 134), {800, 513, 97, 26}},
        {"fkey 1", kest_fkey_button_rect(1, 164, 554, 46), {167, 557, 41, 41}},
        {"fkey 8", kest_fkey_button_rect(8, 164, 554, 46), {167 + 7 * 44, 557, 41, 41}},
        {"fkey in a bar too low for a button", kest_fkey_button_rect(2, 0, 0, 3), {7, 3, 1, 1}},
        {"popup 0", kest_popup_button_rect(0, 470, 554, 46), {474, 558, 39, 39}},
        {"popup 2", kest_popup_button_rect(2, 470, 554, 46), {474 + 2 * 43, 558, 39, 39}},
        {"popup in a row too low for a button", kest_popup_button_rect(1, 0, 0, 5), {9, 4, 1, 1}},
    };
    for (const rect_case& c : cases) {
        EXPECT_EQ(c.got.x, c.expected.x) << c.what;
        EXPECT_EQ(c.got.y, c.expected.y) << c.what;
        EXPECT_EQ(c.got.width, c.expected.width) << c.what;
        EXPECT_EQ(c.got.height, c.expected.height) << c.what;
    }
    EXPECT_EQ(kest_fkey_bar_width(46), 358);
    // The keypad's buttons stay inside its preferred size.
    for (int32_t i = 0; i < KEST_DIR_COUNT; ++i) {
        kest_button_rect r = kest_direction_button_rect(i, 0, 0);
        EXPECT_LE(r.x + r.width, kest_direction_keypad_width) << kest_direction_table[i].label;
        EXPECT_LE(r.y + r.height, kest_direction_keypad_height) << kest_direction_table[i].label;
    }
}

TEST(button_layout, function_key_text_splits_into_two_lines_at_a_blank) {
    // Six block-font characters fit a 40-pixel button.
    struct split_case {
        const char* text;
        const char* first;
        const char* second;
    };
    const split_case cases[] = {
        {"look", "look", ""},
        {"kill dummy", "kill", "dummy"},
        {"inventory", "invent", "ory"},          // a word longer than a line goes on in the second
        {"enchantment", "enchan", "tment"},
        {"abracadabra now", "abraca", "dabr.."},  // what is left out is marked, never shown as if whole
        {"supercalifragilistic", "superc", "alif.."},
        {"get all corpse", "get", "all.."},
        {"abcde  fghijk", "abcde", "fghijk"},     // the blanks at the break belong to neither line
        {"a\tb", "a b", ""},                      // tabs show as spaces
        {"cast\narmor me now", "cast", "armo.."},
        {"", "", ""},
    };
    for (const split_case& c : cases) {
        kest_fkey_lines lines = kest_split_fkey_text(block_font(), c.text, 40);
        EXPECT_EQ(lines.first, c.first) << '"' << c.text << '"';
        EXPECT_EQ(lines.second, c.second) << '"' << c.text << '"';
    }
}
