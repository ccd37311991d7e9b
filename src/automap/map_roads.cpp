// The road layer: brown roads between rooms whose flags ask for them, drawn
// with a seeded wander so the same map always shows the same roads.
#include "automap/map_painter.h"

namespace {

constexpr int32_t N = kest_automap_grid::size;
constexpr int32_t road_wide = 0x2;    // room flag: a wide road leaves this room
constexpr int32_t road_narrow = 0x4;  // room flag: a narrow road leaves this room

// The sideways wander of a road: a seven-state walk whose state gives an
// offset of 0, 1 or 2 pixels (1 at the start).
class road_wander {
public:
    // The low four bits decide: 0 to 3 move down, 12 to 15 move up, and the other half of the
    // values stay put. A move that changes the offset lands on state 0, 3 or 6, so at least two
    // more moves are needed before it changes again. From 3, two moves up go to 4 and then 6, and
    // the way back is 5, then 3.
    void step(int32_t r) {
        int32_t low = r & 15;
        if (low < 4 && state_ > 0) {
            state_ = state_ == 5 ? 3 : state_ == 2 ? 0 : state_ - 1;
        } else if (low > 11 && state_ < 6) {
            state_ = state_ == 1 ? 3 : state_ == 4 ? 6 : state_ + 1;
        }
    }
    // Neighbouring steps differ by one pixel at most, which keeps the road connected.
    int32_t offset() const { return state_ <= 1 ? 0 : state_ <= 4 ? 1 : 2; }

private:
    int32_t state_ = 3;
};

class road_painter {
public:
    road_painter(kest_bitmap& map, const kest_automap_grid& grid, int32_t cs)
        : map_(map), grid_(grid), cs_(cs), half_(cs / 2) {}

    void paint() {
        for (int32_t y = 1; y < N; y += 2) {
            for (int32_t x = 2; x <= 20; x += 2) {
                // Only the value 4 stops a road; it passes through links with door values.
                if (grid_.link(x, y) == 4) continue;
                road(x - 1, y, x + 1, y, seed(x - 1, y) ^ seed(x + 1, y));
            }
        }
        for (int32_t y = 2; y <= 20; y += 2) {
            for (int32_t x = 1; x < N; x += 2) {
                if (grid_.link(x, y) == 4) continue;
                road(x, y - 1, x, y + 1, seed(x, y + 1) ^ (2 * seed(x, y - 1)));
            }
        }
        for (int32_t y = 2; y <= 20; y += 2) {
            for (int32_t x = 2; x <= 20; x += 2) {
                int32_t v = grid_.link(x, y);
                uint32_t crossing_seed = seed(x - 1, y + 1) ^ (2 * seed(x + 1, y - 1));
                if ((v & 0x3F) != 4) road(x - 1, y + 1, x + 1, y - 1, crossing_seed);
                if (((v >> 16) & 0x3F) != 4) road(x - 1, y - 1, x + 1, y + 1, crossing_seed);
            }
        }
    }

private:
    // Unsigned, so that doubling a seed in paint() wraps instead of overflowing.
    uint32_t seed(int32_t x, int32_t y) const { return static_cast<uint32_t>(grid_.get(x, y).d2); }
    // The same centre that paint_markers() uses, so roads end under the room markers.
    int32_t centre_x(int32_t x) const { return x * cs_ + half_ + 1; }
    int32_t centre_y(int32_t y) const { return y * cs_ + half_ + 1; }

    // A road from room a to room b when both rooms want one.
    void road(int32_t ax, int32_t ay, int32_t bx, int32_t by, uint32_t road_seed) {
        if (!grid_.room_present(ax, ay) || !grid_.room_present(bx, by)) return;
        int32_t flags_a = grid_.get(ax, ay).d1, flags_b = grid_.get(bx, by).d1;
        if (!(flags_a & (road_wide | road_narrow)) || !(flags_b & (road_wide | road_narrow))) return;
        // One narrow end makes the whole road narrow: flags 0x2 and 0x4 give a narrow road, 0x6
        // and 0x2 a wide one.
        bool wide = (flags_a & road_wide) && (flags_b & road_wide);
        // A fresh generator for each road keeps its shape independent of how many other roads were
        // drawn before it.
        kest_automap_rand rand(road_seed);
        if (ax != bx && ay != by) {
            diagonal(ax, ay, bx, by, wide, rand);
        } else {
            straight(ax, ay, bx, by, wide, rand);
        }
    }

