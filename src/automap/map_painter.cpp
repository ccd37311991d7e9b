/*
 * Builds the picture in layers that overwrite one another, so the order of calls in paint()
 * decides what stays visible. The painter object holds references to the bitmap, grid and colour
 * table for the length of one call and keeps no other state between layers. Each layer walks the
 * cells of one parity and reads neighbours through the grid's get(), link() and room_present(),
 * which return zero outside the grid, so border cells need no special case for reading. Pixel
 * positions derive from the cell size and its integer half.
 */
#include "automap/map_painter.h"

#include <cmath>

namespace {

constexpr int32_t N = kest_automap_grid::size;
const kest_rgb black(0, 0, 0);

// The division comes before the multiplication, so each quarter is truncated towards zero and the
// result stays between a and b. From 0 to 255 the steps are 63, 126 and 189; a difference below 4
// gives no change.
int32_t blend(int32_t a, int32_t b, int32_t quarters) { return a + quarters * ((b - a) / 4); }

class map_painter {
public:
    map_painter(kest_bitmap& map, const kest_automap_grid& grid, const kest_terrain_color_table& colors, int32_t cs)
        : map_(map), grid_(grid), colors_(colors), cs_(cs), half_(cs / 2) {}

    void paint() {
        paint_terrain();
        for (int32_t y = 0; y < N; y += 2) {
            for (int32_t x = 0; x < N; x += 2) paint_crossing(x, y);
        }
        kest_paint_automap_roads(map_, grid_, cs_);
        paint_markers();
        paint_barriers();
    }

private:
    // An absent room keeps the default shades. So does a terrain index the table does not hold,
    // because lookup() resets its output before checking the range.
    kest_terrain_shades shades(int32_t x, int32_t y) const {
        kest_terrain_shades s;
        if (grid_.room_present(x, y)) colors_.lookup(grid_.get(x, y).d0, s);
        return s;
    }
    kest_rgb base(int32_t x, int32_t y) const { return shades(x, y).base; }

    // --- layer 1: terrain ---
    void paint_terrain() {
        for (int32_t y = 1; y < N; y += 2) {
            for (int32_t x = 1; x < N; x += 2) {
                if (!grid_.room_present(x, y)) continue;
                // A room's square is two cells wide and reaches halfway into the link cells around
                // it, so neighbouring squares meet without a gap. With cs = 8, room x = 1 covers
                // pixels 5 to 20 and room x = 3 starts at 21.
                int32_t left = x * cs_ - half_ + 1, top = y * cs_ - half_ + 1;
                map_.DrawFilledRectangle(left, top, left + 2 * cs_ - 1, top + 2 * cs_ - 1, base(x, y));
            }
        }
        for (int32_t x = 1; x < N; x += 2) {
            for (int32_t y = 2; y <= 20; y += 2) {
                if (!grid_.room_present(x, y - 1) && !grid_.room_present(x, y + 1)) continue;
                // The strip is three pixels deep over the seam between two rooms and stops short
                // of the 3 x 3 patches that blend_crossing() fills at its ends. With cs = 8, the
                // link at (1, 2) spans x 7 to 19 and y 20 to 22, while the patches take x 4 to 6
                // and 20 to 22. An absent room on one side contributes its default shade.
                map_.DrawYGradientRectangle(x * cs_ + half_ + 3 - cs_, y * cs_ + half_, x * cs_ + half_ + cs_ - 1,
                                            y * cs_ + half_ + 2, base(x, y - 1), base(x, y + 1));
            }
        }
        for (int32_t y = 1; y < N; y += 2) {
            for (int32_t x = 2; x <= 20; x += 2) {
                if (!grid_.room_present(x - 1, y) && !grid_.room_present(x + 1, y)) continue;
                map_.DrawXGradientRectangle(x * cs_ + half_, y * cs_ + half_ + 3 - cs_, x * cs_ + half_ + 2,
                                            y * cs_ + half_ + cs_ - 1, base(x - 1, y), base(x + 1, y));
            }
        }
        for (int32_t y = 2; y <= 20; y += 2) {
            for (int32_t x = 2; x <= 20; x += 2) blend_crossing(x, y);
        }
        // Texture goes last in this layer, since the squares and gradients would cover its pixels.
        for (int32_t y = 1; y < N; y += 2) {
            for (int32_t x = 1; x < N; x += 2) texture(x, y);
        }
    }

