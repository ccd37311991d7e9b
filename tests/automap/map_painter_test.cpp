#include "automap/map_painter.h"

#include <cstring>

#include <gtest/gtest.h>

#include "automap/automap_model.h"
#include "automap/compass.h"
#include "automap/map_text_fixture.h"
#include "automap/map_text_decoder.h"

namespace {

constexpr int cs = 9, half = 4;

// Terrain 0: explicit dark and light equal to the base, so the texture does not show.
// Terrain 1: dark and light 0, so they are derived from the base (85 % and 120 %).
kest_terrain_color_table two_terrains() {
    kest_terrain_color_table table;
    table.set({0x204080, 0x64C8FA}, {0, 0}, {0x204080, 0}, {0x204080, 0});
    return table;
}

kest_automap_grid decode(const map_text_fixture& map) {
    kest_automap_grid grid;
    std::string text = map.text();
    kest_decode_map_text(text.data(), static_cast<int32_t>(text.size()), grid);
    return grid;
}

kest_bitmap paint(const kest_automap_grid& grid, const kest_terrain_color_table& colors, bool playing = true) {
    kest_bitmap map(kest_automap_map_side(cs), kest_automap_map_side(cs));
    kest_paint_automap(map, grid, colors, cs, playing);
    return map;
}

int count_colour(const kest_bitmap& b, int x0, int y0, int x1, int y1, const kest_rgb& c, int tolerance = 0) {
    int n = 0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            kest_rgb p = b.GetPixel(x, y);
            if (std::abs(p.red - c.red) <= tolerance && std::abs(p.green - c.green) <= tolerance &&
                std::abs(p.blue - c.blue) <= tolerance)
                ++n;
        }
    }
    return n;
}

TEST(TerrainColors, DerivedShadesAndIndexesOutsideTheTable) {
    kest_terrain_color_table table = two_terrains();
    EXPECT_EQ(table.count(), 2);
    kest_terrain_shades s;
    ASSERT_TRUE(table.lookup(1, s));
    EXPECT_EQ(s.base, kest_rgb(0x64, 0xC8, 0xFA));
    EXPECT_EQ(s.dark, kest_rgb(85, 170, 212));      // 100, 200, 250 at 85 %
    EXPECT_EQ(s.light, kest_rgb(120, 240, 255));    // at 120 %, capped at 255
    for (int outside : {2, -1, 1 << 30}) {
        s.base = kest_rgb(1, 2, 3);
        EXPECT_FALSE(table.lookup(outside, s));
        EXPECT_EQ(s.base, kest_rgb(0, 0, 0));
        EXPECT_EQ(s.dark, kest_rgb(0, 0, 0));
        EXPECT_EQ(s.light, kest_rgb(0, 0, 0));
    }
    // The shortest list decides the row count; a new table replaces the old.
    table.set({1, 2, 3}, {1, 2}, {1, 2, 3}, {1, 2, 3});
    EXPECT_EQ(table.count(), 2);
}

TEST(MapPainter, RoomsPaintTheirTerrainWithTexture) {
    kest_terrain_color_table colors = two_terrains();
    kest_automap_grid grid = decode(map_text_fixture().room(5, 5, 0, 0, 3, 0).room(15, 15, 1, 0, 77, 0));
    kest_bitmap map = paint(grid, colors);

    // Room (5, 5): an 18 x 18 square from (5 * 9 - 4 + 1) = 42. Its edges fade
    // towards the absent neighbours (gradients over columns and rows 40..42 and
    // 58..60, blended crossings at the corners); the 15 x 15 inside is its base colour.
    EXPECT_EQ(count_colour(map, 43, 43, 57, 57, kest_rgb(0x20, 0x40, 0x80)), 15 * 15);
    EXPECT_EQ(map.GetPixel(40, 50), kest_rgb(8, 16, 32));   // a quarter of the way from black
    EXPECT_EQ(map.GetPixel(41, 50), kest_rgb(16, 32, 64));  // half
    EXPECT_EQ(map.GetPixel(50, 42), kest_rgb(24, 48, 96));  // three quarters, from above
    EXPECT_EQ(map.GetPixel(50, 39), kest_rgb(0, 0, 0));

    // Room (15, 15): base with light and dark texture dots inside, 15 * 15 / 32 = 7 of each at most.
    int left = 15 * cs - half + 2;
    int base = count_colour(map, left, left, left + 14, left + 14, kest_rgb(0x64, 0xC8, 0xFA));
    int light = count_colour(map, left, left, left + 14, left + 14, kest_rgb(120, 240, 255));
    int dark = count_colour(map, left, left, left + 14, left + 14, kest_rgb(85, 170, 212));
    EXPECT_GT(light, 0);
    EXPECT_GT(dark, 0);
    EXPECT_LE(light + dark, 14);
    EXPECT_EQ(base + light + dark, 15 * 15);
}

