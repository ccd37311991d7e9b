// Placement of the automap and group display inside the main text display's
// top-right corner (the embedded layout), as plain arithmetic.
#pragma once

#include <cstdint>

struct kest_corner_layout_input {
    int32_t display_width = 0;      // the main display's client width
    bool automap_exists = false;
    int32_t automap_width = 0;      // the automap display's client size
    int32_t automap_height = 0;
    int32_t automap_cell_size = 0;  // pixels per map cell
    bool automap_is_child = false;  // docked into the main display
    bool automap_wanted = false;    // embedded layout and the automap enabled
    bool group_is_child = false;
    bool group_wanted = false;      // enabled and with members
    int32_t group_height = 0;       // the group display's preferred height
};

struct kest_corner_placement {
    bool shown = false;
    int32_t x = 0, y = 0, width = 1, height = 1;
};

// Pixels kept free between the display's text and the panels.
constexpr int32_t kest_corner_covered_gap = 4;

struct kest_corner_layout {
    kest_corner_placement automap;
    kest_corner_placement group;
    // Pixels at the display's right edge that the shown panels cover, the gap
    // before them included: the display's text wraps left of them. 0 when no
    // panel is shown.
    int32_t covered_width = 0;
};

// Panels that are not children of the display are left unshown here (someone else places them).
kest_corner_layout kest_compute_corner_layout(const kest_corner_layout_input& in);
