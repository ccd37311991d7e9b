// The reconnect policy on a clock the test sets: which endings are tried
// again, the delays (2 s, then doubling with jitter up to 5 minutes), the 20
// tries, the reset when a try connects, cancelling, and the 2 s floor
// between two tries.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/random.h"
#include "session/reconnect_policy.h"

namespace {

using ending = kest_reconnect_policy::ending;

// Holds the time in milliseconds and the jitter value that a policy reads. The functions from
// sources() capture this object's address, so it must outlive the policy and must not be moved;
// the tests declare it before the policy for that reason.
struct test_sources {
    int64_t now = 1000000;
    double u = 0.5;
    // Both functions read the fields at the moment they are called, so a test steers a policy that
    // already exists by assigning to now or u.
    kest_reconnect_policy::sources sources() {
        return {[this] { return now; }, [this] { return u; }};
    }
};

// Moves the clock to just before the scheduled try and to its time: true
// when the try is due exactly then.
bool due_exactly_after(kest_reconnect_policy& policy, test_sources& clock, int64_t delay_ms) {
    // The wait is measured from the current clock, so call this before moving the clock on from
    // the loss or failure that scheduled the try.
    int64_t lost_at = clock.now;
    clock.now = lost_at + delay_ms - 1;
    // Asking is not a mere query: a try that is due starts here. On success the helper therefore
    // leaves the try running and the clock at its due time.
    if (policy.take_due_attempt()) return false;
    clock.now = lost_at + delay_ms;
    return policy.take_due_attempt();
}

TEST(reconnect_policy, only_a_network_fault_is_tried_again) {
    struct row {
        ending how;
        bool retried;
    } rows[] = {
        {ending::network_fault, true},
        {ending::player_disconnect, false},
        {ending::server_logoff, false},
        {ending::login_refused, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.how));
        test_sources clock;
        kest_reconnect_policy policy(clock.sources());
        EXPECT_EQ(policy.connection_lost(r.how), r.retried);
        EXPECT_EQ(policy.pending(), r.retried);
        // An hour is far beyond the longest wait of 300 s, so a false below means that nothing was
        // scheduled, not that the try is still to come.
        clock.now += 3600000;
        EXPECT_EQ(policy.take_due_attempt(), r.retried);
    }
}

// The nominal wait is 2000 ms doubled per attempt and capped at 300000; jitter then takes 80 to
// 100 % of it, except for the fixed first wait. Attempt 8 gives 256000, so at least 204800.
// Attempt 9 would be 512000, is capped to 300000, and only then scaled, giving 240000 at the
// least.
TEST(reconnect_policy, delays_double_with_jitter_up_to_five_minutes) {
    struct row {
        int32_t attempt;
        int64_t shortest_ms;  // jitter 0
        int64_t longest_ms;   // jitter just below 1
    } rows[] = {
        {1, 2000, 2000},  {2, 3200, 4000},   {3, 6400, 8000},      {4, 12800, 16000},
        {8, 204800, 256000}, {9, 240000, 300000}, {20, 240000, 300000}, {21, 240000, 300000},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.attempt);
        EXPECT_EQ(kest_reconnect_policy::delay_for(r.attempt, 0.0), r.shortest_ms);
        // Jitter stays below 1, so the product falls just short of the bound: attempt 2 gives
        // 3999.9992 ms. The 1 ms of slack accepts that value whether it is cut or rounded.
        int64_t longest = kest_reconnect_policy::delay_for(r.attempt, 0.999999);
        EXPECT_LE(longest, r.longest_ms);
        EXPECT_GE(longest, r.longest_ms - 1);
    }
    // A source that strays outside [0, 1) still stays within the bounds.
    EXPECT_EQ(kest_reconnect_policy::delay_for(9, 7.0), 300000);
    // Unclamped, a jitter of -3 would give 4000 * (0.8 - 0.6) = 800 ms, below the shortest wait.
    EXPECT_EQ(kest_reconnect_policy::delay_for(2, -3.0), 3200);
}

TEST(reconnect_policy, twenty_failed_tries_follow_the_delays_then_it_stops) {
    test_sources clock;
    Random seeded;
    seeded.mix(35);
    kest_reconnect_policy policy({[&] { return clock.now; }, [&] { return seeded.uniform(); }});
    ASSERT_TRUE(policy.connection_lost(ending::network_fault));
    EXPECT_EQ(policy.announcement(), "Connection lost. Reconnecting in 2 s... (attempt 1)");
    int64_t previous_delay = 0;
    for (int32_t attempt = 1; attempt <= kest_reconnect_policy::max_attempts; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_EQ(policy.attempt(), attempt);
        int64_t delay = policy.delay_ms();
        EXPECT_GE(delay, kest_reconnect_policy::delay_for(attempt, 0.0));
        EXPECT_LE(delay, kest_reconnect_policy::delay_for(attempt, 0.999999));
        // Up to attempt 8 the ranges of neighbouring attempts do not overlap, so growth is certain
        // for any jitter. Attempt 9 can draw 240000 after a 256000 from attempt 8, so it is held
        // to its bounds only.
        if (attempt > 1 && attempt < 9) {
            EXPECT_GT(delay, previous_delay);
        }
        previous_delay = delay;
        ASSERT_TRUE(due_exactly_after(policy, clock, delay));
        EXPECT_TRUE(policy.attempt_running());
        EXPECT_FALSE(policy.take_due_attempt()) << "a try starts once";
        // The next wait counts from the failure, not from the start of the try, so these 50 ms
        // come before attempt_failed() and the helper's next measurement starts after them.
        clock.now += 50;  // the connect is refused
        // True means another try is scheduled. The twentieth failure returns false and leaves the
        // policy inactive.
        EXPECT_EQ(policy.attempt_failed(), attempt < kest_reconnect_policy::max_attempts);
    }
    EXPECT_FALSE(policy.active());
    clock.now += 3600000;
    EXPECT_FALSE(policy.take_due_attempt());
}

