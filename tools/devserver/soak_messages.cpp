/*
 * Builds the soak traffic as a pure function of the message number, with no state or randomness.
 * The last decimal digit of the number picks the kind of message, and the remaining digits form a
 * round counter that varies its contents. Values are kept in range by taking remainders of that
 * counter, so the sequence can run for any length.
 */
#include "soak_messages.h"

#include <string>

#include "world_rooms.h"
#include "world_text.h"

namespace {

// The remainders used as indexes in soak_message are written as plain numbers, 6 here and 4 for
// the two lists below, and must change with the lengths.
const char* const monsters[] = {"goblin", "cave rat", "skeleton", "bandit", "wolf", "troll"};
const char* const sounds[] = {"combat/hit", "combat/miss", "ambient/drip", "ambient/wind"};
const char* const channels[] = {"ooc", "newbie", "trade", "clan"};

devserver_message text(const std::string& t) { return devserver_message("text_block").set("text", t); }

}  // namespace

// Needs an index of 0 or more, since a negative one would give negative remainders and index
// outside the lists. Index 47 gives round n = 4 and case 7; monster 4 is the wolf.
devserver_message soak_message(int64_t index) {
    int64_t n = index / 10;
    const char* monster = monsters[n % 6];
    switch (index % 10) {
    case 0:
        return text(std::string(ansi::cyan) + "The Narrow Passage" + ansi::reset +
                    "\nA cold draught comes from the north, where the stone stair leads down into the dark.\n" +
                    ansi::yellow + "[Exits: north south down]" + ansi::reset + "\n");
    case 1:
        return text(std::string(ansi::green) + "You slash the " + monster + ". [" + std::to_string(n % 60) + "]" +
                    ansi::reset + "\n" + ansi::red + "The " + monster + " bites you! [" + std::to_string(n % 40) +
                    "]" + ansi::reset + "\n");
    case 2:
        // Each current value stays below or at its maximum: hp runs from 100 to 499 of 500, mana
        // from 0 to 299 of 300 and move from 0 to 199 of 200. Index 12 gives n = 1, so 101 hp, 1
        // mana and 1 move.
        return devserver_message("hpbar")
            .set("hp", static_cast<int32_t>(100 + n % 400))
            .set("max_hp", 500)
            .set("mana", static_cast<int32_t>(n % 300))
            .set("max_mana", 300)
            .set("move", static_cast<int32_t>(n % 200))
            .set("max_move", 200);
    case 3: {
        // One marker entry per room, all clear but one. The enemy is put in the room after the one
        // the map is drawn for, wrapping at the end: in round 3 of a world with more than four
        // rooms the map is for room 3 and the enemy in room 4.
        std::vector<int32_t> markers(world_rooms().size(), 0);
        markers[(n + 1) % markers.size()] = marker_enemy;
        return text(tagged("map", build_map_text(static_cast<int>(n % world_rooms().size()), nullptr, markers)));
    }
    case 4:
        return devserver_message("channelsend")
            .set("channel_name", channels[n % 4])
            .set("sent_message", std::string("~G[") + channels[n % 4] + "]~O Someone says, 'anyone up for the " +
                                     monster + " run? number " + std::to_string(n) + "'\n");
    case 5: return devserver_message("sound").set("short_clip_filename", sounds[n % 4]);
    case 6:
        // Falls from 100 to 1 over a hundred rounds and then starts again at 100, so it does not
        // reach 0.
        return devserver_message("enemyhp").set("enemy_name", monster).set("enemy_hp_percent",
                                                                          static_cast<int32_t>(100 - n % 100));
    case 7:
        return devserver_message("xp2l").set("progress", std::vector<uint32_t>{static_cast<uint32_t>(n % 1000), 900});
    case 8:
        return devserver_message("skystate")
            .set("outdoors", 1)
            .set("sky_visible", 1)
            .set("overcast", static_cast<int32_t>(n % 3))
            .set("minute_of_day", static_cast<int32_t>(n % 1440))
            .set("printed_time_of_day_string", std::to_string(n % 24) + " o'clock");
    default:
        // The prompt takes the same remainders as the hpbar of case 2, so within one round both
        // show the same vitals.
        return text(std::string(ansi::bright) + ansi::white + "<" + std::to_string(100 + n % 400) + "hp " +
                    std::to_string(n % 300) + "m " + std::to_string(n % 200) + "mv> " + ansi::reset);
    }
}