    void blend_crossing(int32_t x, int32_t y) {
        bool any = grid_.room_present(x - 1, y - 1) || grid_.room_present(x + 1, y - 1) ||
                   grid_.room_present(x - 1, y + 1) || grid_.room_present(x + 1, y + 1);
        if (!any) return;
        kest_rgb nw = base(x - 1, y - 1), ne = base(x + 1, y - 1), sw = base(x - 1, y + 1), se = base(x + 1, y + 1);
        // Mixes along x on the upper and lower pair of rooms first, then along y between the two
        // results, separately for each colour channel.
        auto mix = [](int32_t nw_c, int32_t ne_c, int32_t sw_c, int32_t se_c, int32_t a, int32_t b) {
            int32_t top = blend(nw_c, ne_c, a), bottom = blend(sw_c, se_c, a);
            return blend(top, bottom, b);
        };
        for (int32_t b = 1; b <= 3; ++b) {
            for (int32_t a = 1; a <= 3; ++a) {
                kest_rgb c(mix(nw.red, ne.red, sw.red, se.red, a, b), mix(nw.green, ne.green, sw.green, se.green, a, b),
                           mix(nw.blue, ne.blue, sw.blue, se.blue, a, b));
                map_.SetPixel(x * cs_ + half_ + a - 1, y * cs_ + half_ + b - 1, c);
            }
        }
    }

    void texture(int32_t x, int32_t y) {
        const kest_automap_cell& room = grid_.get(x, y);
        if (room.d2 == 0) return;
        kest_terrain_shades s = shades(x, y);
        kest_automap_rand rand(static_cast<uint32_t>(room.d2));
        int32_t n = 2 * cs_ - 3;
        // The speck count grows with the square's area: cs = 8 gives n = 13 and 169 / 32 = 5
        // specks of each colour. Repeated positions are possible, so fewer may show.
        int32_t count = n * n / 32;
        int32_t left = x * cs_ - half_ + 2, top = y * cs_ - half_ + 2;
        for (const kest_rgb* colour : {&s.light, &s.dark}) {
            for (int32_t i = 0; i < count; ++i) {
                // Two named draws fix which number becomes x and which y; as arguments of one call
                // their evaluation order would be unspecified and the picture could change. Each
                // is below 32768, so the scaled offset stays below n.
                int32_t r1 = rand.next();
                int32_t r2 = rand.next();
                map_.SetPixel(left + r1 * n / 32768, top + r2 * n / 32768, *colour);
            }
        }
    }

    // --- layer 2: crossings ---
    // One half of a diagonal band: a white edge four pixels thick between the
    // middles of two adjacent sides, and the triangle between it and the
    // centre filled with gradient lines. (sx, sy) points from the centre to
    // the corner the half faces.
    void band_half(int32_t cx, int32_t cy, int32_t sx, int32_t sy, const kest_rgb& from, const kest_rgb& to,
                   bool from_is_horizontal_end) {
        for (int32_t k = 0; k <= half_; ++k) {
            int32_t vx = cx, vy = cy + sy * k;  // on the vertical side
            int32_t hx = cx + sx * k, hy = cy;  // on the horizontal side
            // The flag puts the from colour at the end nearer its own room. For the north-west to
            // south-east band, the upper half has its vertical end near the north-west room, while
            // in the lower half that is the horizontal end.
            if (from_is_horizontal_end) {
                map_.DrawGradientLine(hx, hy, vx, vy, from, to);
            } else {
                map_.DrawGradientLine(vx, vy, hx, hy, from, to);
            }
        }
        // The edge must follow the fill, because its first line runs over the last gradient line.
        // Each further line lies one pixel nearer the corner.
        for (int32_t i = 0; i < 4; ++i) {
            map_.DrawLine(cx + sx * i, cy + sy * half_, cx + sx * half_, cy + sy * i, kest_automap_wall);
        }
    }

    void door_marks(int32_t cx, int32_t cy, int32_t value, bool nw_se) {
        if (value != 2 && value != 3) return;
        const kest_rgb& colour = value == 2 ? kest_automap_door_open : kest_automap_door_closed;
        // With cs = 16, q is 2 and the mark spans 4 pixels in x; the minimum of 1 keeps it visible
        // in small cells.
        int32_t q = std::max(cs_ / 8, 1);  // a quarter cell long in all
        for (int32_t shift = 0; shift < 2; ++shift) {
            if (nw_se) {  // across the band: from south-west to north-east
                map_.DrawLine(cx - q + shift, cy + q, cx + q + shift, cy - q, colour);
            } else {
                map_.DrawLine(cx - q + shift, cy - q, cx + q + shift, cy + q, colour);
            }
        }
    }

