// The development world's rooms, the ten walking directions, and the map
// text the client's automap decodes (a 23 x 23 grid of rooms and the links
// between them, centred on the player's room).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class direction : int32_t {
    north, east, south, west, northeast, southeast, southwest, northwest, up, down,
};
constexpr int direction_count = 10;

// "north", "n", "neast", "northeast", "ne", ... ("out" is not a direction: it
// means up in the cellar and is resolved by the world). False for anything else.
bool parse_direction(std::string_view word, direction* out);
const char* direction_name(direction d);
direction opposite(direction d);
// The exits bit of the "dirs" key: north 0x1, northeast 0x2, east 0x4, ... up 0x100, down 0x200.
uint32_t direction_exit_bit(direction d);

constexpr int no_room = -1;

struct room {
    const char* name;
    const char* area;          // shown as the automap's title
    const char* description;
    int32_t x, y, level;       // x grows east, y grows south
    bool outdoors;
    int32_t terrain;           // index into the terrain colour table
    const char* music;         // soundpack-relative music file
    std::array<int, direction_count> exits;  // room index or no_room
};

constexpr int room_square = 0;
constexpr int room_gate = 1;
constexpr int room_yard = 2;
constexpr int room_cellar = 3;

const std::vector<room>& world_rooms();
uint32_t room_exit_mask(const room& r);

// Terrain colours of the "room_terrain_metadata" message, 0xRRGGBB per index.
struct terrain_table {
    std::vector<uint32_t> base, second, dark, light;
};
const terrain_table& world_terrain();

// Markers the map shows on a room (its d3 value).
constexpr int32_t marker_player = 0x1;   // another player is there
constexpr int32_t marker_enemy = 0x2;    // an enemy is there

// The map text for a player standing in room `here`, after moving in `moved`
// (null for no movement: look, login). room_markers gives d3 per room index.
std::string build_map_text(int here, const direction* moved, const std::vector<int32_t>& room_markers);
