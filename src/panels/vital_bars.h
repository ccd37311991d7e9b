// The picture of the vital-bars panel: health, mana and movement bars with
// their labels, the current enemy's health and the experience towards the
// next level. A plain model: the window (kest_status_display) stores values
// through it, lays it out for its size and asks it to paint into its bitmap.
//
// Every value comes from the server and is checked before it drives drawing:
// products are computed in 64 bits, maxima of 0 or below count as 1, fills
// are clamped to the bar, the marks every 100 points are drawn only while
// there are no more of them than pixels in the bar, experience values are
// clamped to 0..1000 and the enemy name is cut at 5999 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "draw/bitmap.h"
#include "draw/glyph_table.h"

struct kest_vital_bars_layout {
    int32_t label_y = 0;       // y of the vital labels
    int32_t hp_x = 10;         // x of the bars (the bar's first inner column)
    int32_t mana_x = 10;
    int32_t move_x = 10;
    int32_t exp_x = 10;
    int32_t bar_height = 1;
    int32_t bar_width = 15;
    int32_t vitals_y = 0;      // y of the three vital bars
    int32_t upper_y = 0;       // y of the enemy and experience bars
    int32_t enemy_text_y = 0;  // y of the enemy name (and of the exp label with an enemy shown)
};

class kest_vital_bars {
public:
    static constexpr int32_t max_exp_values = 8;
    static constexpr size_t max_enemy_name = 5999;  // bytes

    kest_vital_bars();

    // Each returns true when the panel must repaint.
    bool set_vitals(int32_t hp, int32_t hp_max, int32_t mana, int32_t mana_max, int32_t move, int32_t move_max);
    // A null name shows "(null)".
    bool set_enemy(const char* name, int32_t percent);
    void clear_enemy();
    // Up to 8 values in tenths of a percent (the rest become 0), kept largest first.
    bool set_exp_values(const std::vector<uint32_t>& values);
    void set_display_flags(bool vitals, bool exp, bool enemy);
    // Vitals -1 of 1, no enemy, experience 0.
    void reset();

    // Chooses the label set that fits and places bars and text for a
    // width x height client area (pixels).
    void layout(int32_t width, int32_t height, const kest_glyph_table& font);
    // Clears to black, draws the bevel edges (kest_draw_status_edges) and everything shown.
    void render(kest_bitmap& bitmap, const kest_glyph_table& font, uint32_t edge_flags = 0,
                int32_t flash_phase = 0) const;
    // The tooltip over a point, or null.
    const char* tooltip_at(int32_t x, int32_t y) const;
    // The label after a vital bar (0 health, 1 mana, 2 movement) and after
    // the experience bar, at the current compact level (below 3).
    std::string vital_label(int32_t item) const;
    std::string exp_label() const;

    int32_t compact_level() const { return compact_level_; }
    const kest_vital_bars_layout& geometry() const { return layout_; }
    const std::string& enemy_name() const { return enemy_name_; }
    int32_t enemy_percent() const { return enemy_percent_; }
    const int32_t* exp_values() const { return exp_; }
    bool vitals_shown() const { return vitals_shown_; }
    bool exp_shown() const { return exp_shown_; }
    bool enemy_shown() const { return enemy_shown_; }

private:
    void layout_items(int32_t width, int32_t item_count, const kest_glyph_table& font);
    void draw_labels(kest_bitmap& bitmap, const kest_glyph_table& font) const;
    void draw_vital_bar(kest_bitmap& bitmap, int32_t x, int32_t value, int32_t maximum, const kest_rgb& fill,
                        const kest_rgb& edge) const;
    void draw_exp_bar(kest_bitmap& bitmap) const;

    int32_t hp_ = -1, hp_max_ = 1;
    int32_t mana_ = -1, mana_max_ = 1;
    int32_t move_ = -1, move_max_ = 1;
    bool vitals_shown_ = false;
    bool exp_shown_ = false;
    bool enemy_shown_ = false;
    int32_t exp_[max_exp_values] = {};
    std::string enemy_name_;
    int32_t enemy_percent_ = -1;
    int32_t compact_level_ = 0;
    kest_vital_bars_layout layout_;
};

// The bar every vital and the enemy use: white end lines and middle line, a
// fill of f pixels (0..w) with its top and bottom rows in the edge colour.
void kest_draw_status_bar_frame(kest_bitmap& bitmap, int32_t x, int32_t y, int32_t w, int32_t h, int32_t fill,
                                const kest_rgb& fill_colour, const kest_rgb& edge_colour);
