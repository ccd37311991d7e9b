// The ordered shutdown: every exit path starts a 20-tick countdown on the main
// window; one tick before it runs out the window saves and destroys itself, and
// if the window still exists when it reaches 0 the process exits with status 0.
// No wx here; the main window calls tick() once per 20 ms timer tick.
#pragma once

#include <cstdint>

class kest_shutdown_countdown {
public:
    static constexpr int32_t start_ticks = 20;

    enum class step {
        none,            // nothing to do on this tick
        requested_exit,  // stop audio, store popup geometry, save the configuration, destroy the window
        forced_exit,     // the window is still there: end the process with status 0 now
    };

    // Starts (or restarts) the countdown at 20 ticks.
    void start() { remaining = start_ticks; }
    bool running() const { return remaining > 0; }
    int32_t value() const { return remaining; }

    // Counts one tick down while running and logs each step at debug level 2 or more.
    step tick();

private:
    int32_t remaining = 0;
};
