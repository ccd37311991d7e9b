/*
 * Pins down the drawing primitives of the bitmap to exact pixels: memory layout, lines, gradients,
 * shapes, copies, glyphs and edges. A typical test clears a small bitmap to black, draws, and
 * compares single pixels, the set from marked() or the text from picture(). Clipping is checked by
 * drawing partly or wholly outside and looking for stray pixels. Expected colours include the
 * rounding of the integer arithmetic, so a more exact formula would also fail here.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "draw/bitmap.h"
#include "draw/glyph_table.h"
#include "support/log_capture.h"

namespace {

const kest_rgb black(0, 0, 0);
const kest_rgb white(255, 255, 255);
const kest_rgb red(255, 0, 0);
const kest_rgb blue(0, 0, 255);

// The pixels of a bitmap that are not the background colour, as (x, y) pairs.
std::set<std::pair<int, int>> marked(const kest_bitmap& b, const kest_rgb& background = black) {
    // Comparing sets leaves drawing order out, so a line drawn from either end can be held against
    // one expected set. Alpha takes no part in the comparison, which is why it has checks of its
    // own.
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < b.height(); y++)
        for (int x = 0; x < b.width(); x++)
            if (!(b.GetPixel(x, y) == background)) out.insert({x, y});
    return out;
}

// Picture rows as text: '#' where the pixel differs from black, '.' elsewhere.
std::string picture(const kest_bitmap& b) {
    std::string s;
    for (int y = 0; y < b.height(); y++) {
        // Any colour but black becomes '#', so a picture proves the shape and not the shade; glyph
        // ink of 254 looks the same as 255.
        for (int x = 0; x < b.width(); x++) s += b.GetPixel(x, y) == black ? '.' : '#';
        s += '\n';
    }
    return s;
}

}  // namespace

TEST(bitmap, construction_and_memory_order) {
    kest_bitmap d;
    EXPECT_EQ(d.width(), 16);
    EXPECT_EQ(d.height(), 16);
    kest_bitmap b(3, 2);
    // Three pixels of four bytes, with no padding at the end of the row.
    EXPECT_EQ(b.stride(), 12);
    EXPECT_EQ(b.GetAlpha(2, 1), 255);
    b.SetPixel(1, 0, kest_rgb(10, 20, 30));
    // Pixel (1, 0) starts four bytes in.
    const uint8_t* p = b.data() + 4;
    EXPECT_EQ(p[0], 30);  // blue, green, red, alpha
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[2], 10);
    EXPECT_EQ(p[3], 255);
    // A negative width becomes 0 instead of reaching the size calculation, and drawing on such a
    // bitmap must do nothing.
    kest_bitmap negative(-5, 4);
    EXPECT_EQ(negative.width(), 0);
    negative.Clear(red);  // nothing to write, nothing to crash
    negative.DrawLine(-3, 0, 3, 0, red);
}

TEST(bitmap, set_pixel_keeps_alpha_and_fills_set_it) {
    kest_bitmap b(4, 4);
    b.data()[3] = 7;  // alpha of (0, 0)
    b.SetPixel(0, 0, red);
    EXPECT_EQ(b.GetAlpha(0, 0), 7);
    EXPECT_EQ(b.GetPixel(0, 0), red);
    b.DrawFilledRectangle(0, 0, 1, 1, blue);
    EXPECT_EQ(b.GetAlpha(0, 0), 255);
    // Coordinates just past the left, right and bottom edges are ignored; unchecked, x = 4 in row
    // 0 would land on the first pixel of row 1.
    b.SetPixel(-1, 0, red);
    b.SetPixel(4, 0, red);
    b.SetPixel(0, 4, red);
    // The bitmap was not cleared first, so the count of 4 also relies on a new bitmap being black.
    EXPECT_EQ(marked(b).size(), 4u);  // only the rectangle
}

TEST(bitmap, lines_include_both_ends_in_either_direction) {
    // With slope one half, (0, 0) to (4, 2) passes midway between two rows at x = 1 and x = 3.
    // Both ties go to the smaller y, and must do so from either end, or the backward line would
    // differ.
    struct row {
        int x0, y0, x1, y1;
        std::set<std::pair<int, int>> pixels;
    } rows[] = {
        {2, 2, 2, 2, {{2, 2}}},
        {0, 0, 4, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {0, 0, 2, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
        {0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
    };
    for (const row& r : rows) {
        kest_bitmap forward(6, 6), backward(6, 6);
        forward.Clear(black);
        backward.Clear(black);
        forward.DrawLine(r.x0, r.y0, r.x1, r.y1, white);
        backward.DrawLine(r.x1, r.y1, r.x0, r.y0, white);
        EXPECT_EQ(marked(forward), r.pixels) << r.x0 << "," << r.y0 << " to " << r.x1 << "," << r.y1;
        EXPECT_EQ(marked(backward), r.pixels) << "reversed";
    }
}

TEST(bitmap, lines_clip_at_every_edge_and_far_end_points_are_cheap) {
    kest_bitmap b(5, 5);
    b.Clear(black);
    b.DrawLine(-3, 2, 7, 2, white);   // crosses left and right
    b.DrawLine(2, -4, 2, 9, white);   // crosses top and bottom
    EXPECT_EQ(picture(b),
              "..#..\n"
              "..#..\n"
              "#####\n"
              "..#..\n"
              "..#..\n");
    // A line whose far end is two billion pixels away still lands on the
    // same pixels near the bitmap as the exact walk would.
    kest_bitmap far(8, 8), near(8, 8);
    far.Clear(black);
    near.Clear(black);
    // Both lines have slope one half, so their first 8 columns agree. The x distance fits in 32
    // bits but twice that does not, so arithmetic that doubles it needs a wider type.
    far.DrawLine(0, 0, 2000000000, 1000000000, white);
    near.DrawLine(0, 0, 20, 10, white);
    EXPECT_EQ(picture(far), picture(near));
}

TEST(bitmap, gradient_line_runs_from_a_towards_b) {
    kest_bitmap b(4, 1);
    b.Clear(black);
    // The step is in 1/256ths and is divided by the 4 pixels, not the 3 gaps: 16320 * 3 / 256 =
    // 191, so the last pixel stops short of white.
    b.DrawGradientLine(0, 0, 3, 0, black, white);  // step 255 * 256 / 4 = 16320
    EXPECT_EQ(b.GetPixel(0, 0), black);
    EXPECT_EQ(b.GetPixel(1, 0).red, 63);
    EXPECT_EQ(b.GetPixel(2, 0).red, 127);
    EXPECT_EQ(b.GetPixel(3, 0).red, 191);
    // The first colour stays with the first point given, so swapping the ends of a gradient line
    // changes the result, unlike with a plain line.
    b.DrawGradientLine(3, 0, 0, 0, black, white);  // the other direction starts at the right
    EXPECT_EQ(b.GetPixel(3, 0), black);
    EXPECT_EQ(b.GetPixel(0, 0).red, 191);
}

TEST(bitmap, rectangles_sort_their_corners_and_clip) {
    kest_bitmap a(6, 4), b(6, 4);
    a.Clear(black);
    b.Clear(black);
    a.DrawFilledRectangle(1, 1, 3, 2, white);
    b.DrawFilledRectangle(3, 2, 1, 1, white);
    EXPECT_EQ(picture(a), picture(b));
    EXPECT_EQ(marked(a).size(), 6u);

    kest_bitmap c(6, 4);
    c.Clear(black);
    // A rectangle wholly outside has to be rejected; merely clamping its corners to the bitmap
    // would paint column 0 here and row 0 in the next call.
    c.DrawFilledRectangle(-10, 0, -1, 3, white);  // wholly left of x = 0
    c.DrawFilledRectangle(0, -9, 5, -1, white);   // wholly above
    EXPECT_TRUE(marked(c).empty());
    c.DrawFilledRectangle(4, 2, 100, 100, white);  // crosses right and bottom
    EXPECT_EQ(picture(c),
              "......\n"
              "......\n"
              "....##\n"
              "....##\n");
}

TEST(bitmap, gradient_rectangles) {
    kest_bitmap b(3, 2);
    b.Clear(black);
    // Three columns are divided by 4 and the first already gets one step, so neither end colour
    // appears. The gradient line differs: its first pixel is exactly the first colour.
    b.DrawXGradientRectangle(0, 0, 2, 1, black, white);  // n = 4: 63, 127, 191
    for (int y = 0; y < 2; y++) {
        EXPECT_EQ(b.GetPixel(0, y), kest_rgb(63, 63, 63));
        EXPECT_EQ(b.GetPixel(1, y), kest_rgb(127, 127, 127));
        EXPECT_EQ(b.GetPixel(2, y), kest_rgb(191, 191, 191));
    }
    // Clipped on the left: the visible columns keep their place in the full gradient.
    kest_bitmap c(2, 1);
    c.Clear(black);
    // The full rectangle spans columns -1 to 1. The hidden one would have had 63, so the visible
    // ones go on with 127 and 191 instead of starting again.
    c.DrawXGradientRectangle(-1, 0, 1, 0, black, white);
    EXPECT_EQ(c.GetPixel(0, 0).green, 127);
    EXPECT_EQ(c.GetPixel(1, 0).green, 191);

    kest_bitmap v(1, 3);
    v.Clear(black);
    // The corners are sorted but the colours are not swapped with them: the first colour belongs
    // to the top row, whichever corner comes first.
    v.DrawYGradientRectangle(0, 2, 0, 0, kest_rgb(0, 0, 255), kest_rgb(0, 0, 0));  // corners given upside down
    EXPECT_EQ(v.GetPixel(0, 0).blue, 191);
    EXPECT_EQ(v.GetPixel(0, 1).blue, 127);
    EXPECT_EQ(v.GetPixel(0, 2).blue, 63);
    v.DrawYGradientRectangle(0, 5, 0, 9, white, white);  // below the bitmap: nothing
    EXPECT_EQ(v.GetPixel(0, 2).blue, 63);
}

TEST(bitmap, circles_by_radius) {
    struct row {
        double radius;
        const char* picture;
    } rows[] = {
        {0.0, ".....\n.....\n..#..\n.....\n.....\n"},
        {-3.0, ".....\n.....\n..#..\n.....\n.....\n"},
        {1.0, ".....\n..#..\n.###.\n..#..\n.....\n"},   // S = 1
        {1.5, ".....\n.###.\n.###.\n.###.\n.....\n"},   // S = 3
        {2.0, ".###.\n#####\n#####\n#####\n.###.\n"},   // S = 5: rows of half width 1, 2, 2, 2, 1
        {50000.0, ".....\n.....\n.....\n.....\n.....\n"},  // too big: nothing
    };
    // A radius of zero or less still marks the centre, while 50000 draws nothing although such a
    // circle would cover the whole bitmap.
    for (const row& r : rows) {
        kest_bitmap b(5, 5);
        b.Clear(black);
        b.DrawFilledCircle(2, 2, r.radius, white);
        EXPECT_EQ(picture(b), r.picture) << "radius " << r.radius;
    }
    kest_bitmap edge(3, 3);
    edge.Clear(black);
    edge.DrawFilledCircle(0, 0, 2.0, white);  // centre in the corner: clipped quarter
    // This is the lower right quarter of the radius 2 picture, from its centre row down: half
    // widths 2, 2 and 1.
    EXPECT_EQ(picture(edge), "###\n###\n##.\n");
}

TEST(bitmap, polygons) {
    kest_bitmap b(7, 7);
    b.Clear(black);
    kest_point diamond[] = {{3, 0}, {6, 3}, {3, 6}, {0, 3}};
    // The outline colour comes before the fill colour, after the x and y offset.
    b.DrawPolygon(4, diamond, 0, 0, red, white);
    EXPECT_EQ(b.GetPixel(3, 3), white);   // inside
    EXPECT_EQ(b.GetPixel(1, 3), white);
    EXPECT_EQ(b.GetPixel(0, 3), red);     // outline drawn last
    EXPECT_EQ(b.GetPixel(3, 0), red);
    EXPECT_EQ(b.GetPixel(0, 0), black);   // outside
    EXPECT_EQ(b.GetPixel(6, 6), black);

    kest_bitmap shifted(7, 7);
    shifted.Clear(black);
    kest_point square[] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    // The offset moves corners 0 to 2 onto 4 to 6, so the square ends exactly in the last row and
    // column.
    shifted.DrawPolygon(4, square, 4, 4, white, white);
    EXPECT_EQ(picture(shifted),
              ".......\n.......\n.......\n.......\n"
              "....###\n....###\n....###\n");

    // Must exist before the rejected calls so that their messages are captured.
    log_capture log;
    kest_point many[1000] = {};
    kest_bitmap c(4, 4);
    c.Clear(black);
    c.DrawPolygon(2, square, 0, 0, white, white);
    c.DrawPolygon(1000, many, 0, 0, white, white);
    // A rejected polygon leaves no partial outline: even the two-point call, which could have
    // drawn a line, marks nothing.
    EXPECT_TRUE(marked(c).empty());
    EXPECT_EQ(log.text(),
              "Error in kest_bitmap::DrawPolygon(), only got 2 points, need a minimum of 3.\n"
              "Error in kest_bitmap::DrawPolygon(), got 1000 points, max is 1000.\n");
}

TEST(bitmap, copies_clip_and_blend_alpha) {
    kest_bitmap src(2, 2);
    src.Clear(kest_rgb(200, 100, 50));
    // Byte 3 of each pixel is its alpha; Clear had made the pixels opaque.
    for (int i = 0; i < 4; i++) src.data()[i * 4 + 3] = 128;

    kest_bitmap d(3, 3);
    d.Clear(white);
    d.DrawBitmapUseAlpha(src, 2, 2);  // only the top-left source pixel fits
    // Alpha 128 halves the source from 200, 100, 50 to 100, 50, 25, and the white underneath adds
    // nothing; mixing with it would have left red near 227. The result is stored opaque.
    EXPECT_EQ(d.GetPixel(2, 2), kest_rgb(100, 50, 25));
    EXPECT_EQ(d.GetAlpha(2, 2), 255);
    EXPECT_EQ(d.GetPixel(1, 2), white);

    kest_bitmap e(3, 3);
    e.Clear(black);
    src.SetPixel(1, 1, blue);
    // Source pixel (1, 1) lands on (0, 0). Its alpha of 128, kept by SetPixel, is copied along
    // with the colour.
    e.DrawBitmapIgnoreAlpha(src, -1, -1);  // negative position cuts the source's left and top
    EXPECT_EQ(e.GetPixel(0, 0), blue);
    EXPECT_EQ(e.GetAlpha(0, 0), 128);
    EXPECT_EQ(e.GetPixel(1, 0), black);
    e.DrawBitmapIgnoreAlpha(src, 3, 0);  // past the right edge: nothing
    // Two rows up moves the two-row source just out of the bitmap.
    e.DrawBitmapIgnoreAlpha(src, 0, -2);
    EXPECT_EQ(marked(e).size(), 1u);
}

TEST(bitmap, glyphs_blend_with_a_divisor_of_256) {
    kest_bitmap glyph(2, 1);
    glyph.Clear(black);
    // Ink strength is read from the green channel, so red and blue can stay 0 here.
    glyph.SetPixel(0, 0, kest_rgb(0, 255, 0));  // full ink; (1, 0) is background

    kest_bitmap b(3, 1);
    b.Clear(kest_rgb(9, 9, 9));
    b.DrawTextGlyph(glyph, 0, 0, white, black);
    // Full ink is 255 * 255 / 256 = 254, one short of the text colour.
    EXPECT_EQ(b.GetPixel(0, 0), kest_rgb(254, 254, 254));
    // The opaque variant paints the background where there is no ink, so the 9s remain only beyond
    // the glyph.
    EXPECT_EQ(b.GetPixel(1, 0), black);  // background exactly
    EXPECT_EQ(b.GetPixel(2, 0), kest_rgb(9, 9, 9));

    glyph.SetPixel(0, 0, kest_rgb(0, 128, 0));
    b.Clear(kest_rgb(100, 0, 200));
    b.DrawTextGlyphTransparent(glyph, 1, 0, kest_rgb(200, 0, 0));
    // (128 * 200 + 127 * 100) / 256 = 149; (127 * 200) / 256 = 99
    EXPECT_EQ(b.GetPixel(1, 0), kest_rgb(149, 0, 99));
    EXPECT_EQ(b.GetPixel(2, 0), kest_rgb(100, 0, 200));  // t = 0 leaves it
}

TEST(bitmap, text_runs_use_the_glyph_table) {
    kest_glyph_table font;
    auto make = [](int w) {
        auto g = std::make_unique<kest_bitmap>(w, 2);
        g->Clear(kest_rgb(0, 255, 0));
        return g;
    };
    font.set_glyph('a', make(2));
    font.set_glyph('b', make(3));
    EXPECT_EQ(font.glyph_width('b'), 3);
    EXPECT_EQ(font.glyph_width(7), 0);

    kest_bitmap b(8, 2);
    b.Clear(black);
    // From x = 1, 'a' takes columns 1 and 2 and 'b' columns 3 to 5; a character without a glyph
    // draws nothing and does not advance.
    b.DrawText(font, "a?b\xE1", 1, 0, white, black);  // no glyph for '?' nor byte 0xE1 ('a' in its low bits)
    EXPECT_EQ(picture(b), ".#####..\n.#####..\n");
    // Starting from -1 shows that both results are written, also for the empty text, whose height
    // is 0 and not the font's.
    int32_t w = -1, h = -1;
    b.GetTextExtent(font, "ab?", &w, &h);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 2);
    b.GetTextExtent(font, "", &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);

    kest_bitmap c(4, 2);
    c.Clear(black);
    c.DrawText(font, "ab", 0, 3, white, black);  // below the bitmap
    // A null text is accepted and draws nothing.
    c.DrawTextTransparent(font, nullptr, 0, 0, white);
    // The 3 by 2 glyph covers columns -2 to 0 and rows -1 to 0, which leaves one pixel at (0, 0).
    c.DrawTextTransparent(font, "b", -2, -1, white);  // partly outside top-left
    EXPECT_EQ(picture(c), "#...\n....\n");
}

TEST(bitmap, edges_and_highlight_frame) {
    kest_bitmap b(4, 3);
    b.Clear(black);
    // Without colours given, an edge is white outside with a grey line inside it. Edges that were
    // not asked for stay untouched, as (3, 0) shows.
    b.DrawEdges(KEST_EDGE_LEFT | KEST_EDGE_BOTTOM, nullptr, nullptr);
    EXPECT_EQ(b.GetPixel(0, 0), white);
    EXPECT_EQ(b.GetPixel(1, 0), kest_rgb(128, 128, 128));
    EXPECT_EQ(b.GetPixel(3, 2), white);
    EXPECT_EQ(b.GetPixel(3, 0), black);
    const kest_rgb green(0, 200, 0);
    b.DrawEdges(KEST_EDGE_RIGHT | KEST_EDGE_TOP, &green, nullptr);
    // Column 3 is the outer line of the right edge and column 2 the inner one.
    EXPECT_EQ(b.GetPixel(3, 1), green);
    EXPECT_EQ(b.GetPixel(2, 1), green);  // B took A's value
    EXPECT_EQ(b.GetPixel(1, 0), green);

    kest_bitmap f(4, 3);
    f.Clear(black);
    f.DrawHighlightFrame(white);
    // The frame leaves the four corner pixels as they were, which gives it a rounded look.
    EXPECT_EQ(picture(f), ".##.\n#..#\n.##.\n");
}
