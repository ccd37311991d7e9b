#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/debug_log.h"
#include "net/loop_pacer.h"
#include "net/main_loop.h"
#include "support/log_capture.h"

namespace {

constexpr int64_t second_us = 1000000;
constexpr int64_t ms_us = 1000;

TEST(loop_pacer, sleeps_until_the_next_job_and_keeps_the_rhythm_while_anything_is_due) {
    struct row {
        const char* name;
        int64_t now_us;
        bool busy;
        int64_t next_event_us;  // -1: none
        bool rhythm;
        int32_t sleep_ms;
    } rows[] = {
        {"idle just after a second: until the next one", 7 * second_us + 3 * ms_us, false, -1, false, 1007},
        {"idle mid-second", 7 * second_us + 500 * ms_us + 1, false, -1, false, 510},
        {"busy", 7 * second_us + 3 * ms_us, true, -1, true, 0},
        {"an event before the second", 7 * second_us + 3 * ms_us, false, 7 * second_us + 303 * ms_us, false, 300},
        {"an event after the second", 7 * second_us + 3 * ms_us, false, 9 * second_us, false, 1007},
        {"an event already due", 7 * second_us + 3 * ms_us, false, 0, true, 0},
        {"an event within a tick", 7 * second_us + 3 * ms_us, false, 7 * second_us + 23 * ms_us, true, 0},
        {"the second within a tick", 7 * second_us + 995 * ms_us, false, -1, true, 0},
        {"a microsecond rounds up", 7 * second_us, false, 7 * second_us + 100 * ms_us + 1, false, 101},
    };
    for (const row& r : rows) {
        kest_loop_demand demand;
        demand.busy = r.busy;
        if (r.next_event_us >= 0) demand.next_event_us = r.next_event_us;
        kest_loop_wait wait = kest_loop_pacer::after_tick(r.now_us, demand);
        EXPECT_EQ(wait.rhythm, r.rhythm) << r.name;
        EXPECT_EQ(wait.sleep_ms, r.sleep_ms) << r.name;
    }
}

// The loop run as the window runs it, on a clock the test moves: each tick is
// one iteration, and the next comes when the pacer says.
std::vector<int64_t> tick_times_us;
std::vector<int64_t> per_second_us;
const kest_main_loop_steps recording_steps{
    [] {},
    [] {},
    [] { per_second_us.push_back(server_time_us); },
    [] { tick_times_us.push_back(server_time_us); },
};

class paced_loop : public ::testing::Test {
protected:
    void SetUp() override {
        tick_times_us.clear();
        per_second_us.clear();
        debug_level = 1;
        ASSERT_EQ(server_main_startup(0, nullptr), 1);
        // Anywhere in a second, as a real start would be; soon enough after
        // the boot that no stall is seen.
        now_us = server_time_us + 137 * ms_us;
    }
    // Runs ticks until the clock passes end_us; busy(now) says whether anything
    // is due. A sleep ends late_ms late, as a toolkit timer may.
    template <typename busy_fn>
    void run_until(int64_t end_us, busy_fn busy, int32_t late_ms = 0) {
        while (now_us < end_us) {
            kest_main_loop_iteration(now_us, recording_steps, 0);
            kest_loop_demand demand;
            demand.busy = busy(now_us);
            kest_loop_wait wait = kest_loop_pacer::after_tick(now_us, demand);
            kest_main_loop_plan_wait(wait.rhythm ? 0 : wait.sleep_ms);
            now_us += (wait.rhythm ? kest_loop_pacer::tick_ms : wait.sleep_ms + late_ms) * ms_us;
        }
    }
    log_capture log;
    int64_t now_us = 0;
};

TEST_F(paced_loop, idle_it_wakes_once_per_second_and_the_per_second_work_keeps_its_period) {
    int64_t start_us = now_us;
    const int32_t late_ms = 4;
    run_until(start_us + 10 * second_us, [](int64_t) { return false; }, late_ms);

    ASSERT_GE(per_second_us.size(), 9u);
    for (size_t i = 1; i < per_second_us.size(); ++i) {
        EXPECT_EQ(per_second_us[i] - per_second_us[i - 1], second_us) << i;
        // Just past the boundary, as on the rhythm it would be within the first tick.
        EXPECT_EQ(per_second_us[i] % second_us, (kest_loop_pacer::boundary_margin_ms + late_ms) * ms_us) << i;
    }
    // Asleep between the seconds: no tick follows another within the rhythm.
    for (size_t i = 2; i < tick_times_us.size(); ++i)
        EXPECT_EQ(tick_times_us[i] - tick_times_us[i - 1], second_us) << i;
    // A second between iterations is the plan, not a stall, even a little late.
    EXPECT_EQ(log.text().find("time skip"), std::string::npos);
    EXPECT_EQ(log.text().find("stall"), std::string::npos);
}

TEST_F(paced_loop, while_something_is_due_the_twenty_millisecond_rhythm_is_unchanged) {
    int64_t start_us = now_us;
    int64_t busy_until_us = start_us + 3 * second_us + 500 * ms_us;
    run_until(start_us + 6 * second_us, [&](int64_t t) { return t < busy_until_us; });

    size_t rhythm_ticks = 0;
    for (size_t i = 1; i < tick_times_us.size() && tick_times_us[i] <= busy_until_us; ++i) {
        EXPECT_EQ(tick_times_us[i] - tick_times_us[i - 1], kest_loop_pacer::tick_ms * ms_us) << i;
        ++rhythm_ticks;
    }
    EXPECT_GT(rhythm_ticks, 100u);
    // The per-second work runs once per second throughout, busy or asleep.
    ASSERT_GE(per_second_us.size(), 5u);
    for (size_t i = 1; i < per_second_us.size(); ++i) {
        EXPECT_EQ(per_second_us[i] / second_us - per_second_us[i - 1] / second_us, 1) << i;
        EXPECT_LT(per_second_us[i] % second_us, kest_loop_pacer::tick_ms * ms_us) << i;
    }
    // After the busy stretch it sleeps again.
    EXPECT_EQ(tick_times_us.back() - tick_times_us[tick_times_us.size() - 2], second_us);
}

}  // namespace

namespace {

TEST_F(paced_loop, a_planned_sleep_is_no_stall_but_time_beyond_it_is) {
    kest_main_loop_iteration(now_us, recording_steps, 0);
    kest_main_loop_plan_wait(990);
    kest_main_loop_iteration(now_us + 995 * ms_us, recording_steps, 0);
    EXPECT_EQ(log.text().find("stall"), std::string::npos);

    // Suspended during a planned sleep: the part beyond the plan is reported.
    kest_main_loop_plan_wait(990);
    kest_main_loop_iteration(now_us + 995 * ms_us + 3490 * ms_us, recording_steps, 0);
    EXPECT_NE(log.text().find("Main loop stall detected - 2.500 seconds.\n"), std::string::npos) << log.text();
}

}  // namespace