    // Along x for a horizontal road, along y for a vertical one; the wander is sideways.
    void put(bool horizontal, int32_t along, int32_t centre_line, int32_t side, const kest_rgb& colour) {
        if (horizontal) {
            map_.SetPixel(along, centre_line + side, colour);
        } else {
            map_.SetPixel(centre_line + side, along, colour);
        }
    }

    void straight(int32_t ax, int32_t ay, int32_t bx, int32_t by, bool wide, kest_automap_rand& rand) {
        bool horizontal = ay == by;
        int32_t start = horizontal ? centre_x(ax) : centre_y(ay);
        int32_t line = horizontal ? centre_y(ay) : centre_x(ax);
        // The distance between the centres of two rooms, whose cells are two apart.
        int32_t steps = 2 * cs_;
        road_wander wander;
        if (wide) {
            put(horizontal, start, line, 0, kest_automap_road_centre);
            for (int32_t i = 1; i < steps; ++i) {
                // Turns the offset 0, 1 or 2 into a shift of 1, 0 or -1 around the centre line.
                // The walk advances after drawing, so the first step is still unshifted.
                int32_t side = 1 - wander.offset();
                put(horizontal, start + i, line, side, kest_automap_road_centre);
                put(horizontal, start + i, line, side - 1, kest_automap_road_edge);
                put(horizontal, start + i, line, side + 1, kest_automap_road_edge);
                wander.step(rand.next());
            }
            // The end is pinned to the centre line whatever the wander's state, so that roads meet
            // at the room's centre.
            put(horizontal, start + steps, line, 0, kest_automap_road_centre);
            put(horizontal, start + steps, line, -1, kest_automap_road_edge);
            put(horizontal, start + steps, line, 1, kest_automap_road_edge);
            return;
        }
        for (int32_t i = 0; i <= steps; ++i) {
            // The first two and last two pixels stay on the centre line for the same reason,
            // though the walk goes on underneath.
            bool at_end = i < 2 || i > steps - 2;
            // One value in sixteen leaves a gap. The wander takes a separate draw, made for gaps
            // too, so each pixel uses exactly two numbers.
            if ((rand.next() & 0xF0) != 0) {
                put(horizontal, start + i, line, at_end ? 0 : 1 - wander.offset(), kest_automap_road_centre);
            }
            wander.step(rand.next());
        }
    }

    void diagonal(int32_t ax, int32_t ay, int32_t bx, int32_t by, bool wide, kest_automap_rand& rand) {
        int32_t x0 = centre_x(ax), y0 = centre_y(ay), x1 = centre_x(bx), y1 = centre_y(by);
        if (wide) {
            // The edges come first, since the centre pixels drawn below must cover them where they
            // overlap.
            map_.DrawLine(x0 - 1, y0, x1 - 1, y1, kest_automap_road_edge);
            map_.DrawLine(x0 + 1, y0, x1 + 1, y1, kest_automap_road_edge);
        }
        int32_t sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
        for (int32_t i = 0; i < 2 * cs_; ++i) {
            int32_t x = x0 + sx * i, y = y0 + sy * i;
            map_.SetPixel(x, y, kest_automap_road_centre);
            // Adds one of the two pixels that share a side with both this diagonal pixel and the
            // next, chosen at random. The path then has no corner-only joints and gets a ragged
            // outline.
            if (rand.next() & 1) {
                map_.SetPixel(x + sx, y, kest_automap_road_centre);
            } else {
                map_.SetPixel(x, y + sy, kest_automap_road_centre);
            }
        }
    }

    kest_bitmap& map_;
    const kest_automap_grid& grid_;
    int32_t cs_;
    int32_t half_;
};

}  // namespace

void kest_paint_automap_roads(kest_bitmap& map, const kest_automap_grid& grid, int32_t cs) {
    road_painter(map, grid, cs).paint();
}
