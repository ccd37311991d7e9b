// The level arithmetic of music fades.
//
// A playout's level is a fade position from 0 (silent) to
// kest_music_level_full. Each output frame of a fade moves it by a step; the
// top 7 bits of the level (level ÷ 2^23, 0..127) pick a gain from an
// exponential table of about 66 dB, in 1/32768 steps. Outside a fade the gain
// is 32768 (unchanged samples).
#pragma once

#include <cstdint>

constexpr int64_t kest_music_level_full = 0x3FFFFFFF;
constexpr int32_t kest_music_full_gain = 32768;
constexpr int32_t kest_music_fade_table_size = 128;
// Longer fades are refused: two hours, in milliseconds.
constexpr int64_t kest_music_fade_limit_ms = 2LL * 60 * 60 * 1000;

extern const int16_t kest_music_fade_table[kest_music_fade_table_size];

// The per-frame step of a fade lasting ms milliseconds at 44100 Hz: 0 (no
// fade) when that is no frame at all, 0x20000000 for one frame, else
// 0x40000000 ÷ frames and at least 1. A fade therefore takes about
// ms × 44.1 frames. The caller refuses values above the limit first.
int64_t kest_music_fade_step(int64_t ms);

// The gain of a level during a fade (its table entry).
inline int32_t kest_music_fade_gain(int64_t level) {
    int64_t index = level > 0 ? level >> 23 : 0;
    if (index >= kest_music_fade_table_size) index = kest_music_fade_table_size - 1;
    return kest_music_fade_table[index];
}

// A sample scaled by a gain: gain × sample ÷ 32768, rounded down (an
// arithmetic shift), so full gain leaves it unchanged.
inline int16_t kest_music_apply_gain(int32_t gain, int16_t sample) {
    return static_cast<int16_t>((gain * static_cast<int32_t>(sample)) >> 15);
}
