// The map text read back the way the client's automap reads it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "world_rooms.h"

namespace {

struct decoded_map {
    char movement = 0;
    std::vector<std::string> lines;  // after the movement character
    int32_t v(int X, int Y) const {  // link values, by section
        if (Y % 2 == 0 && X % 2 == 1) return lines[Y / 2][X / 2] - 64;            // section 1
        if (Y % 2 == 1 && X % 2 == 0) return lines[12 + Y / 2][X / 2] - 64;       // section 2
        return (lines[23 + Y / 2][X / 2] & 0x3f);                                 // section 2a
    }
    int32_t high(int X, int Y) const { return lines[35 + Y / 2][X / 2] & 0x3f; }  // section 2b
    int32_t d(int X, int Y, int k) const { return lines[47 + Y / 2][(X / 2) * 4 + k] - 64; }
};

decoded_map decode(const std::string& text) {
    decoded_map m;
    m.movement = text[0];
    std::stringstream in(text.substr(1));
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) m.lines.push_back(line);
    return m;
}

TEST(world_rooms_test, map_text_has_every_section_and_the_rooms_around_the_player) {
    const direction north = direction::north;
    std::vector<int32_t> markers(world_rooms().size(), 0);
    markers[room_yard] = marker_enemy;
    decoded_map m = decode(build_map_text(room_gate, &north, markers));

    EXPECT_EQ(m.movement, 'A');
    ASSERT_EQ(m.lines.size(), 12u + 11 + 12 + 12 + 11);
    for (size_t i = 0; i < m.lines.size(); ++i) {
        size_t want = i < 12 ? 11 : i < 23 ? 12 : i < 47 ? 12 : 44;
        EXPECT_EQ(m.lines[i].size(), want) << "line " << i;
        EXPECT_EQ(m.lines[i].find(';'), std::string::npos);  // the text travels inside a tag
    }

    // The gate is the centre room; the square is south of it and the yard south-east.
    EXPECT_EQ(m.d(11, 11, 0), world_rooms()[room_gate].terrain);
    EXPECT_NE(m.d(11, 11, 2), 0);
    EXPECT_EQ(m.d(11, 13, 0), world_rooms()[room_square].terrain);
    EXPECT_EQ(m.d(13, 13, 3), marker_enemy);
    EXPECT_EQ(m.d(13, 11, 2), 0);  // nothing east of the gate
    // The square has stairs down (its chevron flag).
    EXPECT_EQ(m.d(11, 13, 1) & 0x10, 0x10);

    EXPECT_EQ(m.v(11, 12), 0);   // gate-square: open
    EXPECT_EQ(m.v(11, 10), 4);   // north of the gate: wall
    EXPECT_EQ(m.v(12, 13), 0);   // square-yard: open
    EXPECT_EQ(m.v(12, 12), 0);   // gate to yard diagonal (north-west to south-east): open
    EXPECT_EQ(m.high(12, 12), 4);
    EXPECT_EQ(m.v(10, 10), 4);   // no north-west exit from the gate
}

TEST(world_rooms_test, levels_show_only_their_own_rooms_and_mark_the_change) {
    const direction down = direction::down;
    std::string text = build_map_text(room_cellar, &down, {});
    EXPECT_EQ(text.back(), 'B');
    decoded_map m = decode(text.substr(0, text.size() - 1));
    EXPECT_EQ(m.d(11, 11, 0), world_rooms()[room_cellar].terrain);
    EXPECT_EQ(m.d(11, 13, 2), 0);  // the square above is not drawn
    EXPECT_EQ(m.d(11, 11, 1) & 0x8, 0x8);  // stairs up

    const direction up = direction::up;
    EXPECT_EQ(build_map_text(room_square, &up, {}).back(), 'A');
    EXPECT_EQ(build_map_text(room_square, nullptr, {})[0], '@');
}

TEST(world_rooms_test, directions_parse_every_spelling_the_client_sends) {
    const std::pair<const char*, direction> words[] = {
        {"n", direction::north},        {"north", direction::north}, {"neast", direction::northeast},
        {"northeast", direction::northeast}, {"nwest", direction::northwest}, {"sw", direction::southwest},
        {"seast", direction::southeast}, {"u", direction::up},        {"down", direction::down},
    };
    for (const auto& [word, want] : words) {
        direction d{};
        ASSERT_TRUE(parse_direction(word, &d)) << word;
        EXPECT_EQ(d, want) << word;
    }
    direction d{};
    EXPECT_FALSE(parse_direction("out", &d));
    EXPECT_FALSE(parse_direction("North", &d));

    // Every exit leads back the opposite way.
    const auto& rooms = world_rooms();
    for (size_t i = 0; i < rooms.size(); ++i) {
        for (int k = 0; k < direction_count; ++k) {
            if (rooms[i].exits[k] == no_room) continue;
            EXPECT_EQ(rooms[rooms[i].exits[k]].exits[static_cast<int>(opposite(static_cast<direction>(k)))],
                      static_cast<int>(i))
                << rooms[i].name << " " << direction_name(static_cast<direction>(k));
        }
    }
}

}  // namespace