TEST(MapPainter, TerrainOutsideTheTablePaintsBlack) {
    kest_terrain_color_table colors = two_terrains();
    kest_automap_grid grid = decode(map_text_fixture().room(5, 5, 9, 0, 3, 0).room(7, 5, 0, 0, 3, 0));
    kest_bitmap map = paint(grid, colors);
    // The room's square, less the edges that gradients and crossings paint over, is black.
    EXPECT_EQ(count_colour(map, 42, 43, 56, 57, kest_rgb(0, 0, 0)), 15 * 15);
    // The gradient between the black room and its neighbour runs from black to the neighbour's base.
    kest_rgb first = map.GetPixel(6 * cs + half, 5 * cs + half);
    EXPECT_LT(first.blue, 0x80);
    EXPECT_GT(first.blue, 0);
}

TEST(MapPainter, LinkBarriersShowDoorsAndWalls) {
    kest_terrain_color_table colors = two_terrains();
    kest_automap_grid grid = decode(map_text_fixture().vertical_link(5, 10, 2).vertical_link(9, 10, 3).horizontal_link(
        10, 5, 4));
    kest_bitmap map = paint(grid, colors);
    int y = 10 * cs + half + 1;
    EXPECT_EQ(count_colour(map, 5 * cs + 1, y, 5 * cs + cs, y, kest_automap_door_open), cs);
    EXPECT_EQ(count_colour(map, 9 * cs + 1, y, 9 * cs + cs, y, kest_automap_door_closed), cs);
    int x = 10 * cs + half + 1;
    EXPECT_EQ(count_colour(map, x - 1, 5 * cs + 1, x + 1, 5 * cs + cs, kest_automap_wall), 3 * cs);
}

TEST(MapPainter, MarkersAndRoadsUseTheirColours) {
    kest_terrain_color_table colors = two_terrains();
    map_text_fixture fixture;
    fixture.room(11, 11, 0, 0x20, 5, 0);                          // yellow triangle
    fixture.room(15, 11, 0, 0, 5, 0x2);                           // red pentagon
    fixture.room(3, 3, 0, 0x2, 5, 0).room(5, 3, 0, 0x2, 9, 0);    // a wide road between them
    kest_bitmap map = paint(decode(fixture), colors);
    auto around = [&](int x, int y, const kest_rgb& c) {
        return count_colour(map, x * cs - half, y * cs - half, x * cs + cs + half, y * cs + cs + half, c);
    };
    EXPECT_GT(around(11, 11, kest_rgb(255, 255, 0)), 10);
    EXPECT_GT(around(15, 11, kest_rgb(255, 0, 0)), 10);
    int road_centre = count_colour(map, 3 * cs, 3 * cs, 5 * cs + cs, 3 * cs + cs, kest_automap_road_centre);
    int road_edge = count_colour(map, 3 * cs, 3 * cs, 5 * cs + cs, 3 * cs + cs, kest_automap_road_edge);
    EXPECT_GE(road_centre, 2 * cs);
    EXPECT_GE(road_edge, 2 * (2 * cs - 1));
}

TEST(MapPainter, SameMapGivesTheSamePictureAndNothingOutsideThePlayingState) {
    kest_terrain_color_table colors = two_terrains();
    map_text_fixture fixture;
    for (int y = 1; y < 23; y += 4)
        for (int x = 1; x < 23; x += 2) fixture.room(x, y, (x + y) % 2, 0x4, x * 7 + y, 0);
    fixture.crossing(10, 10, 2, 3).vertical_link(11, 10, 4);
    kest_automap_grid grid = decode(fixture);
    kest_bitmap first = paint(grid, colors);
    kest_bitmap second = paint(grid, colors);
    ASSERT_EQ(first.width(), second.width());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), static_cast<size_t>(first.stride() * first.height())), 0);
    EXPECT_GT(count_colour(first, 0, 0, first.width() - 1, first.height() - 1, kest_automap_road_centre), 0);

    kest_bitmap not_playing = paint(grid, colors, false);
    EXPECT_EQ(count_colour(not_playing, 0, 0, first.width() - 1, first.height() - 1, kest_rgb(0, 0, 0)),
              first.width() * first.height());
}

// --- the view ---

struct view_fixture {
    kest_terrain_color_table colors = two_terrains();
    kest_automap_model model{cs, &colors};
    kest_bitmap view{model.view_side(), model.view_side()};
    view_fixture() {
        model.set_random([](int32_t) { return 2; });
        model.set_playing(true);
    }
    void show(const map_text_fixture& map, char movement = '@') {
        std::string text = map.text(movement);
        model.queue_socket_data(text.data(), static_cast<int32_t>(text.size()));
    }
    void draw() { model.draw(view, nullptr); }
};

