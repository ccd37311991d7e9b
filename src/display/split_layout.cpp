/*
 * Divides a height into an upper part, a divider and a lower part; drag_to() and set_enabled() set
 * the share that compute() turns into whole rows.
 */
#include "display/split_layout.h"

#include <algorithm>

void kest_split_layout::set_enabled(bool on) {
    enabled_ = on;
    if (on) percent_ = default_percent;
}

kest_split_layout::parts kest_split_layout::compute(int32_t client_height, int32_t line_height,
                                                    int32_t bottom_row_top, bool scrolled_back) const {
    parts p;
    p.upper_height = client_height;
    if (!enabled_ || percent_ <= 0 || !scrolled_back || line_height <= 0) return p;
    int64_t lower_height = static_cast<int64_t>(client_height) * percent_ / 100;
    int32_t rows = std::max(static_cast<int32_t>(lower_height / line_height), 1);
    // Counting rows up from the bottom row keeps the lower text in line with the whole display's
    // rows. Height 600, rows of 16, bottom row at 584 and 33 percent give 198 pixels, 12 rows,
    // lower_top 408 and upper height 403.
    int32_t lower_top = bottom_row_top - (rows - 1) * line_height;
    int32_t upper_height = lower_top - divider_height;
    if (upper_height < 2 * line_height) return p;  // no room: the display stays whole
    p.split = true;
    p.upper_height = upper_height;
    p.divider_top = upper_height;
    p.lower_top = lower_top;
    p.lower_rows = rows;
    return p;
}

bool kest_split_layout::on_divider(const parts& p, int32_t y) {
    return p.split && y >= p.divider_top - 1 && y <= p.lower_top;
}

void kest_split_layout::drag_to(int32_t y, int32_t client_height, int32_t line_height) {
    if (client_height <= 0 || line_height <= 0) return;
    int32_t below = client_height - y - divider_height / 2;
    if (below < line_height / 2) {
        percent_ = 0;
        return;
    }
    // At least one row, and never so much that the upper part loses its two rows.
    int32_t upper_least = 2 * line_height + divider_height;
    int32_t most = std::min<int32_t>(max_percent, (client_height - upper_least) * 100 / client_height);
    // Rounded up, so the share covers a full row: 16 of 600 gives 3 percent, 18 pixels. The max()
    // below keeps clamp()'s bounds in order when the display is very low.
    int32_t least = (line_height * 100 + client_height - 1) / client_height;
    percent_ = std::clamp<int32_t>(below * 100 / client_height, least, std::max(least, most));
}
