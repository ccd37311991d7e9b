/*
 * Paints the group panel into a bitmap one member at a time, from the row geometry the member list
 * supplies. For each row the name is drawn first and the bars after it, so a bar covers any text
 * it overlaps. Bar length comes from the row width and arrangement, and the filled share of that
 * length from value and maximum. Alignment, arrangement and inversion are read from one settings
 * object that the row painter holds by reference, as it does the bitmap, so both must outlive it.
 */
#include "panels/group_painter.h"

#include <algorithm>

namespace {

const kest_rgb black(0, 0, 0);
const kest_rgb white(255, 255, 255);
const kest_rgb grey(128, 128, 128);
const kest_rgb dark_grey(64, 64, 64);

struct bar_colours {
    kest_rgb fill;
    kest_rgb line;
};

// A bar at (x, y), length L and height m.
struct bar_place {
    int32_t x, y, length, height;
};

class row_painter {
public:
    row_painter(kest_bitmap& bitmap, const kest_group_paint_settings& settings) : b_(bitmap), s_(settings) {}

    void bar(const bar_place& at, int32_t value, int32_t maximum, const bar_colours& colours, bool boxed) {
        // A stat with neither value nor maximum draws nothing, not even its caps. A value of 0
        // with a positive maximum still gets its empty outline.
        if (value <= 0 && maximum <= 0) return;
        const int32_t x = at.x, y = at.y, L = at.length, m = at.height;
        const bool left = s_.alignment != 2;
        const int32_t n = kest_group_bar_fill(L, value, maximum);
        // The grey centre line goes in first so the painted part covers it and it stays visible
        // only along the empty part.
        if (boxed) b_.DrawLine(x + 1, y - 1 + m / 2, x + L - 2, y - 1 + m / 2, grey);

        // The painted part: what is left, or with inverted bars what is missing.
        bool painted = s_.inverted ? n < L : n > 0;
        // p0 and p1 are the first and last painted columns, and inner is the end that moves with
        // the value. With x 4, L 10 and n 4, a left bar paints 4 to 7, a right bar 10 to 13.
        // Inverted on the left it paints 7 to 13, and the cap drawn later takes column 13, leaving
        // the six missing pixels.
        int32_t p0, p1, inner;
        if (!s_.inverted) {
            p0 = left ? x : x + L - n;
            p1 = left ? x - 1 + n : x + L - 1;
            inner = left ? p1 : p0;
        } else {
            p0 = left ? x - 1 + n : x;
            p1 = left ? x + L - 1 : x + L - n;
            inner = left ? p0 : p1;
        }
        if (painted) {
            // The body lies between the highlight row y and the bottom row y + m - 1. Below height
            // 3 there is no row between them.
            if (m >= 3) b_.DrawFilledRectangle(p0, y + 1, p1, y + m - 2, colours.fill);
            b_.DrawLine(p0, y, p1, y, colours.line);
            b_.SetPixel(inner, y, black);
        }

        if (boxed) {
            int32_t far_end = left ? x + L - 1 : x;
            if (painted) b_.SetPixel(s_.inverted ? far_end : inner, y + m - 2, black);
            // The caps come after the painted part because one of them can share a column with it
            // and has to win.
            int32_t cap_a = left ? x - 1 : x, cap_b = left ? x + L - 1 : x + L;
            b_.DrawLine(cap_a, y - 1, cap_a, y + m - 1, grey);
            b_.DrawLine(cap_b, y - 1, cap_b, y + m - 1, grey);
            return;
        }
        int32_t cap;
        // The single cap stands at the far end of an inverted bar and at the starting end of a
        // normal one.
        if (left) cap = s_.inverted ? x + L - 1 : x - 1;
        else cap = s_.inverted ? x - 1 : x + L;
        b_.DrawLine(cap, s_.inverted ? y : y - 1, cap, y + m - 1, dark_grey);
        if (left) b_.DrawLine(x, y + m - 1, x + L - 2, y + m - 1, dark_grey);
        else if (s_.inverted) b_.DrawLine(x, y + m - 1, x + L - 1, y + m - 1, dark_grey);
        else b_.DrawLine(x + 1, y + m - 1, x + L - 1, y + m - 1, dark_grey);
    }

