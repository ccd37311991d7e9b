// Filled, outlined polygons (the automap draws its room shapes with them).
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/debug_log.h"
#include "draw/bitmap.h"

namespace {

struct polygon_edge {
    int64_t top;
    int64_t bottom;
    double top_x;   // x at the top row
    double slope;   // x change per row
};

}  // namespace

void kest_bitmap::DrawPolygon(int32_t count, const kest_point* points, int32_t offset_x, int32_t offset_y,
                              const kest_rgb& outline, const kest_rgb& fill) {
    if (count < 3 || !points) {
        if (debug_level > 0)
            debug_printf("Error in kest_bitmap::DrawPolygon(), only got %d points, need a minimum of 3.\n", count);
        return;
    }
    if (count >= max_polygon_points) {
        if (debug_level > 0)
            debug_printf("Error in kest_bitmap::DrawPolygon(), got %d points, max is %d.\n", count,
                         max_polygon_points);
        return;
    }

    std::vector<polygon_edge> edges;
    int64_t min_y = INT64_MAX, max_y = INT64_MIN;
    for (int32_t i = 0; i < count; i++) {
        const kest_point& a = points[i];
        const kest_point& b = points[(i + 1) % count];
        int64_t ax = static_cast<int64_t>(a.x) + offset_x, ay = static_cast<int64_t>(a.y) + offset_y;
        int64_t bx = static_cast<int64_t>(b.x) + offset_x, by = static_cast<int64_t>(b.y) + offset_y;
        min_y = std::min({min_y, ay, by});
        max_y = std::max({max_y, ay, by});
        if (ay == by) continue;
        if (ay > by) {
            std::swap(ax, bx);
            std::swap(ay, by);
        }
        edges.push_back({ay, by, static_cast<double>(ax), static_cast<double>(bx - ax) / static_cast<double>(by - ay)});
    }

    // An edge covers the rows from its top up to, not including, its bottom, so
    // a vertex shared by two edges is counted once; the outline drawn afterwards
    // covers the bottom rows. Only rows inside the bitmap are scanned.
    std::vector<double> crossings;
    int64_t first_row = std::max<int64_t>(min_y, 0);
    int64_t last_row = std::min<int64_t>(max_y, height_ - 1);
    for (int64_t y = first_row; y <= last_row; y++) {
        crossings.clear();
        for (const polygon_edge& e : edges)
            if (e.top <= y && y < e.bottom) crossings.push_back(e.top_x + e.slope * static_cast<double>(y - e.top));
        std::sort(crossings.begin(), crossings.end());
        if (crossings.size() % 2 != 0) {
            if (debug_level > 0) debug_printf("Error in DrawPolygon(), unclosed poly for draw line?\n");
            crossings.pop_back();
        }
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            double from = std::clamp(std::trunc(crossings[i]), -1.0, static_cast<double>(width_));
            double to = std::clamp(std::trunc(crossings[i + 1]), -1.0, static_cast<double>(width_));
            fill_span_rect(static_cast<int32_t>(from), static_cast<int32_t>(y), static_cast<int32_t>(to),
                           static_cast<int32_t>(y), fill);
        }
    }

    for (int32_t i = 0; i < count; i++) {
        const kest_point& a = points[i];
        const kest_point& b = points[(i + 1) % count];
        DrawLine(a.x + offset_x, a.y + offset_y, b.x + offset_x, b.y + offset_y, outline);
    }
}
