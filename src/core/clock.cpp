/*
 * Widens a wrapping 32-bit tick to a 64-bit time by adding an offset that is nudged towards the
 * wall clock. All callers share one state, advanced under a lock.
 */
#include "core/clock.h"

#include <ctime>
#include <mutex>

int64_t kest_clock_state::next(int64_t wall_s, uint32_t tick_ms) {
    if (!started_) {
        started_ = true;
        // Starts in mid-second: wall_s 100 and tick 7000 give offset 93500 and a first result of
        // 100500.
        offset_ = wall_s * 1000 - tick_ms + 500;
        last_tick_ = tick_ms;
    }
    if (tick_ms < 2000000000u && last_tick_ > 2000000000u) offset_ += int64_t{1} << 32;
    last_tick_ = tick_ms;

    int64_t candidate = offset_ + tick_ms;
    if (candidate / 1000 < wall_s) {
        offset_ += 5;
        candidate += 5;
    } else if (candidate / 1000 > wall_s) {
        offset_ -= 5;
        candidate -= 5;
    }
    // Slewing back can put the candidate below the previous result, which is then repeated.
    if (candidate < last_result_) return last_result_;
    last_result_ = candidate;
    return candidate;
}

int64_t kest_time_ms() {
    static std::mutex lock;
    static kest_clock_state state;
    struct timespec mono;
    clock_gettime(CLOCK_MONOTONIC, &mono);
    uint32_t tick = static_cast<uint32_t>(static_cast<uint64_t>(mono.tv_sec) * 1000u +
                                          static_cast<uint64_t>(mono.tv_nsec) / 1000000u);
    int64_t wall = static_cast<int64_t>(time(nullptr));
    std::lock_guard<std::mutex> hold(lock);
    return state.next(wall, tick);
}

int64_t kest_time_s() { return kest_time_ms() / 1000; }

int64_t kest_time_us() { return kest_time_ms() * 1000; }
