// The automap's grid: 23 x 23 cells addressed (x, y), x the column from the
// left, y the row from the top. The cells have four roles by parity:
//   x and y odd   rooms (11 x 11): d0 terrain index, d1 room flags,
//                 d2 presence (non-zero: the room exists; also its texture seed),
//                 d3 marker flags. The player is in the centre room (11, 11).
//   x odd, y even vertical links: v is the barrier between the rooms above and below.
//   x even, y odd horizontal links: v is the barrier between the rooms left and right.
//   x and y even  crossings: v holds two barrier values, bits 0..5 for one
//                 diagonal and bits 16..21 for the other.
#pragma once

#include <cstdint>

struct kest_automap_cell {
    int32_t d0 = 0, d1 = 0, d2 = 0, d3 = 0;
    int32_t v = 0;
    constexpr bool operator==(const kest_automap_cell&) const = default;
};

class kest_automap_grid {
public:
    static constexpr int32_t size = 23;
    static constexpr int32_t centre = 11;

    void clear() { *this = kest_automap_grid(); }
    bool inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < size && y < size; }
    kest_automap_cell& at(int32_t x, int32_t y) { return cells_[y][x]; }
    const kest_automap_cell& at(int32_t x, int32_t y) const { return cells_[y][x]; }
    // A cell outside the grid reads as all zero (an absent room, no barrier).
    const kest_automap_cell& get(int32_t x, int32_t y) const { return inside(x, y) ? cells_[y][x] : empty_; }
    bool room_present(int32_t x, int32_t y) const { return get(x, y).d2 != 0; }
    int32_t link(int32_t x, int32_t y) const { return get(x, y).v; }

    bool operator==(const kest_automap_grid& other) const;

private:
    kest_automap_cell cells_[size][size];
    static const kest_automap_cell empty_;
};
