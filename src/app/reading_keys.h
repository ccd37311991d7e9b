// The keys that read the game aloud in screen reader mode, as plain values:
// Alt with a letter or a digit, none of which the menus' Alt letters (F, P,
// T, M, I, H) or the command line use.
//
//   Alt-L        the last line; pressed again, each earlier line in turn
//   Alt-1 .. 9   the last line, the one before, ... the ninth last
//   Alt-V        vitals        Alt-E  the enemy     Alt-S  the time and sky
//   Alt-X        the exits     Alt-C  the last channel message
//   Alt-G        the group
//
// Control pressed alone stops speech; the main window sees that key itself.
#pragma once

#include <cstdint>

#include "app/command_keys.h"

enum class kest_reading_action { none, step_back, nth_last_line, vitals, enemy, sky, exits, channel, group };

struct kest_reading_key {
    kest_reading_action action = kest_reading_action::none;
    int32_t line = 0;  // nth_last_line: 1 the last line .. 9
};

kest_reading_key reading_key_action(const kest_key_event& event);
