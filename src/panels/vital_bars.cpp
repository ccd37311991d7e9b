/*
 * Turns the last values stored by the setters into bars, labels and tooltips. Storing draws
 * nothing; layout turns client size, font and display flags into the geometry that render and
 * tooltip_at both read, so it has to run again after a change of size or flags and before the next
 * paint. The geometry holds a bar's first inner column and row, while the frame helper takes the
 * outer corner one pixel up and left. Vitals and the enemy percentage are stored as received and
 * limited only when fill_length turns them into columns.
 */
#include "panels/vital_bars.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "panels/status_edges.h"

namespace {

const kest_rgb white(255, 255, 255);
const kest_rgb black(0, 0, 0);
const kest_rgb hp_fill(128, 0, 0), hp_edge(255, 32, 32);
const kest_rgb mana_fill(0, 64, 160), mana_edge(64, 96, 255);
const kest_rgb move_fill(160, 160, 0), move_edge(255, 255, 64);
const kest_rgb enemy_fill(128, 64, 32), enemy_edge(255, 128, 64);

constexpr const char* no_enemy = "(no enemy)";
constexpr int32_t exp_full = 1000;  // tenths of a percent

// The label texts whose widths decide which set fits, per compact level: hp, mana, move, exp.
constexpr const char* label_templates[3][4] = {
    {" hp:0000/0000   ", " mana:0000/0000   ", " move:0000/0000   ", " exp: FULL "},
    {" hp:0000/0000 ", " mn:0000/0000 ", " mv:0000/0000 ", " xp: FULL"},
    {" hp:0000  ", " mn:0000  ", " mv:0000  ", " xp: FULL"},
};

// value * width / maximum in 64 bits, with a maximum below 1 counted as 1, clamped to 0..width.
int32_t fill_length(int64_t value, int64_t width, int64_t maximum) {
    // A stored -1 comes out negative and clamps to an empty bar. Example: 50 of 200 in 90 columns
    // is 4500 / 200 = 22. The width must not be negative, as clamp needs its lower bound at or
    // below its upper one.
    int64_t fill = value * width / std::max<int64_t>(maximum, 1);
    return static_cast<int32_t>(std::clamp<int64_t>(fill, 0, width));
}

int32_t text_width(const kest_glyph_table& font, const char* text, int32_t* height = nullptr) {
    // One pixel is enough, since the bitmap only gives access to text measuring and nothing is
    // drawn into it.
    kest_bitmap measure(1, 1);
    int32_t w = 0, h = 0;
    measure.GetTextExtent(font, text, &w, &h);
    if (height) *height = h;
    return w;
}

// The right bound is inclusive and the bottom one is not: left + width is the column of the bar's
// right end line, while top + height is already the row below the fill.
bool inside(int32_t x, int32_t y, int32_t left, int32_t width, int32_t top, int32_t height) {
    return x >= left && x <= left + width && y >= top && y < top + height;
}

}  // namespace

// x and y are the outer corner: the end lines stand at x and x + w + 1. With w 90 and fill 22 the
// fill takes columns x + 1 to x + 22 and leaves x + 23 to x + 90 empty.
void kest_draw_status_bar_frame(kest_bitmap& bitmap, int32_t x, int32_t y, int32_t w, int32_t h, int32_t fill,
                                const kest_rgb& fill_colour, const kest_rgb& edge_colour) {
    bitmap.DrawLine(x, y, x, y + h + 1, white);
    bitmap.DrawLine(x + w + 1, y, x + w + 1, y + h + 1, white);
    // Drawn before the fill, which covers it, so the middle line stays visible only in the
    // unfilled part.
    bitmap.DrawLine(x, y + 1 + h / 2, x + w, y + 1 + h / 2, white);
    if (fill > 0) {
        bitmap.DrawFilledRectangle(x + 1, y + 1, x + fill, y + h, fill_colour);
        bitmap.DrawLine(x + 1, y + 1, x + fill, y + 1, edge_colour);
        bitmap.DrawLine(x + 1, y + h, x + fill, y + h, edge_colour);
    }
    // Blackening two corner pixels rounds the end of a partial fill; a full one keeps its corners
    // because it meets the end line.
    if (fill > 0 && fill < w) {
        bitmap.SetPixel(x + fill, y + 1, black);
        bitmap.SetPixel(x + fill, y + h, black);
    }
}

kest_vital_bars::kest_vital_bars() : enemy_name_(no_enemy) {}

