#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

#include "core/clock.h"

namespace {
constexpr int64_t wall_start = 1700000000;  // seconds
}

TEST(clock, starts_half_a_second_into_the_wall_clock_second_and_follows_the_tick) {
    kest_clock_state clock;
    EXPECT_EQ(clock.next(wall_start, 1000), wall_start * 1000 + 500);
    EXPECT_EQ(clock.next(wall_start, 1400), wall_start * 1000 + 900);
    EXPECT_EQ(clock.next(wall_start + 1, 2400), wall_start * 1000 + 1900);
}

TEST(clock, wall_clock_set_back_slews_at_most_5ms_per_call_and_never_goes_backwards) {
    kest_clock_state clock;
    uint32_t tick = 5000;
    int64_t previous = clock.next(wall_start, tick);
    // An hour back: the clock keeps moving, 5 ms slower per call, while ticks arrive.
    for (int i = 0; i < 100; ++i) {
        tick += 20;
        int64_t now = clock.next(wall_start - 3600, tick);
        EXPECT_EQ(now - previous, 15) << "call " << i;
        previous = now;
    }
    // With no tick in between, the slew would go backwards; the last value holds instead.
    EXPECT_EQ(clock.next(wall_start - 3600, tick), previous);
    EXPECT_EQ(clock.next(wall_start - 3600, tick), previous);
}

TEST(clock, wall_clock_set_forward_slews_at_most_5ms_per_call) {
    kest_clock_state clock;
    uint32_t tick = 5000;
    int64_t previous = clock.next(wall_start, tick);
    for (int i = 0; i < 100; ++i) {
        tick += 20;
        int64_t now = clock.next(wall_start + 3600, tick);
        EXPECT_EQ(now - previous, 25);
        previous = now;
    }
}

TEST(clock, tick_counter_wrap_keeps_counting) {
    kest_clock_state clock;
    int64_t before = clock.next(wall_start, 4294967000u);
    // 296 ms to the wrap and 200 after it, still in the same wall second.
    int64_t after = clock.next(wall_start, 200u);
    EXPECT_EQ(after - before, 496);
    EXPECT_EQ(clock.next(wall_start, 1200u) - after, 1000 - 5);  // now a second ahead of the wall clock: slewed back
}

TEST(clock, system_clock_is_monotonic_and_near_the_wall_clock) {
    int64_t previous = kest_time_ms();
    for (int i = 0; i < 10000; ++i) {
        int64_t now = kest_time_ms();
        ASSERT_GE(now, previous);
        previous = now;
    }
    // Bracketed by the wall clock read before and after, so a pause between
    // the calls cannot widen the gap.
    int64_t wall_before_ms = static_cast<int64_t>(time(nullptr)) * 1000;
    int64_t now = kest_time_ms();
    int64_t wall_after_ms = static_cast<int64_t>(time(nullptr)) * 1000;
    EXPECT_GT(now, wall_before_ms - 2000);
    EXPECT_LT(now, wall_after_ms + 3000);

    // Seconds are the same clock's: between the seconds of readings on either side.
    int64_t ms_before = kest_time_ms();
    int64_t seconds = kest_time_s();
    int64_t ms_after = kest_time_ms();
    EXPECT_GE(seconds, ms_before / 1000);
    EXPECT_LE(seconds, ms_after / 1000);
}
