// The automap's compass: ten arrows shown while the mouse is over the view,
// and the direction under a point of the view (click to walk).
//
// Directions: 0 none, 1 east, 2 southeast, 3 south, 4 southwest, 5 west,
// 6 northwest, 7 north, 8 northeast, 9 down, 10 up.
#pragma once

#include <cstdint>

#include "draw/bitmap.h"
#include "draw/glyph_table.h"

// The command word of a direction 1..10; null for anything else.
const char* kest_automap_direction_word(int32_t direction);

// The direction under (x, y) of a view of side S with cell size cs: the
// bottom-right corner is down, the top-right corner up, a square of cs + 1
// around the centre nothing, elsewhere one of eight 45-degree sectors.
int32_t kest_automap_direction_at(int32_t x, int32_t y, int32_t view_side, int32_t cs);

struct kest_compass_arrow {
    const char* label;
    int32_t x, y;        // the arrow's centre in the view
    int32_t degrees;     // where it points: 0 up, clockwise
    int32_t size;        // pixels from the centre to the tip
    int32_t exit_bit;    // the exits-mask bit that lights it
    int32_t direction;   // the direction a click there walks
};

// The ten arrows of a view of side S.
void kest_compass_arrows(int32_t view_side, kest_compass_arrow out[10]);

// Draws the compass over the view: lit arrows for exits present, highlighted
// for the hovered direction; labels in the font when one is given.
void kest_draw_compass(kest_bitmap& view, int32_t exits, int32_t hovered, const kest_glyph_table* font);
