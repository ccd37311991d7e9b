/*
 * Supplies the system clock as one shared object without state, and turns seconds into local time
 * text.
 */
#include "core/wall_clock.h"

#include <cstdio>
#include <ctime>

namespace {

class system_wall_clock : public kest_wall_clock {
public:
    int64_t now_s() const override { return static_cast<int64_t>(time(nullptr)); }
};

}  // namespace

const kest_wall_clock& kest_system_wall_clock() {
    static const system_wall_clock clock;
    return clock;
}

std::string kest_format_hms(int64_t seconds) {
    time_t when = static_cast<time_t>(seconds);
    struct tm local {};
    // A time whose year does not fit struct tm has no local form, so it yields dashes.
    if (!localtime_r(&when, &local)) return "--:--:--";
    char text[16];
    snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}