// Seconds are rounded to the nearest whole number: 3600 ms reads as 4 and 6400 ms as 6.
TEST(reconnect_policy, the_announcement_names_the_wait_in_whole_seconds_and_the_attempt) {
    struct row {
        int32_t failed_before;
        double u;
        const char* text;
    } rows[] = {
        {0, 0.5, "Connection lost. Reconnecting in 2 s... (attempt 1)"},
        {1, 0.5, "Connection lost. Reconnecting in 4 s... (attempt 2)"},  // 3.6 s
        {2, 0.999999, "Connection lost. Reconnecting in 8 s... (attempt 3)"},
        {2, 0.0, "Connection lost. Reconnecting in 6 s... (attempt 3)"},  // 6.4 s
        {9, 0.999999, "Connection lost. Reconnecting in 300 s... (attempt 10)"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        test_sources clock;
        kest_reconnect_policy policy(clock.sources());
        policy.connection_lost(ending::network_fault);
        for (int32_t i = 0; i < r.failed_before; ++i) {
            // Ten minutes outlasts any wait, so the try is due whatever the jitter was.
            clock.now += 600000;
            ASSERT_TRUE(policy.take_due_attempt());
            // The jitter of the next wait is drawn inside attempt_failed(), so the row's value
            // must be in place before the last failure. With no failures the loop is skipped, and
            // the first wait ignores jitter anyway.
            if (i == r.failed_before - 1) clock.u = r.u;
            ASSERT_TRUE(policy.attempt_failed());
        }
        EXPECT_EQ(policy.announcement(), r.text);
    }
}

TEST(reconnect_policy, a_try_that_connects_starts_the_delays_again) {
    test_sources clock;
    kest_reconnect_policy policy(clock.sources());
    policy.connection_lost(ending::network_fault);
    for (int32_t i = 0; i < 3; ++i) {
        clock.now += 600000;
        ASSERT_TRUE(policy.take_due_attempt());
        ASSERT_TRUE(policy.attempt_failed());
    }
    // Three failures have moved the count to 4, so the return to 1 further down can only come from
    // connected().
    ASSERT_EQ(policy.attempt(), 4);
    clock.now += 600000;
    ASSERT_TRUE(policy.take_due_attempt());
    policy.connected();
    EXPECT_FALSE(policy.active());

    clock.now += 60000;
    ASSERT_TRUE(policy.connection_lost(ending::network_fault));
    EXPECT_EQ(policy.attempt(), 1);
    EXPECT_TRUE(due_exactly_after(policy, clock, 2000));
}

TEST(reconnect_policy, a_cancelled_try_never_comes) {
    struct row {
        const char* name;
        bool started;  // cancelled while the try runs rather than while it waits
    } rows[] = {{"waiting", false}, {"running", true}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        test_sources clock;
        kest_reconnect_policy policy(clock.sources());
        policy.connection_lost(ending::network_fault);
        if (r.started) {
            clock.now += 2000;
            ASSERT_TRUE(policy.take_due_attempt());
        }
        policy.cancel();
        EXPECT_FALSE(policy.active());
        // This holds for both rows: with the waiting one no try ever ran, and the call still
        // returns false.
        EXPECT_FALSE(policy.attempt_failed()) << "a failure after the cancel schedules nothing";
        clock.now += 3600000;
        EXPECT_FALSE(policy.take_due_attempt());
    }
}

// Two tries never start within 2 s, even when the clock the policy is given
// steps back after a try connected and the connection was lost at once.
TEST(reconnect_policy, two_tries_are_at_least_two_seconds_apart) {
    test_sources clock;
    kest_reconnect_policy policy(clock.sources());
    policy.connection_lost(ending::network_fault);
    clock.now += 2000;
    ASSERT_TRUE(policy.take_due_attempt());
    int64_t started = clock.now;
    policy.connected();

    // The loss now lies 5 s before the last start, so the 2000 ms delay alone would allow a try at
    // started - 3000.
    clock.now = started - 5000;
    ASSERT_TRUE(policy.connection_lost(ending::network_fault));
    // These are the time the delay alone would allow, the start of the previous try, and the last
    // millisecond before the floor ends.
    for (int64_t t : {started - 3000, started, started + 1999}) {
        clock.now = t;
        EXPECT_FALSE(policy.take_due_attempt()) << t - started;
    }
    clock.now = started + 2000;
    EXPECT_TRUE(policy.take_due_attempt());
}

}  // namespace
