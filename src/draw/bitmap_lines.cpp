// Lines, bevel edges and the highlight frame.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "draw/bitmap.h"

namespace {

// Bresenham from (x0, y0) towards (x1, y1): the longer axis (x when dx > dy)
// moves one pixel per step; the error term starts at half the longer extent,
// loses the shorter extent per step and, when it goes negative, the other
// axis moves one pixel and the longer extent is added back. visit(k, x, y)
// is called for step k = 0..longer, but only for steps whose coordinate on
// the longer axis lies inside 0..major_size-1, so far-away end points cost
// nothing; the other axis is left for the caller to clip.
template <typename Visit>
void walk_line(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int32_t width, int32_t height, Visit visit) {
    int64_t dx = x1 > x0 ? x1 - x0 : x0 - x1;
    int64_t dy = y1 > y0 ? y1 - y0 : y0 - y1;
    bool x_major = dx > dy;
    int64_t longer = x_major ? dx : dy;
    int64_t shorter = x_major ? dy : dx;
    int64_t major = x_major ? x0 : y0;
    int64_t minor = x_major ? y0 : x0;
    int64_t major_step = (x_major ? x1 >= x0 : y1 >= y0) ? 1 : -1;
    int64_t minor_step = (x_major ? y1 >= y0 : x1 >= x0) ? 1 : -1;
    int64_t major_size = x_major ? width : height;

    int64_t k_lo = 0, k_hi = longer;
    if (major_step > 0) {
        k_lo = std::max<int64_t>(k_lo, -major);
        k_hi = std::min<int64_t>(k_hi, major_size - 1 - major);
    } else {
        k_lo = std::max<int64_t>(k_lo, major - (major_size - 1));
        k_hi = std::min<int64_t>(k_hi, major);
    }
    if (k_lo > k_hi) return;

    // Jump to step k_lo: the other axis has moved m times, the smallest m that
    // keeps the error term non-negative.
    int64_t error = longer / 2;
    int64_t m = 0;
    if (k_lo > 0 && longer > 0) {
        int64_t owed = k_lo * shorter - error;
        if (owed > 0) m = (owed + longer - 1) / longer;
        error += m * longer - k_lo * shorter;
    }
    minor += m * minor_step;
    major += k_lo * major_step;
    for (int64_t k = k_lo; k <= k_hi; k++) {
        if (x_major) visit(k, major, minor);
        else visit(k, minor, major);
        major += major_step;
        error -= shorter;
        if (error < 0) {
            minor += minor_step;
            error += longer;
        }
    }
}

}  // namespace

void kest_bitmap::DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const kest_rgb& color) {
    // Step from the smaller coordinate of the longer axis, so both directions give the same pixels.
    int64_t dx = std::llabs(static_cast<int64_t>(x1) - x0);
    int64_t dy = std::llabs(static_cast<int64_t>(y1) - y0);
    if (dx > dy ? x0 > x1 : y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    walk_line(x0, y0, x1, y1, width_, height_, [&](int64_t, int64_t x, int64_t y) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_)
            kest_put_rgb(pixel_at(static_cast<int32_t>(x), static_cast<int32_t>(y)), color.red, color.green,
                         color.blue);
    });
}

void kest_bitmap::DrawGradientLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const kest_rgb& a,
                                   const kest_rgb& b) {
    int64_t dx = std::llabs(static_cast<int64_t>(x1) - x0);
    int64_t dy = std::llabs(static_cast<int64_t>(y1) - y0);
    int64_t steps = (dx > dy ? dx : dy) + 1;
    // 8.8 fixed point per channel, from A towards B (it never quite reaches B).
    int64_t red_step = (b.red - static_cast<int64_t>(a.red)) * 256 / steps;
    int64_t green_step = (b.green - static_cast<int64_t>(a.green)) * 256 / steps;
    int64_t blue_step = (b.blue - static_cast<int64_t>(a.blue)) * 256 / steps;
    walk_line(x0, y0, x1, y1, width_, height_, [&](int64_t k, int64_t x, int64_t y) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        kest_put_rgb(pixel_at(static_cast<int32_t>(x), static_cast<int32_t>(y)),
                     static_cast<int32_t>((a.red * 256LL + red_step * k) >> 8),
                     static_cast<int32_t>((a.green * 256LL + green_step * k) >> 8),
                     static_cast<int32_t>((a.blue * 256LL + blue_step * k) >> 8));
    });
}

void kest_bitmap::DrawEdges(uint32_t flags, const kest_rgb* a, const kest_rgb* b) {
    static const kest_rgb white(255, 255, 255);
    static const kest_rgb grey(128, 128, 128);
    if (!a && !b) {
        a = &white;
        b = &grey;
    } else if (!a) {
        a = b;
    } else if (!b) {
        b = a;
    }
    int32_t right = width_ - 1;
    int32_t bottom = height_ - 1;
    if (flags & KEST_EDGE_LEFT) {
        DrawLine(0, 0, 0, bottom, *a);
        DrawLine(1, 0, 1, bottom, *b);
    }
    if (flags & KEST_EDGE_RIGHT) {
        DrawLine(right, 0, right, bottom, *a);
        DrawLine(right - 1, 0, right - 1, bottom, *b);
    }
    if (flags & KEST_EDGE_TOP) DrawLine(0, 0, right, 0, *a);
    if (flags & KEST_EDGE_BOTTOM) DrawLine(0, bottom, right, bottom, *a);
}

void kest_bitmap::DrawHighlightFrame(const kest_rgb& color) {
    int32_t right = width_ - 1;
    int32_t bottom = height_ - 1;
    DrawLine(0, 1, 0, bottom, color);
    DrawLine(1, 0, right, 0, color);
    DrawLine(right, 1, right, bottom, color);
    DrawLine(1, bottom, right, bottom, color);
    const kest_rgb black(0, 0, 0);
    SetPixel(0, 0, black);
    SetPixel(right, 0, black);
    SetPixel(0, bottom, black);
    SetPixel(right, bottom, black);
}
