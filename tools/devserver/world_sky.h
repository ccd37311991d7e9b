// The game clock: the time of day advances with real time (by default one
// game minute per real second, so a game day lasts 24 real minutes) and the
// sky clouds over in the afternoon.
#pragma once

#include <cstdint>
#include <string>

#include "message.h"

class world_sky {
public:
    // start_ms: real time at which the game time is start_minute (minutes after midnight).
    world_sky(int64_t start_ms, int32_t start_minute = 8 * 60, int32_t game_minutes_per_second = 1);

    int32_t minute_of_day(int64_t now_ms) const;
    bool overcast(int64_t now_ms) const;
    // "8:05 am", "12:30 pm", "12:00 am" for midnight.
    static std::string printed_time(int32_t minute_of_day);
    // The "skystate" message for a player outdoors or not.
    devserver_message message(int64_t now_ms, bool outdoors) const;

private:
    int64_t start_ms_;
    int32_t start_minute_;
    int32_t minutes_per_second_;
};
