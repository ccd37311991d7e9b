#include "display/corner_layout.h"

#include <algorithm>

kest_corner_layout kest_compute_corner_layout(const kest_corner_layout_input& in) {
    kest_corner_layout out;
    // Without an automap the group display takes a fifth of the width, 10 pixels in.
    int32_t width = in.automap_exists ? in.automap_width : in.display_width / 5;
    int32_t inset = in.automap_exists ? 2 * in.automap_cell_size : 10;
    int32_t x = in.display_width - width - inset;

    bool automap_shown = in.automap_exists && in.automap_is_child && in.automap_wanted;
    if (automap_shown) {
        out.automap = {true, x, inset, std::max(in.automap_width, 1), std::max(in.automap_height, 1)};
    }
    if (in.group_is_child && in.group_wanted) {
        int32_t y = automap_shown ? inset + in.automap_height + 10 : inset;
        out.group = {true, x, y, std::max(width, 1), std::max(in.group_height, 1)};
    }
    // Both panels share the left edge x. The text scrolls under every row they
    // cover, so the whole text keeps to the left of them.
    if (out.automap.shown || out.group.shown)
        out.covered_width = std::max(in.display_width - x + kest_corner_covered_gap, 0);
    return out;
}
