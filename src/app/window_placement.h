// Where the main window opens: plain arithmetic on rectangles, so tests can
// drive it without a display. All values are pixels in screen coordinates.
#pragma once

#include <cstdint>

struct kest_window_rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The rectangle moved (and, when larger, shrunk) until it lies wholly inside
// the work area (the display less its panels). A width or height of 0 or
// less takes the work area's.
kest_window_rect kest_fit_window_into(kest_window_rect wanted, const kest_window_rect& work_area);

// A window of this size centred in the work area, shrunk to fit it first.
kest_window_rect kest_centre_window_in(int32_t width, int32_t height, const kest_window_rect& work_area);
