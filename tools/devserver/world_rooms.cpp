/*
 * Holds the fixed world as tables and turns it into the map text for one player. The tables for
 * names, opposites, exit bits and movement characters are indexed by the numeric value of
 * direction, so their rows must stay in enum order. build_map_text places the rooms near the
 * player on a grid, lets each of them mark the links around it, then prints the grid section by
 * section.
 */
#include "world_rooms.h"

#include <cstdlib>

namespace {

struct direction_words {
    direction d;
    const char* name;
    // Holds at most three spellings, because parse_direction stops only at the null.
    const char* words[4];  // accepted spellings, null-terminated list
};

// "neast" and friends are what the client's direction buttons send.
const direction_words directions[direction_count] = {
    {direction::north, "north", {"north", "n", nullptr}},
    {direction::east, "east", {"east", "e", nullptr}},
    {direction::south, "south", {"south", "s", nullptr}},
    {direction::west, "west", {"west", "w", nullptr}},
    {direction::northeast, "northeast", {"northeast", "neast", "ne", nullptr}},
    {direction::southeast, "southeast", {"southeast", "seast", "se", nullptr}},
    {direction::southwest, "southwest", {"southwest", "swest", "sw", nullptr}},
    {direction::northwest, "northwest", {"northwest", "nwest", "nw", nullptr}},
    {direction::up, "up", {"up", "u", nullptr}},
    {direction::down, "down", {"down", "d", nullptr}},
};

constexpr int N = no_room;

// Takes the exits in enum order, so the result can be indexed by direction.
std::array<int, direction_count> exits(int north, int east, int south, int west, int ne, int se, int sw, int nw,
                                       int up, int down) {
    return {north, east, south, west, ne, se, sw, nw, up, down};
}

// A room's position in this list is its index, so the order must match room_square, room_gate,
// room_yard and room_cellar. A passage is entered in both rooms: the square's east exit is the
// yard, the yard's west exit the square.
const std::vector<room> rooms = {
    {"Town Square", "Ormhold Town",
     "Cobbles worn smooth by generations of boots fill the square. A road leads north to the gate,\n"
     "the training yard lies to the east, and worn steps lead down into a cellar.",
     0, 0, 0, true, 1, "music/town", exits(room_gate, room_yard, N, N, N, N, N, N, N, room_cellar)},
    {"North Gate", "Ormhold Town",
     "The town's northern gate stands open. Beyond it the moors roll away under the sky.\n"
     "The square is south of here; a path runs south-east to the training yard.",
     0, -1, 0, true, 2, "music/town", exits(N, N, room_square, N, N, room_yard, N, N, N, N)},
    {"Training Yard", "Ormhold Town",
     "Packed dirt, a rack of wooden swords and a battered training dummy. The square is west,\n"
     "the gate north-west.",
     1, 0, 0, true, 3, "music/town", exits(N, N, N, room_square, N, N, N, room_gate, N, N)},
    {"Damp Cellar", "Under the Square",
     "A low vaulted cellar smelling of old barrels. Steps lead up to the square.",
     0, 0, -1, false, 4, "music/cellar", exits(N, N, N, N, N, N, N, N, room_square, N)},
};

// The lists are base, second, dark and light; a new terrain index needs an entry in each.
const terrain_table terrain = {
    // 0 unknown, 1 cobbles, 2 grass, 3 dirt, 4 stone floor, 5 water
    {0x606060, 0x8c8c8c, 0x3c8c3c, 0x8b6b3e, 0x505064, 0x2050c0},
    {0x606060, 0x8c8c8c, 0x3c8c3c, 0x8b6b3e, 0x505064, 0x2050c0},
    {0, 0, 0x2a6a2a, 0, 0, 0},
    {0, 0, 0, 0, 0x707088, 0},
};

// Room flag bits of the map (d1).
constexpr int32_t flag_road = 0x6;
constexpr int32_t flag_exit_up = 0x8;
constexpr int32_t flag_exit_down = 0x10;

constexpr int grid = 23;
constexpr int view_radius = 5;  // rooms shown on each side of the player

// What a cell stands for depends on its coordinates: both odd is a room (d), one odd is a straight
// link (v), both even is a crossing (v and h).
struct cell {
    int32_t d[4] = {0, 0, 0, 0};
    int32_t v = -1;   // link or crossing low value; -1 until decided
    int32_t h = -1;   // crossing high value
};

// Marks a link as open (an exit crosses it) or, unless already open, as a wall.
void set_link(int32_t& value, bool open) {
    // The two rooms beside a link both report on it. Open overwrites a wall and a wall never
    // overwrites open, so the order of the rooms does not matter.
    if (open) value = 0;
    else if (value < 0) value = 4;
}

// An undecided link (-1) prints as '@', the same as an open one (0); a wall (4) prints as 'D'.
char code(int32_t value) { return static_cast<char>(64 + (value < 0 ? 0 : value)); }

// Up and down have no letter here; build_map_text appends one at the end of the text instead.
const char movement_chars[direction_count] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', '@', '@'};

}  // namespace

// The match is exact and case-sensitive; *out stays untouched when nothing matches.
bool parse_direction(std::string_view word, direction* out) {
    for (const auto& d : directions) {
        for (const char* const* w = d.words; *w; ++w) {
            if (word == *w) {
                *out = d.d;
                return true;
            }
        }
    }
    return false;
}

