/*
 * Keeps the terrain colours as packed numbers and unpacks them on each lookup, deriving a darker
 * or lighter shade where none was given.
 */
#include "automap/terrain_colors.h"

#include <algorithm>

namespace {

kest_rgb unpack(uint32_t rgb) {
    return kest_rgb(static_cast<int32_t>((rgb >> 16) & 0xFF), static_cast<int32_t>((rgb >> 8) & 0xFF),
                    static_cast<int32_t>(rgb & 0xFF));
}

// Integer arithmetic with a cap: at 120 percent, 200 becomes 240 and 220 becomes 255 instead of
// 264.
kest_rgb scaled(const kest_rgb& c, int32_t percent) {
    auto channel = [percent](int32_t v) { return std::min(v * percent / 100, 255); };
    return kest_rgb(channel(c.red), channel(c.green), channel(c.blue));
}

}  // namespace

void kest_terrain_color_table::set(const std::vector<uint32_t>& base, const std::vector<uint32_t>& second,
                                   const std::vector<uint32_t>& dark, const std::vector<uint32_t>& light) {
    // The shortest list sets the row count, so no index can run past any of them.
    size_t rows = std::min({base.size(), second.size(), dark.size(), light.size()});
    rows_.clear();
    for (size_t i = 0; i < rows; ++i) rows_.push_back({base[i], dark[i], light[i]});
}

bool kest_terrain_color_table::lookup(int32_t t, kest_terrain_shades& out) const {
    out = kest_terrain_shades{};
    if (t < 0 || t >= count()) return false;
    const row& r = rows_[static_cast<size_t>(t)];
    out.base = unpack(r.base);
    // Zero means no shade was given, so black cannot be set explicitly as a dark or light shade.
    out.dark = r.dark ? unpack(r.dark) : scaled(out.base, 85);
    out.light = r.light ? unpack(r.light) : scaled(out.base, 120);
    return true;
}

kest_terrain_color_table& kest_terrain_colors() {
    static kest_terrain_color_table table;
    return table;
}
