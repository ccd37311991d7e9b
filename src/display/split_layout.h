// kest_split_layout: how a text display divides while the player reads back.
// The upper part stays where the player scrolled; below a divider the lower
// part keeps showing the newest lines. The lower part is a share of the
// height (a third at first), always whole text rows; the divider can be
// dragged, and dragging it to the bottom edge turns the split off until the
// setting is switched on again. Pixels throughout; no window here.
#pragma once

#include <cstdint>

class kest_split_layout {
public:
    static constexpr int32_t divider_height = 5;   // pixels
    static constexpr int32_t default_percent = 33;  // the lower part's share of the height
    static constexpr int32_t max_percent = 80;

    struct parts {
        bool split = false;        // false: the display is one part, as without a split
        int32_t upper_height = 0;  // the upper part spans [0, upper_height)
        int32_t divider_top = 0;   // the divider spans [divider_top, lower_top)
        int32_t lower_top = 0;     // the lower part's first row starts here
        int32_t lower_rows = 0;    // whole rows in the lower part
    };

    // The setting (off at first): off keeps the display whole when scrolled
    // back. Switching it on restores the default share.
    void set_enabled(bool on);
    bool enabled() const { return enabled_; }
    // The lower part's share in percent; 0 after the divider was dragged away.
    int32_t lower_percent() const { return percent_; }

    // The parts of a display of this height whose bottom row starts at
    // bottom_row_top, with rows of line_height. Splits only when scrolled
    // back, enabled, and there is room for two rows above and one below.
    parts compute(int32_t client_height, int32_t line_height, int32_t bottom_row_top, bool scrolled_back) const;

    // Whether y lies on the divider (with a pixel of grace either side).
    static bool on_divider(const parts& p, int32_t y);
    // The divider dragged so that its middle is at y: the lower part takes
    // what lies below it; less than half a row below turns the split off.
    void drag_to(int32_t y, int32_t client_height, int32_t line_height);

private:
    bool enabled_ = false;
    int32_t percent_ = default_percent;
};
