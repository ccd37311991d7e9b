/*
 * Both functions settle the size first, because the position is worked out from the width and
 * height that remain after shrinking.
 */
#include "app/window_placement.h"

#include <algorithm>

kest_window_rect kest_fit_window_into(kest_window_rect wanted, const kest_window_rect& work_area) {
    kest_window_rect out = wanted;
    if (out.width <= 0 || out.width > work_area.width) out.width = work_area.width;
    if (out.height <= 0 || out.height > work_area.height) out.height = work_area.height;
    // Right and bottom edges first, so a window larger than the area keeps its top-left corner inside.
    out.x = std::max(work_area.x, std::min(out.x, work_area.x + work_area.width - out.width));
    out.y = std::max(work_area.y, std::min(out.y, work_area.y + work_area.height - out.height));
    return out;
}

kest_window_rect kest_centre_window_in(int32_t width, int32_t height, const kest_window_rect& work_area) {
    kest_window_rect out = kest_fit_window_into({0, 0, width, height}, work_area);
    // Only the fitted size is kept. An odd remainder goes to the right and bottom: 1001 - 800 =
    // 201 gives 100 on the left and 101 on the right.
    out.x = work_area.x + (work_area.width - out.width) / 2;
    out.y = work_area.y + (work_area.height - out.height) / 2;
    return out;
}