bool kest_vital_bars::set_vitals(int32_t hp, int32_t hp_max, int32_t mana, int32_t mana_max, int32_t move,
                                 int32_t move_max) {
    // Compared before the assignments below, which would otherwise hide the change.
    bool changed = hp != hp_ || hp_max != hp_max_ || mana != mana_ || mana_max != mana_max_ || move != move_ ||
                   move_max != move_max_;
    hp_ = hp, hp_max_ = hp_max, mana_ = mana, mana_max_ = mana_max, move_ = move, move_max_ = move_max;
    return changed;
}

bool kest_vital_bars::set_enemy(const char* name, int32_t percent) {
    bool percent_changed = percent != enemy_percent_;
    enemy_percent_ = percent;
    std::string wanted(name ? name : "(null)");
    // Cut before the comparison, so two names that differ only past the limit count as equal and
    // ask for no repaint.
    if (wanted.size() > max_enemy_name) wanted.resize(max_enemy_name);
    if (wanted != enemy_name_) {
        enemy_name_ = std::move(wanted);
        return true;
    }
    return percent_changed;
}

void kest_vital_bars::clear_enemy() {
    enemy_percent_ = -1;
    enemy_name_ = no_enemy;
}

bool kest_vital_bars::set_exp_values(const std::vector<uint32_t>& values) {
    // Only the first eight inputs count, taken before sorting; missing ones stay 0. The limit is
    // applied while the value is still unsigned, so a huge one becomes 1000 rather than a negative
    // number. Input 300, 1500, 50 ends as 1000, 300, 50 and five zeros.
    int32_t fresh[max_exp_values] = {};
    for (size_t i = 0; i < values.size() && i < max_exp_values; ++i)
        fresh[i] = static_cast<int32_t>(std::min<uint32_t>(values[i], exp_full));
    // draw_exp_bar stops at the first zero and exp_label takes entry 0 as the largest, so both
    // depend on this descending order.
    std::sort(fresh, fresh + max_exp_values, std::greater<int32_t>());
    bool changed = !std::equal(fresh, fresh + max_exp_values, exp_);
    std::copy(fresh, fresh + max_exp_values, exp_);
    // Values are stored even while the bar is hidden, ready for when it is shown; only the repaint
    // request is held back.
    return changed && exp_shown_;
}

void kest_vital_bars::set_display_flags(bool vitals, bool exp, bool enemy) {
    vitals_shown_ = vitals;
    exp_shown_ = exp;
    enemy_shown_ = enemy;
}

void kest_vital_bars::reset() {
    hp_ = mana_ = move_ = -1;
    hp_max_ = mana_max_ = move_max_ = 1;
    clear_enemy();
    std::fill(exp_, exp_ + max_exp_values, 0);
}

// --- layout ---

void kest_vital_bars::layout_items(int32_t width, int32_t item_count, const kest_glyph_table& font) {
    // A label set fits when it leaves each bar more than a tenth of the width with four items, or
    // a seventh with three. For width 700 and three items a bar needs at least 101 pixels, so by
    // (700 - sum - 20) / 3 the labels may take up to 377.
    int32_t divisor = item_count == 4 ? 10 : 7;
    for (int32_t level = 0; level < 3; ++level) {
        int32_t label_widths[4] = {};
        int32_t sum = 0;
        for (int32_t i = 0; i < item_count; ++i) sum += label_widths[i] = text_width(font, label_templates[level][i]);
        int32_t w = (width - sum - 20) / item_count;
        if (width / divisor < w) {
            compact_level_ = level;
            layout_.bar_width = w;
            layout_.hp_x = 10;
            layout_.mana_x = layout_.hp_x + w + label_widths[0];
            layout_.move_x = layout_.mana_x + w + label_widths[1];
            layout_.exp_x = layout_.move_x + w + label_widths[2];
            return;
        }
    }
    // No set fits: level 3 makes render leave out the labels, and the bars stand 10 pixels apart.
    // Width 200 with four items gives bars of 37 at 10, 57, 104 and 151. The floor of 15 keeps the
    // bar width positive in a narrow window.
    compact_level_ = 3;
    int32_t w = std::max((width - 50) / item_count, 15);
    layout_.bar_width = w;
    layout_.hp_x = 10;
    layout_.mana_x = w + 20;
    layout_.move_x = 2 * w + 30;
    layout_.exp_x = 3 * w + 40;
}

