// The synthesised sounds of the development world's soundpack, and plain
// tones for tests. Every sound is made from fixed formulas and a fixed noise
// seed, so a tree written twice holds the same audio.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ogg_vorbis_writer.h"

struct soundpack_entry {
    const char* name;         // the sound name the server sends; the file is soundpack/<name>.ogg
    const char* description;  // for the tool's list
    ogg_vorbis_sound (*make)();
};

// Effects (combat/hit, combat/miss, combat/victory, effects/door,
// effects/levelup, movement/footstep) and two eight-second music loops
// (music/town, music/cellar).
const std::vector<soundpack_entry>& development_soundpack();

// A sine tone; channel c sounds at frequency × (c + 1), so every channel is told apart.
ogg_vorbis_sound make_tone(int32_t channels, int32_t rate, int64_t frames, double frequency, double amplitude);

// Writes every entry under directory/soundpack/; false with the reason at the first failure.
bool write_development_soundpack(const std::string& directory, std::string* error);
