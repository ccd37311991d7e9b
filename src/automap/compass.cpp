/*
 * Finds the compass direction under the pointer, names its command word and draws the ten arrows.
 * These steps share one numbering: 1 is east, the numbers go clockwise to 8 for northeast, 9 is
 * down, 10 is up and 0 is none. The hit test works from the position in the view, not from the
 * arrow shapes, so a click beside an arrow counts too.
 */
#include "automap/compass.h"

#include <cmath>

namespace {

// Indexed by direction - 1, so the order must match the numbers kest_automap_direction_at()
// returns.
const char* const direction_words[] = {"east",      "southeast", "south", "southwest", "west",
                                       "northwest", "north",     "northeast", "down", "up"};

struct arrow_colours {
    kest_rgb outline, fill, label;
};

arrow_colours colours_for(bool exit_present, bool hovered) {
    const kest_rgb white(255, 255, 255);
    if (hovered) {
        return exit_present ? arrow_colours{white, kest_rgb(64, 160, 64), white}
                            : arrow_colours{kest_rgb(128, 128, 128), kest_rgb(64, 32, 32), white};
    }
    return exit_present ? arrow_colours{white, kest_rgb(32, 64, 32), white}
                        : arrow_colours{kest_rgb(96, 96, 96), kest_rgb(32, 32, 32), kest_rgb(96, 96, 96)};
}

// A seven-point arrow pointing up, in units of its size: a triangular head and a shaft.
const double arrow_shape[7][2] = {{0, -1}, {0.7, -0.1}, {0.3, -0.1}, {0.3, 1}, {-0.3, 1}, {-0.3, -0.1}, {-0.7, -0.1}};

void arrow_points(const kest_compass_arrow& arrow, double size, kest_point points[7]) {
    double radians = arrow.degrees * M_PI / 180.0;
    double c = std::cos(radians), s = std::sin(radians);
    for (int32_t i = 0; i < 7; ++i) {
        double px = arrow_shape[i][0] * size, py = arrow_shape[i][1] * size;
        // With y growing downward this turns clockwise: at 90 degrees the tip (0, -1) lands on (1,
        // 0) and points east.
        points[i] = {static_cast<int32_t>(std::lround(px * c - py * s)),
                     static_cast<int32_t>(std::lround(px * s + py * c))};
    }
}

// The arrow over its outline moved one pixel each way in black: the halo
// (the arrow itself covers the inside, so outlines are enough).
void draw_arrow(kest_bitmap& view, const kest_compass_arrow& arrow, const arrow_colours& colours) {
    const kest_rgb black(0, 0, 0);
    kest_point p[7];
    arrow_points(arrow, arrow.size, p);
    const int32_t halo[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& d : halo) {
        int32_t x = arrow.x + d[0], y = arrow.y + d[1];
        for (int32_t i = 0; i < 7; ++i) {
            const kest_point& a = p[i];
            // The modulo joins the last point to the first and closes the outline.
            const kest_point& b = p[(i + 1) % 7];
            view.DrawLine(x + a.x, y + a.y, x + b.x, y + b.y, black);
        }
    }
    view.DrawPolygon(7, p, arrow.x, arrow.y, colours.outline, colours.fill);
}

}  // namespace

const char* kest_automap_direction_word(int32_t direction) {
    return direction >= 1 && direction <= 10 ? direction_words[direction - 1] : nullptr;
}

int32_t kest_automap_direction_at(int32_t x, int32_t y, int32_t view_side, int32_t cs) {
    int32_t S = view_side;
    // The corners come first, because by angle alone they would read as southeast and northeast.
    // In a view of 165 they start at x = 138, with y from 138 for down and up to 26 for up.
    if (x >= S * 84 / 100 && y >= S * 84 / 100) return 9;
    if (x >= S * 84 / 100 && y <= S * 16 / 100) return 10;
    int32_t dx = x - S / 2, dy = y - S / 2;
    // A square around the middle that gives no direction, 21 pixels wide at cell size 9.
    if (dx >= -(cs + 1) && dx <= cs + 1 && dy >= -(cs + 1) && dy <= cs + 1) return 0;
    int32_t a;
    if (dx == 0) {
        a = dy < 0 ? 270 : 90;
    } else {
        a = static_cast<int32_t>(std::lround(std::atan2(dy, dx) * 180.0 / M_PI));
        if (a < 0) a += 360;
        if (a >= 360) a -= 360;
    }
    // Adding 22 centres each 45-degree sector on its direction: 338 to 359 and 0 to 22 are east,
    // 23 to 67 southeast. From 338 on k is 8, which wraps to 1.
    int32_t k = (a + 22) / 45;
    return k < 8 ? k + 1 : 1;
}

void kest_compass_arrows(int32_t S, kest_compass_arrow out[10]) {
    // 71 / 100 is close to the cosine of 45 degrees, so the diagonal arrows lie about as far from
    // the middle as the straight ones. S = 165 gives A = 67 and D = 47.
    int32_t M = S / 2, A = S * 41 / 100, D = A * 71 / 100;
    int32_t small = S * 20 / 250, big = S / 10;
    // The exit bits go clockwise from north, the direction numbers from east, so each row must
    // carry a matching pair: northeast is bit 0x2 but direction 8.
    out[0] = {"N", M, M - A, 0, small, 0x1, 7};
    out[1] = {"S", M, M + A, 180, small, 0x10, 3};
    out[2] = {"E", M + A, M, 90, small, 0x4, 1};
    out[3] = {"W", M - A, M, 270, small, 0x40, 5};
    out[4] = {"D", S * 92 / 100, S * 92 / 100, 180, small, 0x200, 9};
    out[5] = {"U", S * 92 / 100, S * 8 / 100, 0, small, 0x100, 10};
    out[6] = {"NW", M - D, M - D, -45, big, 0x80, 6};
    out[7] = {"NE", M + D, M - D, 45, big, 0x2, 8};
    out[8] = {"SW", M - D, M + D, -135, big, 0x20, 4};
    out[9] = {"SE", M + D, M + D, 135, big, 0x8, 2};
}

void kest_draw_compass(kest_bitmap& view, int32_t exits, int32_t hovered, const kest_glyph_table* font) {
    kest_compass_arrow arrows[10];
    kest_compass_arrows(view.width(), arrows);
    for (const kest_compass_arrow& arrow : arrows) {
        arrow_colours colours = colours_for((exits & arrow.exit_bit) != 0, hovered == arrow.direction);
        draw_arrow(view, arrow, colours);
        if (!font) continue;
        int32_t w = 0, h = 0;
        // Measures a fixed sample for one or two letters instead of the label itself, so labels of
        // equal length get the same shift from their arrow's centre.
        view.GetTextExtent(*font, arrow.label[1] ? "NW" : "W", &w, &h);
        view.DrawTextTransparent(*font, arrow.label, arrow.x - w / 2, arrow.y - h / 2, colours.label);
    }
}
