/*
 * Drives the server's main loop with made-up times instead of waiting, and checks what an
 * iteration does and in what order. The step functions append their names to a shared list, and
 * the tests compare that list, the captured log and the loop's globals with what the given times
 * should produce. Startup has to run first, because it sets the clock from which the first
 * iteration measures its gap. Only the intake test relies on real waiting, since that is what
 * spends a read budget.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/debug_log.h"
#include "core/event_scheduler.h"
#include "net/main_loop.h"
#include "support/text_helpers.h"
#include "support/log_capture.h"

namespace {

// What the loop's steps did, in order, with the second each ran in.
std::vector<std::string> calls;
std::vector<int64_t> tick_seconds;

// read_more is not set here, so an iteration reads once; the intake test sets it on its own copy.
const kest_main_loop_steps recording_steps{
    [] { calls.push_back("read"); },
    [] { calls.push_back("process"); },
    [] {
        calls.push_back("tick");
        tick_seconds.push_back(server_time_s);
    },
    [] { calls.push_back("write"); },
};

struct recording_event : kest_event_base {
    void execute() override { calls.push_back(std::string("event during ") + current_section); }
};

class main_loop : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        tick_seconds.clear();
        debug_level = 3;
        ASSERT_EQ(server_main_startup(0, nullptr), 1);
        // Read after startup, so that the offsets in the tests count from the time the loop takes
        // as its previous pass.
        start_us = server_time_us;
    }
    // Runs iterations every 20 ms from start_us + from_ms up to start_us + to_ms.
    void run_steady(int64_t from_ms, int64_t to_ms) {
        // Both ends are included: 20 to 5000 makes 250 passes.
        for (int64_t t = from_ms; t <= to_ms; t += 20) kest_main_loop_iteration(start_us + t * 1000, recording_steps);
    }
    // Built with the fixture, before SetUp runs, so it also holds the lines logged by startup.
    log_capture log;
    int64_t start_us = 0;
};

}  // namespace

TEST_F(main_loop, startup_reports_boot_and_steady_ticks_run_once_per_second_boundary) {
    EXPECT_NE(log.text().find("kest_server_main.info Boot complete.  Entering main loop.\n"), std::string::npos);
    EXPECT_EQ(current_section, std::string("server_main_startup"));

    run_steady(20, 5000);

    int64_t first = start_us / 1000000;
    int64_t last = (start_us + 5000 * 1000) / 1000000;
    // Whole seconds are compared, not elapsed time: a start at 7.3 s and an end at 12.3 s give 12
    // - 7 = 5 ticks, for seconds 8 to 12.
    ASSERT_EQ(tick_seconds.size(), static_cast<size_t>(last - first));
    for (size_t i = 0; i < tick_seconds.size(); ++i) EXPECT_EQ(tick_seconds[i], first + 1 + static_cast<int64_t>(i));

    // Each tick sits between processing and writing of the first iteration of its second.
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i] != "tick") continue;
        EXPECT_EQ(calls[i - 1], "process");
        EXPECT_EQ(calls[i + 1], "write");
    }
    EXPECT_EQ(last_second, last);
    EXPECT_EQ(current_section, std::string("server reap children"));
    EXPECT_EQ(log.text().find("stall"), std::string::npos);
    EXPECT_EQ(log.text().find("time skip"), std::string::npos);
}

TEST_F(main_loop, ten_second_suspension_gives_one_stall_line_one_tick_and_one_time_skip) {
    run_steady(20, 1000);
    size_t ticks_before = tick_seconds.size();
    int64_t second_before = server_time_s;
    int64_t resumed_ms = 1000 + 10000;

    // One pass covers the whole gap. If the second was 8 before, it is 18 now, yet the tick runs
    // once and not ten times to catch up.
    kest_main_loop_iteration(start_us + resumed_ms * 1000, recording_steps);

    std::string text = log.text();
    EXPECT_EQ(count_of(text, "Main loop stall detected"), 1u);
    EXPECT_NE(text.find("Main loop stall detected - 10.000 seconds.\n"), std::string::npos);
    EXPECT_EQ(count_of(text, "time skip"), 1u);
    EXPECT_NE(text.find("kest_server_main.info Server main loop lag detect - time skip of 10 seconds.\n"),
              std::string::npos)
        << text;
    ASSERT_EQ(tick_seconds.size(), ticks_before + 1);
    EXPECT_EQ(last_second, second_before + 10);

    // The loop carries on in step with the clock: one tick per second and no further reports.
    run_steady(resumed_ms + 20, resumed_ms + 3000);
    // The 1 is the single tick of the resuming pass; the 3 are the boundaries crossed in the 3000
    // ms after it.
    EXPECT_EQ(tick_seconds.size(), ticks_before + 1 + 3);
    EXPECT_EQ(log.text(), text);
}

TEST_F(main_loop, stall_lines_go_to_the_log_at_any_level_only_beyond_one_second) {
    struct row {
        int64_t gap_us;
        const char* line;
    } rows[] = {
        {1000000, nullptr},
        {-1000000, nullptr},
        {999000, nullptr},
        {1001000, "Main loop stall detected - 1.001 seconds.\n"},
        {2500000, "Main loop stall detected - 2.500 seconds.\n"},
        {-3000000, "Main loop stall detected - -3.000 seconds.\n"},
    };
    debug_level = 0;
    int64_t now = start_us;
    // Gaps add up, so the passes run at 1.0, 0.0, 0.999, 2.0, 4.5 and 1.5 seconds after the start.
    // Exactly one second in either direction is still quiet, and a clock going backwards by more
    // is reported with its sign.
    for (const row& r : rows) {
        std::string before = log.text();
        now += r.gap_us;
        kest_main_loop_iteration(now, recording_steps);
        std::string added = log.text().substr(before.size());
        if (r.line)
            EXPECT_NE(added.find(r.line), std::string::npos) << r.gap_us << ": " << added;
        else
            EXPECT_EQ(added.find("stall"), std::string::npos) << r.gap_us << ": " << added;
    }
}

TEST_F(main_loop, first_iteration_measures_its_gap_from_the_end_of_startup) {
    kest_main_loop_iteration(start_us + 1500000, recording_steps);
    EXPECT_EQ(count_of(log.text(), "Main loop stall detected - 1.500 seconds.\n"), 1u);
}

TEST_F(main_loop, a_loop_ticked_without_startup_reports_neither_stall_nor_time_skip_on_its_first_pass) {
    // Zero stands for no previous pass. Taken as a real time, it would make the first gap as long
    // as the clock's whole value and trigger both reports.
    last_iteration_time = 0.0;
    last_second = 0;
    kest_main_loop_iteration(start_us + 20000, recording_steps);
    kest_main_loop_iteration(start_us + 40000, recording_steps);
    EXPECT_EQ(log.text().find("stall"), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("time skip"), std::string::npos) << log.text();
}

TEST_F(main_loop, event_added_with_no_delay_runs_after_reading_and_before_writing) {
    kest_event_scheduler::instance().add(new recording_event, 0);
    // Even a delay of 0 waits for the next pass; add itself runs nothing.
    EXPECT_TRUE(calls.empty());

    kest_main_loop_iteration(start_us + 20000, recording_steps);

    std::vector<std::string> expected{"read", "process", "event during player command parsing", "write"};
    EXPECT_EQ(calls, expected);

    calls.clear();
    kest_main_loop_iteration(start_us + 40000, recording_steps);
    EXPECT_EQ(calls, (std::vector<std::string>{"read", "process", "write"}));
}

TEST_F(main_loop, the_per_second_hook_runs_once_a_second_right_after_the_tick_until_removed) {
    kest_main_loop_set_per_second_hook([] { calls.push_back("hook"); });
    run_steady(20, 2000);  // crosses two second boundaries
    ASSERT_EQ(tick_seconds.size(), 2u);
    std::vector<std::string> per_second;
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i] == "tick" || calls[i] == "hook") per_second.push_back(calls[i]);
    EXPECT_EQ(per_second, (std::vector<std::string>{"tick", "hook", "tick", "hook"}));
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i] == "hook") EXPECT_EQ(calls[i - 1], "tick");

    kest_main_loop_set_per_second_hook(nullptr);
    calls.clear();
    run_steady(2020, 3000);
    // From 2000 to 3000 ms is exactly one second, so one boundary is crossed wherever the start
    // lay within its second.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "tick"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "hook"), 0);
}

TEST_F(main_loop, intake_repeats_read_and_process_while_data_is_ready_within_the_budget) {
    // Data ready for three more rounds, then nothing: every round is processed,
    // in order, and the rest of the iteration follows once. (A budget of a
    // minute, so a busy machine pausing this process cannot end it early.)
    static int rounds_left;
    // Set here and not in the declaration, so a repeated run of the test in the same process
    // starts at 3 again.
    rounds_left = 3;
    kest_main_loop_steps steps = recording_steps;
    steps.read_more = [] {
        calls.push_back("read more");
        // The value is tested before it drops: 3, 2 and 1 say more is ready, 0 says no. That makes
        // four calls, and the last one is not followed by processing.
        return rounds_left-- > 0;
    };
    kest_main_loop_iteration(start_us + 20000, steps, 60000000);
    EXPECT_EQ(calls, (std::vector<std::string>{"read", "process", "read more", "process", "read more", "process",
                                               "read more", "process", "read more", "write"}));

    // Always more: the iteration stops reading once the budget is spent, and
    // still ticks, runs its events and writes.
    calls.clear();
    kest_event_scheduler::instance().add(new recording_event, 0);
    steps.read_more = [] {
        calls.push_back("read more");
        usleep(500);
        return true;
    };
    auto started = std::chrono::steady_clock::now();
    // One second after the pass before, so exactly one tick is due. The time passed in does not
    // use up the budget; the sleeps in read_more do.
    kest_main_loop_iteration(start_us + 1020000, steps);
    auto spent_us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    EXPECT_GE(spent_us, kest_intake_budget_us);
    // At least one round: a paused process may spend the budget in the first.
    size_t rounds = std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c == "read more"; });
    EXPECT_GE(rounds, 1u);
    // Guards the subtraction below, which would wrap around on a shorter list.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[calls.size() - 4], "process");
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"tick", "event during player command parsing", "write"}));
}
