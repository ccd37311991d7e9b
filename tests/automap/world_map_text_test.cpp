// The development server's map texts decoded by the client's decoder: every
// room's map reads without a complaint, the player's room is at the centre
// with its terrain, exits are open links and the other sides walls, and a
// move up or down carries the level character of the zoom.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automap/automap_model.h"
#include "automap/map_text_decoder.h"
#include "support/log_capture.h"
#include "world_rooms.h"

namespace {

TEST(WorldMapText, EveryRoomsMapDecodesCleanlyAroundThePlayer) {
    const std::vector<room>& rooms = world_rooms();
    for (size_t here = 0; here < rooms.size(); ++here) {
        const room& r = rooms[here];
        std::string text = build_map_text(static_cast<int>(here), nullptr, {});
        kest_automap_grid grid;
        log_capture log;
        debug_level = 2;
        kest_map_text_result result = kest_decode_map_text(text.data(), static_cast<int32_t>(text.size()), grid);
        EXPECT_EQ(log.text(), "") << r.name;
        EXPECT_EQ(result.movement, '@') << r.name;
        ASSERT_TRUE(grid.room_present(11, 11)) << r.name;
        EXPECT_EQ(grid.at(11, 11).d0, r.terrain) << r.name;
        // North, east, south and west: an exit is an open link (0), no exit a wall (4).
        const struct {
            direction d;
            int x, y;
        } sides[] = {{direction::north, 11, 10}, {direction::east, 12, 11}, {direction::south, 11, 12},
                     {direction::west, 10, 11}};
        for (const auto& side : sides) {
            bool open = r.exits[static_cast<int>(side.d)] != no_room;
            EXPECT_EQ(grid.at(side.x, side.y).v, open ? 0 : 4) << r.name << " " << direction_name(side.d);
        }
    }
}

TEST(WorldMapText, MovesSlideAndLevelChangesZoom) {
    kest_terrain_color_table colors;
    const struct {
        direction moved;
        int offset_x, offset_y, level_counter;
    } cases[] = {{direction::north, 0, 18, 0}, {direction::east, -18, 0, 0}, {direction::down, 0, 0, 9},
                 {direction::up, 0, 0, 1}};
    for (const auto& c : cases) {
        kest_automap_model model(9, &colors);
        model.set_playing(true);
        std::string text = build_map_text(room_square, &c.moved, {});
        model.queue_socket_data(text.data(), static_cast<int32_t>(text.size()));
        EXPECT_EQ(model.offset_x(), c.offset_x) << direction_name(c.moved);
        EXPECT_EQ(model.offset_y(), c.offset_y) << direction_name(c.moved);
        EXPECT_EQ(model.level_counter(), c.level_counter) << direction_name(c.moved);
    }
}

}  // namespace
