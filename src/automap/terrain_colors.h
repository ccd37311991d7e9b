// The automap's terrain colour table, built from the server's last
// room_terrain_metadata message: four parallel lists of 0xRRGGBB colours,
// as many rows as the shortest list. Row t holds, in the message's field
// order, the base colour, a second colour the client does not use, the dark
// colour and the light colour of terrain t.
#pragma once

#include <cstdint>
#include <vector>

#include "draw/rgb.h"

struct kest_terrain_shades {
    kest_rgb base, dark, light;
};

class kest_terrain_color_table {
public:
    // Replaces the table.
    void set(const std::vector<uint32_t>& base, const std::vector<uint32_t>& second,
             const std::vector<uint32_t>& dark, const std::vector<uint32_t>& light);
    int32_t count() const { return static_cast<int32_t>(rows_.size()); }

    // The three colours of terrain t: a dark or light entry of 0 is the base
    // scaled to 85 % or 120 % (each channel, capped at 255). An index outside
    // the table leaves the colours black and returns false.
    bool lookup(int32_t t, kest_terrain_shades& out) const;

private:
    struct row {
        uint32_t base, dark, light;
    };
    std::vector<row> rows_;
};

// The process-wide table the client's automap paints with.
kest_terrain_color_table& kest_terrain_colors();