    void paint_crossing(int32_t x, int32_t y) {
        int32_t v = grid_.link(x, y);
        int32_t low = v & 0x3F, high = (v >> 16) & 0x3F;
        bool nw = grid_.room_present(x - 1, y - 1), ne = grid_.room_present(x + 1, y - 1);
        bool sw = grid_.room_present(x - 1, y + 1), se = grid_.room_present(x + 1, y + 1);
        int32_t above = grid_.link(x, y - 1), below = grid_.link(x, y + 1);
        int32_t left = grid_.link(x - 1, y), right = grid_.link(x + 1, y);
        int32_t cx = x * cs_ + half_, cy = y * cs_ + half_;
        bool any_band = false;

        if (low != 4 && (nw || se)) {
            kest_rgb from = base(x - 1, y - 1), to = base(x + 1, y + 1);
            // A half is drawn when the corner room it faces is absent, or when barriers part that
            // room from both rooms the band joins. Here the north-east room is cut off if the link
            // above and the link to the right are both non-zero.
            bool upper = !ne || (above != 0 && right != 0);
            bool lower = !sw || (below != 0 && left != 0);
            if (upper) band_half(cx, cy, +1, -1, from, to, false);
            if (lower) band_half(cx, cy, -1, +1, from, to, true);
            // A door mark needs both halves, as it lies between their two edges.
            if (upper && lower) door_marks(cx, cy, low, true);
            any_band = upper || lower;
        }
        if (high != 4 && (ne || sw)) {
            kest_rgb from = base(x - 1, y + 1), to = base(x + 1, y - 1);
            bool upper = !nw || (above != 0 && left != 0);
            bool lower = !se || (below != 0 && right != 0);
            if (upper) band_half(cx, cy, -1, -1, from, to, true);
            if (lower) band_half(cx, cy, +1, +1, from, to, false);
            if (upper && lower) door_marks(cx, cy, high, false);
            any_band = any_band || upper || lower;
        }
        // A band replaces the wall corner. Without one, each adjoining link with a non-zero value
        // gets a white arm from the centre, on the same three pixel rows or columns that barrier()
        // uses for a wall.
        if (any_band) return;
        int32_t cell_left = x * cs_, cell_top = y * cs_;
        int32_t cell_right = cell_left + cs_ - 1, cell_bottom = cell_top + cs_ - 1;
        for (int32_t i = 0; i < 3; ++i) {
            if (grid_.inside(x, y - 1) && above) map_.DrawLine(cx + i, cy, cx + i, cell_top, kest_automap_wall);
            if (grid_.inside(x, y + 1) && below) map_.DrawLine(cx + i, cy, cx + i, cell_bottom, kest_automap_wall);
            if (grid_.inside(x - 1, y) && left) map_.DrawLine(cx, cy + i, cell_left, cy + i, kest_automap_wall);
            if (grid_.inside(x + 1, y) && right) map_.DrawLine(cx, cy + i, cell_right, cy + i, kest_automap_wall);
        }
    }

    // --- layer 4: room markers ---
    struct marker {
        // A shape has n vertices on a circle and joins each to the one k places further on. {3, 8}
        // visits 0, 3, 6, 1, 4, 7, 2, 5, while k = 1 gives a plain polygon. k and n must share no
        // factor, or some vertices are never reached.
        int32_t k, n;
        kest_rgb colour;
    };

    // Returns one marker at most, so the order of tests is a priority: d1 before d3, then the
    // order of d3_bits. A room with d3 = 0x28 gets table[4], because 0x20 is tested before 0x8.
    static const marker* marker_for(const kest_automap_cell& room) {
        static const marker star8{3, 8, kest_rgb(0, 0, 0)};
        static const marker table[] = {
            {1, 3, kest_rgb(255, 255, 0)}, {1, 4, kest_rgb(0, 255, 0)},   {1, 5, kest_rgb(255, 0, 0)},
            {2, 7, kest_rgb(0, 255, 255)}, {2, 5, kest_rgb(5, 170, 255)}, {1, 8, kest_rgb(255, 0, 255)},
            {1, 6, kest_rgb(255, 167, 0)},
        };
        if (room.d1 & 0x1) return &star8;
        if (room.d1 & 0x20) return &table[0];
        const int32_t d3_bits[] = {0x1, 0x2, 0x4, 0x20, 0x10, 0x8};
        for (int32_t i = 0; i < 6; ++i) {
            if (room.d3 & d3_bits[i]) return &table[i + 1];
        }
        return nullptr;
    }

