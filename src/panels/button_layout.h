// Where the buttons of the button bars and the popup button row go, and how a
// function key's bound text is split into the two lines its button shows:
// plain arithmetic on sizes (pixels) that the bars apply and tests check.
#pragma once

#include <cstdint>
#include <string>

#include "draw/glyph_table.h"

struct kest_button_rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 1;
    int32_t height = 1;

    bool operator==(const kest_button_rect&) const = default;
};

// The direction keypad's eleven buttons, in the order the keypad keeps them.
enum kest_direction_index : int32_t {
    KEST_DIR_NW, KEST_DIR_N, KEST_DIR_NE, KEST_DIR_W, KEST_DIR_OUT, KEST_DIR_E,
    KEST_DIR_SW, KEST_DIR_S, KEST_DIR_SE, KEST_DIR_UP, KEST_DIR_DOWN, KEST_DIR_COUNT
};

struct kest_direction_entry {
    const char* label;
    const char* command;
    int32_t exit_bit;  // 0: always lit ("Out")
};

extern const kest_direction_entry kest_direction_table[KEST_DIR_COUNT];

constexpr int32_t kest_direction_keypad_width = 97;
constexpr int32_t kest_direction_keypad_height = 130;

// The keypad from the group's corner (x, y): "Down" and "Up" on top, then a 3 x 3 grid.
kest_button_rect kest_direction_button_rect(int32_t index, int32_t x, int32_t y);
// Hint button 1..12: one 97 x 26 row each, 33 pixels apart, starting 16 below y.
kest_button_rect kest_hint_button_rect(int32_t number, int32_t x, int32_t y);
// Function-key button 1..8: squares of side max(group height - 5, 1) from (x + 3, y + 3).
kest_button_rect kest_fkey_button_rect(int32_t number, int32_t x, int32_t y, int32_t group_height);
// The width the function-key bar asks for at a height.
int32_t kest_fkey_bar_width(int32_t height);
// Popup button index 0, 1, ... left to right: squares of side max(row height - 7, 1) from (x + 4, y + 4).
kest_button_rect kest_popup_button_rect(int32_t index, int32_t x, int32_t y, int32_t row_height);

// The two display lines of a function key's bound text in the given width
// (pixels); tabs and line feeds become spaces. Lines break after whole words;
// a word longer than a line goes on in the second. When text is still left
// over, the second line ends in "..".
struct kest_fkey_lines {
    std::string first;
    std::string second;
};
kest_fkey_lines kest_split_fkey_text(const kest_glyph_table& font, const std::string& text, int32_t width);