TEST(AutomapView, DiamondMarksThePlayerAtTheCentre) {
    view_fixture f;
    f.show(map_text_fixture());  // no centre room: white
    f.draw();
    int M = f.model.view_side() / 2;
    EXPECT_EQ(f.view.GetPixel(M, M - half), kest_rgb(255, 255, 255));
    EXPECT_EQ(f.view.GetPixel(M + half, M), kest_rgb(255, 255, 255));
    EXPECT_EQ(f.view.GetPixel(M, M - half + 1), kest_rgb(255, 255, 255));
    EXPECT_EQ(f.view.GetPixel(M, M), kest_rgb(0, 0, 0));

    // A centre room of base (0x64, 0xC8, 0xFA): channels below 176 become 255, the others 0.
    f.show(map_text_fixture().room(11, 11, 1, 0, 1, 0));
    f.draw();
    EXPECT_EQ(f.view.GetPixel(M, M + half), kest_rgb(255, 0, 0));
}

// During a slide the view shows the resting picture shifted by the offset.
TEST(AutomapView, SlideOffsetMovesTheMapPicture) {
    view_fixture sliding, resting;
    map_text_fixture map;
    map.room(11, 11, 0, 0, 1, 0).room(13, 11, 1, 0, 2, 0).room(11, 9, 1, 0, 3, 0).horizontal_link(12, 11, 4);
    sliding.show(map, 'B');  // moved east: the map starts 18 pixels to the right and slides back
    resting.show(map);
    sliding.model.animation_tick();
    sliding.model.animation_tick();
    ASSERT_EQ(sliding.model.offset_x(), -12);
    sliding.draw();
    resting.draw();
    int M = resting.model.view_side() / 2;
    int mismatches = 0, base_pixels = 0;
    for (int y = 20; y < 140; ++y) {
        for (int x = 20; x < 140; ++x) {
            if (std::abs(x - M) <= 16 && std::abs(y - M) <= 5) continue;  // the diamond stays at the centre
            if (!(sliding.view.GetPixel(x + 12, y) == resting.view.GetPixel(x, y))) ++mismatches;
            if (resting.view.GetPixel(x, y) == kest_rgb(0x20, 0x40, 0x80)) ++base_pixels;
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(base_pixels, 50);
    while (sliding.model.animation_tick()) {
    }
    sliding.draw();
    EXPECT_EQ(std::memcmp(sliding.view.data(), resting.view.data(),
                          static_cast<size_t>(resting.view.stride() * resting.view.height())),
              0);
}

TEST(AutomapView, LevelAnimationDrawsNestedSquares) {
    view_fixture f;
    std::string text = map_text_fixture().room(11, 11, 0, 0, 1, 0).text('@', 'A');
    f.model.queue_socket_data(text.data(), static_cast<int32_t>(text.size()));
    f.model.animation_tick();  // counter 2
    f.draw();
    int M = f.model.view_side() / 2;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.view.GetPixel(M, M - 2 * cs + i), kest_rgb(255, 255, 255)) << i;
    EXPECT_EQ(f.view.GetPixel(M, M - 2 * cs + 3), kest_rgb(0, 0, 0));
}

TEST(AutomapView, CompassLightsExitsAndTheHoveredArrow) {
    view_fixture f;
    f.show(map_text_fixture());
    f.model.set_exits(0x4 | 0x100);  // east and up
    int S = f.model.view_side(), M = S / 2, A = S * 41 / 100;
    f.model.mouse_enter();
    f.draw();
    EXPECT_EQ(f.view.GetPixel(M + A, M), kest_rgb(32, 64, 32));  // east: exit present
    EXPECT_EQ(f.view.GetPixel(M - A, M), kest_rgb(32, 32, 32));  // west: plain
    EXPECT_EQ(f.view.GetPixel(S * 92 / 100, S * 8 / 100), kest_rgb(32, 64, 32));  // up
    f.model.mouse_motion(M + A, M);
    f.model.mouse_motion(M - A, M);  // hover west, which has no exit
    f.draw();
    EXPECT_EQ(f.view.GetPixel(M - A, M), kest_rgb(64, 32, 32));
    f.model.mouse_motion(M + A, M);
    f.draw();
    EXPECT_EQ(f.view.GetPixel(M + A, M), kest_rgb(64, 160, 64));
    f.model.mouse_leave();
    f.draw();
    EXPECT_EQ(f.view.GetPixel(M + A, M), kest_rgb(0, 0, 0));
}

TEST(AutomapView, BlackOutsideThePlayingState) {
    view_fixture f;
    f.show(map_text_fixture().room(11, 11, 0, 0, 1, 0));
    f.model.set_playing(false);
    f.draw();
    EXPECT_EQ(count_colour(f.view, 0, 0, f.view.width() - 1, f.view.height() - 1, kest_rgb(0, 0, 0)),
              f.view.width() * f.view.height());
}

}  // namespace
