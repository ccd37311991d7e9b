/*
 * Derives the sky from the real time passed in by the caller; nothing is stored between calls, so
 * the same now_ms gives the same result.
 */
#include "world_sky.h"

#include <cstdio>

world_sky::world_sky(int64_t start_ms, int32_t start_minute, int32_t game_minutes_per_second)
    : start_ms_(start_ms), start_minute_(start_minute), minutes_per_second_(game_minutes_per_second) {}

int32_t world_sky::minute_of_day(int64_t now_ms) const {
    // A time before the start counts as the start; part seconds are dropped.
    int64_t elapsed_s = now_ms > start_ms_ ? (now_ms - start_ms_) / 1000 : 0;
    // With the defaults, 90 seconds after the start gives 480 + 90 = 570, or 9:30 am.
    return static_cast<int32_t>((start_minute_ + elapsed_s * minutes_per_second_) % (24 * 60));
}

bool world_sky::overcast(int64_t now_ms) const {
    int32_t hour = minute_of_day(now_ms) / 60;
    // Covers minutes 720 to 1079, so the sky clears at 18:00 sharp.
    return hour >= 12 && hour < 18;
}

std::string world_sky::printed_time(int32_t minute_of_day) {
    int32_t hour = minute_of_day / 60, minute = minute_of_day % 60;
    // Hours 0 and 12 both show as 12.
    int32_t shown = hour % 12 == 0 ? 12 : hour % 12;
    char text[32];
    snprintf(text, sizeof text, "%d:%02d %s", shown, minute, hour < 12 ? "am" : "pm");
    return text;
}

devserver_message world_sky::message(int64_t now_ms, bool outdoors) const {
    int32_t minute = minute_of_day(now_ms);
    devserver_message m("skystate");
    m.set("outdoors", outdoors ? 1 : 0)
        .set("sky_visible", outdoors ? 1 : 0)
        .set("overcast", overcast(now_ms) ? 1 : 0)
        .set("minute_of_day", minute)
        .set("printed_time_of_day_string", printed_time(minute));
    return m;
}
