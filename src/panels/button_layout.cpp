#include "panels/button_layout.h"

#include <algorithm>

#include "panels/button_drawing.h"

const kest_direction_entry kest_direction_table[KEST_DIR_COUNT] = {
    {"NW", "nwest", 0x80}, {"N", "north", 0x1},  {"NE", "neast", 0x2}, {"W", "west", 0x40},
    {"Out", "out", 0},     {"E", "east", 0x4},   {"SW", "swest", 0x20}, {"S", "south", 0x10},
    {"SE", "seast", 0x8},  {"Up", "up", 0x100}, {"Down", "down", 0x200},
};

kest_button_rect kest_direction_button_rect(int32_t index, int32_t x, int32_t y) {
    if (index == KEST_DIR_DOWN) return {x, y, 48, 31};
    if (index == KEST_DIR_UP) return {x + 49, y, 48, 31};
    index = std::clamp(index, 0, 8);
    return {x + 33 * (index % 3), y + 33 + 33 * (index / 3), 31, 31};
}

kest_button_rect kest_hint_button_rect(int32_t number, int32_t x, int32_t y) {
    return {x, y + 16 + 33 * (number - 1), 97, 26};
}

kest_button_rect kest_fkey_button_rect(int32_t number, int32_t x, int32_t y, int32_t group_height) {
    int32_t side = std::max(group_height - 5, 1);
    return {x + 3 + (side + 3) * (number - 1), y + 3, side, side};
}

int32_t kest_fkey_bar_width(int32_t height) { return 8 * height - 10; }

kest_button_rect kest_popup_button_rect(int32_t index, int32_t x, int32_t y, int32_t row_height) {
    int32_t side = std::max(row_height - 7, 1);
    return {x + 4 + (side + 4) * index, y + 4, side, side};
}

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::string shown(std::string text) {
    std::replace_if(text.begin(), text.end(), is_blank, ' ');
    return text;
}

}  // namespace

kest_fkey_lines kest_split_fkey_text(const kest_glyph_table& font, const std::string& text, int32_t width) {
    kest_fkey_lines lines;
    const size_t length = text.size();
    const size_t fits = static_cast<size_t>(fit_label_length(font, text.c_str(), width));
    size_t first_word = 0;
    while (first_word < length && !is_blank(text[first_word])) ++first_word;

    size_t second_start;
    if (first_word > fits) {
        lines.first = text.substr(0, fits);
        second_start = first_word;
    } else if (fits >= length) {
        lines.first = text;
        return {shown(lines.first), ""};
    } else {
        size_t end = fits;
        while (end > 0 && !is_blank(text[end])) --end;
        second_start = end;
        while (end > 0 && is_blank(text[end - 1])) --end;
        lines.first = text.substr(0, end);
    }
    while (second_start < length && is_blank(text[second_start])) ++second_start;
    std::string rest = text.substr(second_start);
    size_t take = std::min<size_t>(static_cast<size_t>(fit_label_length(font, rest.c_str(), width)), 98);
    rest.resize(std::min(take, rest.size()));
    // A word cut at the end of the second line is left out with its blank.
    for (size_t i = rest.size() >= 3 ? rest.size() - 3 : 0; i < rest.size(); ++i) {
        if (is_blank(rest[i])) {
            rest.resize(i);
            break;
        }
    }
    return {shown(lines.first), shown(rest)};
}