    void draw_shape(int32_t cx, int32_t cy, const marker& m) {
        double radius = cs_ - 2;
        // Room for eight vertices, the largest n in the marker table; a larger shape needs a
        // larger array.
        kest_point points[8];
        for (int32_t i = 0; i < m.n; ++i) {
            int32_t vertex = (i * m.k) % m.n;
            // Angle 0 is straight up and angles grow clockwise, hence sine for x and a subtracted
            // cosine for y.
            double angle = 2.0 * M_PI * vertex / m.n;
            points[i] = {cx + static_cast<int32_t>(std::lround(radius * std::sin(angle))),
                         cy - static_cast<int32_t>(std::lround(radius * std::cos(angle)))};
        }
        map_.DrawPolygon(m.n, points, 0, 0, m.colour, m.colour);
    }

    void chevron(int32_t cx, int32_t tip_y, int32_t direction) {
        // The arms run from the tip in the given direction, so +1 makes the chevron point up and
        // -1 down. The second pass, one pixel further along, thickens it.
        int32_t arm = cs_ / 3;
        for (int32_t t = 0; t < 2; ++t) {
            int32_t y = tip_y + direction * t;
            map_.DrawLine(cx, y, cx - arm, y + direction * arm, black);
            map_.DrawLine(cx, y, cx + arm, y + direction * arm, black);
        }
    }

    void paint_markers() {
        for (int32_t y = 1; y < N; y += 2) {
            for (int32_t x = 1; x < N; x += 2) {
                const kest_automap_cell& room = grid_.get(x, y);
                if (room.d2 == 0) continue;
                int32_t cx = x * cs_ + half_ + 1, cy = y * cs_ + half_ + 1;
                if (const marker* m = marker_for(room)) draw_shape(cx, cy, *m);
                // The room with this flag shows its star alone, without the chevrons below.
                if (room.d1 & 0x1) continue;
                int32_t r = cs_ - 2;
                if (room.d1 & 0x8) chevron(cx, cy - r, +1);
                if (room.d1 & 0x10) chevron(cx, cy + r, -1);
            }
        }
    }

    // --- layer 5: link barriers ---
    void barrier(int32_t value, bool horizontal, int32_t fixed, int32_t from, int32_t to) {
        auto line = [&](int32_t at, const kest_rgb& colour) {
            if (horizontal) {
                map_.DrawLine(from, at, to, at, colour);
            } else {
                map_.DrawLine(at, from, at, to, colour);
            }
        };
        // Doors are one pixel thick and walls three, centred on the fixed coordinate. Other values
        // draw nothing here, although any non-zero value counts as a barrier in paint_crossing().
        if (value == 2) line(fixed, kest_automap_door_open);
        if (value == 3) line(fixed, kest_automap_door_closed);
        if (value == 4) {
            for (int32_t d = -1; d <= 1; ++d) line(fixed + d, kest_automap_wall);
        }
    }

    void paint_barriers() {
        for (int32_t y = 0; y < N; y += 2) {
            for (int32_t x = 1; x < N; x += 2) {
                barrier(grid_.link(x, y), true, y * cs_ + half_ + 1, x * cs_ + 1, x * cs_ + cs_);
            }
        }
        for (int32_t y = 1; y < N; y += 2) {
            for (int32_t x = 0; x < N; x += 2) {
                barrier(grid_.link(x, y), false, x * cs_ + half_ + 1, y * cs_ + 1, y * cs_ + cs_);
            }
        }
    }

    kest_bitmap& map_;
    const kest_automap_grid& grid_;
    const kest_terrain_color_table& colors_;
    int32_t cs_;
    int32_t half_;
};

}  // namespace

void kest_paint_automap(kest_bitmap& map, const kest_automap_grid& grid, const kest_terrain_color_table& colors,
                        int32_t cs, bool playing) {
    // The layers skip absent rooms and leave their pixels as they are, so the background has to be
    // black beforehand.
    map.Clear(black);
    if (!playing) return;
    map_painter(map, grid, colors, cs).paint();
}
