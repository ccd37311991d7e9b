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

namespace {

int32_t text_width(const kest_glyph_table& font, const std::string& text) {
    int32_t width = 0;
    for (char c : text)
        if (const kest_bitmap* glyph = font.glyph(static_cast<uint8_t>(c))) width += glyph->width();
    return width;
}

void trim_right(std::string& text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
}

// The longest start of text that fits the width, broken after a whole word
// when there is a blank to break at; *next is where the rest starts.
std::string one_line(const kest_glyph_table& font, const std::string& text, int32_t width, size_t* next) {
    size_t fits = std::min(static_cast<size_t>(fit_label_length(font, text.c_str(), width)), text.size());
    if (fits >= text.size()) {
        *next = text.size();
        return text;
    }
    size_t end = fits;
    while (end > 0 && text[end] != ' ') --end;
    if (end == 0) end = fits;  // one word longer than the line: it goes on in the next
    *next = end;
    while (*next < text.size() && text[*next] == ' ') ++*next;
    std::string line = text.substr(0, end);
    trim_right(line);
    return line;
}

}  // namespace

kest_fkey_lines kest_split_fkey_text(const kest_glyph_table& font, const std::string& text, int32_t width) {
    std::string all = shown(text);
    size_t next = 0;
    kest_fkey_lines lines;
    lines.first = one_line(font, all, width, &next);
    std::string rest = all.substr(next);
    lines.second = one_line(font, rest, width, &next);
    if (next >= rest.size()) return lines;
    // Text is left out: the second line says so, rather than show a cut word as if it were whole.
    const std::string mark = "..";
    std::string& second = lines.second;
    while (!second.empty() && text_width(font, second + mark) > width) second.pop_back();
    trim_right(second);
    second += mark;
    return lines;
}
