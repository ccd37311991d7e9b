// What a logged-in player can type: a table of commands (look, walking, say,
// chat, who, score, kill, flee, alias, the function-key aliases, the popup
// open and close notices, version, help, recall, quit) and the fight with
// the training dummy.
#pragma once

#include <cstdint>
#include <string_view>

#include "world.h"

struct world_commands {
    // Runs one typed line of a playing character.
    static void run(world& w, world::player& p, std::string_view line, int64_t now_ms);
};