    void row(const kest_group_member& member, int32_t x, int32_t y, int32_t w, int32_t r, const kest_glyph_table& font) {
        const bool vertical = s_.arrangement != 2;
        const bool tall = member.kind == 0;
        const int32_t L = kest_group_bar_length(w, s_.arrangement);
        name(member, y, w, r, L, tall, font);

        const bar_colours hp{kest_group_hp_fill, kest_group_hp_line};
        const bar_colours mana{kest_group_mana_fill, kest_group_mana_line};
        const bar_colours move{kest_group_move_fill, kest_group_move_line};
        const int32_t bx = x + 3;
        if (!tall) {
            // Rows of other kinds hold two stacked bars, hp and move, in either arrangement. For r
            // = 11, m is 4, so the bars cover y + 1 to y + 4 and y + 6 to y + 9.
            int32_t m = r < 5 ? 1 : (r - 3) / 2;
            bar({bx, y + 1, L, m}, member.hp, member.hp_max, hp, false);
            bar({bx, y + 1 + m + 1, L, m}, member.move, member.move_max, move, false);
        } else if (vertical) {
            // Three bars with one-pixel gaps below a two-pixel margin: r = 16 gives m = 4 and tops
            // at y + 2, y + 7 and y + 12, the last ending on the row's bottom pixel.
            int32_t m = r < 7 ? 1 : (r - 4) / 3;
            bar({bx, y + 2, L, m}, member.hp, member.hp_max, hp, false);
            bar({bx, y + 2 + (m + 1), L, m}, member.mana, member.mana_max, mana, false);
            bar({bx, y + 2 + 2 * (m + 1), L, m}, member.move, member.move_max, move, false);
        } else {
            int32_t m = r < 4 ? 1 : r / 4;
            // Side-by-side bars sit low in the row, under the name. For r = 20, m is 5 and the top
            // is y + 13. Each bar starts L + 3 after the previous one.
            int32_t by = std::max(y + r - 3 * m / 2, 1);
            bar({x + 3, by, L, m}, member.hp, member.hp_max, hp, true);
            bar({x + L + 6, by, L, m}, member.mana, member.mana_max, mana, true);
            bar({x + 2 * L + 9, by, L, m}, member.move, member.move_max, move, true);
        }
    }

private:
    // Positions are bitmap columns and take no x, so they rely on rows starting at x = 1. Stacked
    // bars then fill columns 4 to L + 3, and L + 6 leaves room for the cap. The minimum of 1 keeps
    // a font taller than its row from starting above the bitmap.
    void name(const kest_group_member& member, int32_t y, int32_t w, int32_t r, int32_t L, bool tall,
              const kest_glyph_table& font) {
        const char* text = member.name.c_str();
        int32_t tw = 0, th = 0;
        b_.GetTextExtent(font, text, &tw, &th);
        const bool vertical = s_.arrangement != 2;
        const int32_t centred = std::max(y + (r - th) / 2, 1);
        int32_t nx, ny;
        if (s_.alignment != 2) {
            if (tall && !vertical) {
                nx = 3;
                ny = y;
            } else {
                nx = L + 6;
                ny = tall ? std::max(y + (r - th) / 2 + 1, 1) : centred;
            }
        } else if (vertical) {
            nx = L + 6;
            ny = std::max(y + (r - th) / 2 + 1, 1);
        } else if (!tall) {
            nx = std::max(w - tw, L + 6);
            ny = centred;
        } else {
            nx = w - tw;
            ny = y;
        }
        b_.DrawTextTransparent(font, text, nx, ny, white);
    }

    kest_bitmap& b_;
    const kest_group_paint_settings& s_;
};

}  // namespace

int32_t kest_group_bar_length(int32_t w, int32_t arrangement) {
    // Widened to 64 bits so w * 7 can't overflow. A width of 163 gives 1120 / 16 - 3 = 67 stacked,
    // and 153 gives 150 / 3 - 3 = 47 side by side.
    int64_t length = arrangement == 2 ? (int64_t{w} - 3) / 3 - 3 : (int64_t{w} * 7 - 21) / 16 - 3;
    return static_cast<int32_t>(std::max<int64_t>(1, length));
}

int32_t kest_group_bar_fill(int32_t length, int32_t value, int32_t maximum) {
    // Rounds down: 50 of 200 on length 67 fills 16, and 1 of 200 fills 0. With maximum 0 a
    // positive value fills the bar. The length must not be negative, since std::clamp needs its
    // lower bound first.
    int64_t n = int64_t{length} * value / std::max<int64_t>(maximum, 1);
    return static_cast<int32_t>(std::clamp<int64_t>(n, 0, length));
}

void kest_paint_group(kest_bitmap& bitmap, const kest_group_members& members, const kest_glyph_table& font,
                      const kest_group_paint_settings& settings) {
    bitmap.Clear(black);
    const int32_t width = bitmap.width();
    row_painter painter(bitmap, settings);
    std::vector<kest_group_row> rows = members.row_geometry(settings.rows);
    // The same index addresses rows and members, so row_geometry must return its rows in member
    // order and no more of them than there are members.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].separator_above) bitmap.DrawLine(2, rows[i].top - 3, width - 3, rows[i].top - 3, settings.frame);
        painter.row(members.members()[i], 1, rows[i].top, width - 2, rows[i].height, font);
    }
    bitmap.DrawHighlightFrame(settings.frame);
}
