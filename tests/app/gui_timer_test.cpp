#include <gtest/gtest.h>

#include <vector>

#include "app/gui_timer.h"

namespace {

constexpr int32_t tick_ms = 20;

// Records on which tick (1-based) each firing happened.
struct firing_log {
    int tick = 0;
    std::vector<int> ticks;
    static void record(void* data, kest_gui_timer*) {
        auto* log = static_cast<firing_log*>(data);
        log->ticks.push_back(log->tick);
    }
};

void run_ticks(kest_gui_timer_service& service, firing_log& log, int count) {
    for (int i = 0; i < count; ++i) {
        ++log.tick;
        service.tick(tick_ms);
    }
}

}  // namespace

TEST(gui_timer, repeating_timers_carry_the_remainder_and_fire_at_most_once_per_tick) {
    struct row {
        int32_t period_ms;
        std::vector<int> expected;
    } rows[] = {
        {50, {1, 4, 6, 9, 11}},
        {20, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},  // shorter than the tick: once per tick
        {200, {1, 11}},
    };
    for (const row& r : rows) {
        kest_gui_timer_service service;
        firing_log log;
        kest_gui_timer* timer = service.create();
        timer->set_callback(firing_log::record, &log);
        EXPECT_TRUE(timer->is_idle());
        timer->start_repeating(r.period_ms);
        run_ticks(service, log, 12);
        EXPECT_EQ(log.ticks, r.expected) << r.period_ms << " ms";
        EXPECT_EQ(timer->fire_count + 1, static_cast<int32_t>(r.expected.size()));
    }
}

TEST(gui_timer, counted_timer_fires_its_limit_then_is_set_aside) {
    for (int32_t limit : {1, 3}) {
        kest_gui_timer_service service;
        firing_log log;
        kest_gui_timer* timer = service.create();
        timer->set_callback(firing_log::record, &log);
        timer->start_counted(limit, 40);
        EXPECT_FALSE(service.holds_idle(timer));
        run_ticks(service, log, 20);
        EXPECT_EQ(static_cast<int32_t>(log.ticks.size()), limit);
        EXPECT_TRUE(timer->is_idle());
        EXPECT_TRUE(service.holds_idle(timer));
    }
}

TEST(gui_timer, stop_and_start_again) {
    kest_gui_timer_service service;
    firing_log log;
    kest_gui_timer* timer = service.create();
    timer->set_callback(firing_log::record, &log);
    timer->start_repeating(20);
    run_ticks(service, log, 2);
    timer->stop();
    run_ticks(service, log, 3);
    EXPECT_EQ(log.ticks, (std::vector<int>{1, 2}));
    EXPECT_TRUE(service.holds_idle(timer));

    // Started again, it fires on the very next tick.
    timer->start_repeating(60);
    run_ticks(service, log, 4);
    EXPECT_EQ(log.ticks, (std::vector<int>{1, 2, 6, 9}));

    // Stopped and restarted between two ticks, it simply keeps running.
    timer->stop();
    timer->start_repeating(20);
    run_ticks(service, log, 1);
    EXPECT_EQ(log.ticks.back(), 10);
    EXPECT_FALSE(service.holds_idle(timer));
}

TEST(gui_timer, release_frees_idle_timers_at_once_and_running_ones_on_the_next_tick) {
    kest_gui_timer_service service;
    kest_gui_timer* idle = service.create();
    EXPECT_EQ(service.timer_count(), 1);
    idle->release();
    EXPECT_EQ(service.timer_count(), 0);

    // A timer that releases itself from its own callback, with a neighbour in the same list.
    struct self_release {
        int firings = 0;
        static void fire(void* data, kest_gui_timer* timer) {
            ++static_cast<self_release*>(data)->firings;
            timer->release();
        }
    } state;
    firing_log neighbour_log;
    kest_gui_timer* neighbour = service.create();
    neighbour->set_callback(firing_log::record, &neighbour_log);
    neighbour->start_repeating(20);
    kest_gui_timer* doomed = service.create();
    doomed->set_callback(self_release::fire, &state);
    doomed->start_repeating(20);

    run_ticks(service, neighbour_log, 1);
    EXPECT_EQ(state.firings, 1);
    EXPECT_EQ(service.timer_count(), 2);  // still listed: freed on the next tick, not during the walk

    run_ticks(service, neighbour_log, 1);
    EXPECT_EQ(state.firings, 1);
    EXPECT_EQ(service.timer_count(), 1);
    EXPECT_EQ(neighbour_log.ticks, (std::vector<int>{1, 2}));

    // Released after a start but before any tick: freed when the tick empties the pending list.
    kest_gui_timer* pending = service.create();
    pending->start_counted(1, 20);
    pending->release();
    EXPECT_EQ(service.timer_count(), 2);
    run_ticks(service, neighbour_log, 1);
    EXPECT_EQ(service.timer_count(), 1);
}

TEST(gui_timer, callback_may_restart_its_own_timer) {
    kest_gui_timer_service service;
    struct restarter {
        firing_log log;
        static void fire(void* data, kest_gui_timer* timer) {
            auto* self = static_cast<restarter*>(data);
            firing_log::record(&self->log, timer);
            if (self->log.ticks.size() == 1) timer->start_counted(2, 100);
        }
    } state;
    kest_gui_timer* timer = service.create();
    timer->set_callback(restarter::fire, &state);
    timer->start_counted(1, 20);
    run_ticks(service, state.log, 10);
    // The restart's values replace the first start's: its limit of one does not stop the
    // timer, it fires at once as after any start, then 100 ms later, then it is set aside.
    EXPECT_EQ(state.log.ticks, (std::vector<int>{1, 2, 6}));
    EXPECT_TRUE(service.holds_idle(timer));
}

namespace {
int starts_seen = 0;
void count_start() { ++starts_seen; }
}  // namespace

// The application ticks the service only while running() says so and starts
// the tick again from the start hook: a flash keeps its 200 ms period and
// ends as before, and afterwards nothing ticks.
TEST(gui_timer, ticked_only_while_running_a_flash_keeps_its_period_and_a_start_wakes_the_tick) {
    kest_gui_timer_service service;
    service.set_start_hook(count_start);
    starts_seen = 0;
    firing_log log;
    kest_gui_timer* timer = service.create();
    timer->set_callback(firing_log::record, &log);
    EXPECT_FALSE(service.running());

    for (int round = 0; round < 2; ++round) {
        log.ticks.clear();
        timer->start_counted(20, 200);
        EXPECT_EQ(starts_seen, round + 1);
        EXPECT_TRUE(service.running());
        int first_tick = log.tick + 1;
        while (service.running() && log.tick < first_tick + 1000) {
            ++log.tick;
            service.tick(tick_ms);
        }
        std::vector<int> expected;
        for (int i = 0; i < 20; ++i) expected.push_back(first_tick + 10 * i);
        EXPECT_EQ(log.ticks, expected) << "round " << round;
        // Set aside on the tick after the last firing; then nothing runs.
        EXPECT_EQ(log.tick, expected.back() + 1) << "round " << round;
        EXPECT_TRUE(service.holds_idle(timer));
    }
    timer->release();
}
