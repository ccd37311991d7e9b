// The wall clock that stamps lines of game text (the timestamps gutter and the
// session log). Tests hand the users their own clock; everything else uses
// kest_system_wall_clock().
#pragma once

#include <cstdint>
#include <string>

class kest_wall_clock {
public:
    virtual ~kest_wall_clock() = default;
    // Seconds since 1970 (UTC).
    virtual int64_t now_s() const = 0;
};

// The system's wall clock (time()).
const kest_wall_clock& kest_system_wall_clock();

// "HH:MM:SS" of the seconds in local time (the TZ of the process).
std::string kest_format_hms(int64_t seconds);