void kest_vital_bars::layout(int32_t width, int32_t height, const kest_glyph_table& font) {
    if (!enemy_shown_ && exp_shown_ && !vitals_shown_) {
        layout_.bar_width = width * 2 / 3;
        layout_.exp_x = 10;
    } else if (vitals_shown_ && exp_shown_ && !enemy_shown_) {
        layout_items(width, 4, font);
    } else {
        layout_items(width, 3, font);
        // The experience bar shares the movement column. With an enemy shown it lies in the enemy
        // bar's row, and the column between them is left for the enemy's name.
        layout_.exp_x = layout_.move_x;
    }
    int32_t text_height = 0;
    text_width(font, label_templates[0][0], &text_height);
    if (enemy_shown_ && vitals_shown_) {
        // Two rows, each half the height with its bar in the middle half. Height 40 with text 12
        // high gives bars 10 high at 5 and 25, and text at 4 and 24.
        layout_.upper_y = height / 8;
        layout_.vitals_y = height / 2 + height / 8;
        layout_.bar_height = height / 4;
        layout_.enemy_text_y = (height / 2 - text_height) / 2;
        layout_.label_y = height / 2 + layout_.enemy_text_y;
    } else {
        layout_.upper_y = layout_.vitals_y = height / 4;
        layout_.bar_height = height / 2;
        layout_.enemy_text_y = layout_.label_y = (height - text_height) / 2;
    }
}

// --- painting ---

std::string kest_vital_bars::vital_label(int32_t item) const {
    static constexpr const char* names[3][3] = {{"hp", "mana", "move"}, {"hp", "mn", "mv"}, {"hp", "mn", "mv"}};
    const int32_t values[3] = {hp_, mana_, move_};
    const int32_t maxima[3] = {hp_max_, mana_max_, move_max_};
    // Level 3 has no label set, so a call made then gets the short form of level 2. Mana 50 of 200
    // reads " mana:  50/200" at level 0 and " mn:  50" at level 2.
    int32_t level = std::clamp(compact_level_, 0, 2);
    item = std::clamp(item, 0, 2);
    char text[64];
    if (level == 2) snprintf(text, sizeof text, " %s:%4d", names[level][item], values[item]);
    else snprintf(text, sizeof text, " %s:%4d/%d", names[level][item], values[item], maxima[item]);
    return text;
}

std::string kest_vital_bars::exp_label() const {
    const char* name = compact_level_ == 0 ? "exp" : "xp";
    // Tenths of a percent are rounded down, so 999 reads 99% and only 1000 reads FULL.
    int32_t percent = std::max(exp_[0] * 100 / exp_full, 0);
    char text[64];
    if (percent >= 100) snprintf(text, sizeof text, " %s: FULL", name);
    else snprintf(text, sizeof text, " %s: %d%%", name, percent);
    return text;
}

void kest_vital_bars::draw_labels(kest_bitmap& bitmap, const kest_glyph_table& font) const {
    const kest_vital_bars_layout& g = layout_;
    int32_t w = g.bar_width;
    if (vitals_shown_) {
        const int32_t xs[3] = {g.hp_x, g.mana_x, g.move_x};
        for (int32_t i = 0; i < 3; ++i)
            bitmap.DrawTextTransparent(font, vital_label(i).c_str(), xs[i] + w + 1, g.label_y, white);
    }
    if (exp_shown_) {
        bitmap.DrawTextTransparent(font, exp_label().c_str(), g.exp_x + w + 1,
                                   enemy_shown_ ? g.enemy_text_y : g.label_y, white);
    }
}

void kest_vital_bars::draw_vital_bar(kest_bitmap& bitmap, int32_t x, int32_t value, int32_t maximum,
                                     const kest_rgb& fill, const kest_rgb& edge) const {
    const int32_t w = layout_.bar_width, h = layout_.bar_height, y = layout_.vitals_y;
    kest_draw_status_bar_frame(bitmap, x - 1, y - 1, w, h, fill_length(value, w, maximum), fill, edge);
    // A mark every 100 points; more marks than columns would only paint the bar over.
    int64_t marks = maximum > 100 ? (static_cast<int64_t>(maximum) - 1) / 100 : 0;
    if (marks > w) return;
    // m is 64-bit, so neither the step nor the product overflows for a maximum near the int32
    // limit. The strict bound leaves out a mark on the end line: a maximum of 200 has one mark,
    // and 250 over 100 columns has marks at x + 40 and x + 80.
    for (int64_t m = 100; m < maximum; m += 100) {
        int32_t column = x + static_cast<int32_t>(m * w / maximum);
        // A mark not yet reached is a short tick across the middle line; a reached one would fall
        // inside the fill, so it shows as single pixels above and below it.
        if (value < m) {
            bitmap.DrawLine(column, y + h / 2 - 1, column, y + h / 2 + 1, white);
        } else {
            bitmap.SetPixel(column, y - 1, edge);
            bitmap.SetPixel(column, y + h + 1, fill);
        }
    }
}