const char* direction_name(direction d) { return directions[static_cast<int>(d)].name; }

direction opposite(direction d) {
    static const direction table[direction_count] = {
        direction::south, direction::west, direction::north, direction::east, direction::southwest,
        direction::northwest, direction::northeast, direction::southeast, direction::down, direction::up,
    };
    return table[static_cast<int>(d)];
}

// The bits run clockwise from north while the enum lists the four straight directions first, so a
// plain shift by the enum value would give wrong bits.
uint32_t direction_exit_bit(direction d) {
    static const uint32_t bits[direction_count] = {0x1, 0x4, 0x10, 0x40, 0x2, 0x8, 0x20, 0x80, 0x100, 0x200};
    return bits[static_cast<int>(d)];
}

const std::vector<room>& world_rooms() { return rooms; }

// The square has exits north, east and down: 0x1 | 0x4 | 0x200 = 0x205.
uint32_t room_exit_mask(const room& r) {
    uint32_t mask = 0;
    for (int i = 0; i < direction_count; ++i)
        if (r.exits[i] != no_room) mask |= direction_exit_bit(static_cast<direction>(i));
    return mask;
}

const terrain_table& world_terrain() { return terrain; }

// here must be a valid room index, as it is used unchecked.
std::string build_map_text(int here, const direction* moved, const std::vector<int32_t>& room_markers) {
    cell cells[grid][grid];  // [X][Y]
    const room& centre = rooms[here];

    for (size_t i = 0; i < rooms.size(); ++i) {
        const room& r = rooms[i];
        int dx = r.x - centre.x, dy = r.y - centre.y;
        // The level test also keeps the cellar, which shares x and y with the square, from
        // overwriting the square's cell.
        if (r.level != centre.level || std::abs(dx) > view_radius || std::abs(dy) > view_radius) continue;
        // Offsets of -5 to 5 give odd coordinates from 1 to 21, so the neighbours touched below
        // stay within 0 to 22.
        int X = 11 + 2 * dx, Y = 11 + 2 * dy;
        auto has = [&](direction d) { return r.exits[static_cast<int>(d)] != no_room; };

        cell& c = cells[X][Y];
        c.d[0] = r.terrain;
        c.d[1] = (r.outdoors ? flag_road : 0) | (has(direction::up) ? flag_exit_up : 0) |
                 (has(direction::down) ? flag_exit_down : 0);
        // Indexes up to 5 stay printable: 7 + 55 = 62 gives character 126, while index 6 would
        // give 137.
        c.d[2] = 7 + static_cast<int32_t>(i) * 11;  // texture seed, kept printable
        c.d[3] = i < room_markers.size() ? room_markers[i] : 0;

        // With the player in the square (11, 11), the gate is at (11, 9), and both rooms mark the
        // link at (11, 10).
        set_link(cells[X][Y - 1].v, has(direction::north));
        set_link(cells[X][Y + 1].v, has(direction::south));
        set_link(cells[X + 1][Y].v, has(direction::east));
        set_link(cells[X - 1][Y].v, has(direction::west));
        // Crossings: the low value joins north-west and south-east, the high one south-west and north-east.
        set_link(cells[X - 1][Y - 1].v, has(direction::northwest));
        set_link(cells[X + 1][Y + 1].v, has(direction::southeast));
        // Crossing (12, 10) shows why two values are needed: the gate-yard path opens v, while the
        // square's missing north-east exit makes h a wall.
        set_link(cells[X + 1][Y - 1].h, has(direction::northeast));
        set_link(cells[X - 1][Y + 1].h, has(direction::southwest));
    }

    std::string text;
    // The text is 1095 characters, or 1096 after moving up or down, so this avoids regrowth.
    text.reserve(1200);
    text += moved ? movement_chars[static_cast<int>(*moved)] : '@';
    for (int Y = 0; Y < grid; Y += 2) {  // section 1: vertical links
        for (int X = 1; X < grid; X += 2) text += code(cells[X][Y].v);
        text += '\n';
    }
    for (int Y = 1; Y < grid; Y += 2) {  // section 2: horizontal links
        for (int X = 0; X < grid; X += 2) text += code(cells[X][Y].v);
        text += '\n';
    }
    for (int Y = 0; Y < grid; Y += 2) {  // section 2a: crossings, first diagonal
        for (int X = 0; X < grid; X += 2) text += code(cells[X][Y].v);
        text += '\n';
    }
    for (int Y = 0; Y < grid; Y += 2) {  // section 2b: crossings, second diagonal
        for (int X = 0; X < grid; X += 2) text += code(cells[X][Y].h);
        text += '\n';
    }
    for (int Y = 1; Y < grid; Y += 2) {  // section 3: rooms
        for (int X = 1; X < grid; X += 2)
            for (int k = 0; k < 4; ++k) text += code(cells[X][Y].d[k]);
        text += '\n';
    }
    // The leading character is '@' for a vertical move, so this last letter is what tells it from
    // no move.
    if (moved && *moved == direction::up) text += 'A';
    if (moved && *moved == direction::down) text += 'B';
    return text;
}
