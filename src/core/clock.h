// The framework clock: milliseconds since 1970 that never go backwards.
// It follows the monotonic tick counter and slews towards the wall clock by
// at most 5 ms per call, so setting the system clock never makes it jump.
// Safe from any thread.
#pragma once

#include <cstdint>

int64_t kest_time_ms();
int64_t kest_time_s();   // kest_time_ms() / 1000
int64_t kest_time_us();  // kest_time_ms() * 1000

// The clock's arithmetic, separated from the system clocks so it can be driven in tests.
class kest_clock_state {
public:
    // wall_s: wall clock seconds; tick_ms: a 32-bit millisecond tick counter that may wrap.
    int64_t next(int64_t wall_s, uint32_t tick_ms);

private:
    bool started_ = false;
    int64_t offset_ = 0;
    uint32_t last_tick_ = 0;
    int64_t last_result_ = 0;
};
