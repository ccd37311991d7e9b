// The mixed messages of a scenario's soak step: what a long, busy session
// sends, in a fixed cycle so every run is the same. Room texts, combat lines
// and prompts in ANSI colours, map texts (the "map" tag of the game text),
// channel messages, vitals, the enemy, experience, sky and time, and sound
// requests.
#pragma once

#include <cstdint>

#include "message.h"

// The message number index of a soak (from 0).
devserver_message soak_message(int64_t index);