void kest_vital_bars::draw_exp_bar(kest_bitmap& bitmap) const {
    const int32_t w = layout_.bar_width, h = layout_.bar_height;
    const int32_t x = layout_.exp_x - 1, y = layout_.upper_y - 1;
    bitmap.DrawLine(x, y, x, y + h + 1, white);
    bitmap.DrawLine(x + w + 1, y, x + w + 1, y + h + 1, white);
    bitmap.DrawLine(x, y + h / 2 + 1, x + w, y + h / 2 + 1, white);
    // Largest first, so each smaller value shows lighter on top of the larger ones.
    for (int32_t i = 0; i < max_exp_values && exp_[i] != 0; ++i) {
        int32_t n = fill_length(exp_[i], w, exp_full);
        // A small value can round down to no column, such as 5 of 1000 in 100 columns, and the
        // right edge would then lie left of the start.
        if (n <= 0) continue;
        // Grey runs 92, 112 and so on up to 192 at the sixth value, and stays there for the last
        // two.
        int32_t grey = std::min(92 + 20 * i, 192);
        int32_t rim = std::min(grey + 96, 255);
        int32_t right = layout_.exp_x + n - 1;
        bitmap.DrawFilledRectangle(layout_.exp_x, y + 1, right, y + h, kest_rgb(grey, grey, grey));
        bitmap.DrawLine(layout_.exp_x, y + 1, right, y + 1, kest_rgb(rim, rim, rim));
        bitmap.DrawLine(layout_.exp_x, y + h, right, y + h, kest_rgb(rim, rim, rim));
    }
}

void kest_vital_bars::render(kest_bitmap& bitmap, const kest_glyph_table& font, uint32_t edge_flags,
                             int32_t flash_phase) const {
    const kest_vital_bars_layout& g = layout_;
    bitmap.Clear(black);
    kest_draw_status_edges(bitmap, edge_flags, flash_phase);
    // Text goes down before the bars, so where a long enemy name runs into the experience bar, the
    // bar's lines and fill lie on top. The enemy's name is drawn at any level, outside this test.
    if (compact_level_ < 3) draw_labels(bitmap, font);
    if (enemy_shown_) {
        std::string text = " " + enemy_name_;
        bitmap.DrawTextTransparent(font, text.c_str(), g.hp_x + g.bar_width + 1, g.enemy_text_y, white);
    }
    if (vitals_shown_) {
        draw_vital_bar(bitmap, g.hp_x, hp_, hp_max_, hp_fill, hp_edge);
        draw_vital_bar(bitmap, g.mana_x, mana_, mana_max_, mana_fill, mana_edge);
        draw_vital_bar(bitmap, g.move_x, move_, move_max_, move_fill, move_edge);
    }
    if (enemy_shown_) {
        // The percentage is limited here: -1 gives no fill and 150 a full bar.
        int32_t fill = fill_length(enemy_percent_, g.bar_width, 100);
        kest_draw_status_bar_frame(bitmap, g.hp_x - 1, g.upper_y - 1, g.bar_width, g.bar_height, fill, enemy_fill,
                                   enemy_edge);
    }
    if (exp_shown_) draw_exp_bar(bitmap);
}

// Tests the rectangles render draws the bars in, without their labels, and skips hidden bars. The
// texts are string literals, so the caller never frees them.
const char* kest_vital_bars::tooltip_at(int32_t x, int32_t y) const {
    const kest_vital_bars_layout& g = layout_;
    const int32_t w = g.bar_width, h = g.bar_height;
    if (vitals_shown_) {
        if (inside(x, y, g.hp_x, w, g.vitals_y, h)) return "Your current health.";
        if (inside(x, y, g.mana_x, w, g.vitals_y, h)) return "Your current mana.";
        if (inside(x, y, g.move_x, w, g.vitals_y, h)) return "Your current movement.";
    }
    if (enemy_shown_ && inside(x, y, g.hp_x, w, g.upper_y, h)) return "Your current enemy's health.";
    if (exp_shown_ && inside(x, y, g.exp_x, w, g.upper_y, h))
        return "Your accumulated experience towards your next level.";
    return nullptr;
}
