// Paints the whole automap grid into the cached map bitmap, once per decoded
// map text or size change: terrain (squares, gradients between neighbours,
// blended crossings, seeded texture), crossing bands and wall corners, roads,
// room markers and link barriers, in that order.
//
// Cell (x, y) covers pixels x * cs .. x * cs + cs - 1 (and likewise in y); the
// map bitmap is 23 * cs + 1 pixels square. All randomness is seeded from the
// map data, so painting the same grid twice gives the same picture.
#pragma once

#include <cstdint>

#include "automap/map_grid.h"
#include "automap/terrain_colors.h"
#include "draw/bitmap.h"

// The C runtime's rand(): state = state * 214013 + 2531011, output bits 16..30.
class kest_automap_rand {
public:
    explicit kest_automap_rand(uint32_t seed) : state_(seed) {}
    int32_t next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int32_t>((state_ >> 16) & 0x7FFF);
    }

private:
    uint32_t state_;
};

// Map bitmap side for a cell size: 23 * cs + 1.
constexpr int32_t kest_automap_map_side(int32_t cs) { return kest_automap_grid::size * cs + 1; }

// Clears the bitmap to black; outside the playing state that is all.
void kest_paint_automap(kest_bitmap& map, const kest_automap_grid& grid, const kest_terrain_color_table& colors,
                        int32_t cs, bool playing);

// The road layer (map_roads.cpp), drawn by kest_paint_automap after the crossings.
void kest_paint_automap_roads(kest_bitmap& map, const kest_automap_grid& grid, int32_t cs);

// Colours the map uses.
inline constexpr kest_rgb kest_automap_door_open(0, 128, 0);
inline constexpr kest_rgb kest_automap_door_closed(192, 0, 0);
inline constexpr kest_rgb kest_automap_wall(255, 255, 255);
inline constexpr kest_rgb kest_automap_road_centre(92, 51, 23);
inline constexpr kest_rgb kest_automap_road_edge(131, 90, 34);
