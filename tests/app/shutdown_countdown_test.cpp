#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/shutdown_countdown.h"
#include "core/debug_log.h"
#include "support/log_capture.h"

using step = kest_shutdown_countdown::step;

TEST(shutdown_countdown, requested_exit_on_the_19th_tick_and_forced_exit_on_the_20th) {
    log_capture log;
    debug_level = 2;
    kest_shutdown_countdown countdown;
    EXPECT_EQ(countdown.tick(), step::none);  // nothing asked for yet
    EXPECT_EQ(log.text(), "");

    countdown.start();
    for (int tick = 1; tick <= 18; ++tick) EXPECT_EQ(countdown.tick(), step::none) << tick;
    EXPECT_EQ(countdown.tick(), step::requested_exit);
    EXPECT_EQ(countdown.value(), 1);
    EXPECT_EQ(countdown.tick(), step::forced_exit);
    EXPECT_FALSE(countdown.running());
    EXPECT_EQ(countdown.tick(), step::none);

    std::string text = log.text();
    EXPECT_EQ(text.rfind("kest_mw::shutdown flag 20.\n", 0), 0u);
    EXPECT_NE(text.find("kest_mw::shutdown flag 2.\nkest_mw::shutdown - requested exit\n"
                        "kest_mw::shutdown flag 1.\nkest_mw::shutdown - exit forced.\n"),
              std::string::npos);
}

TEST(shutdown_countdown, a_second_request_starts_again_and_nothing_is_logged_at_level_one) {
    log_capture log;
    debug_level = 1;
    kest_shutdown_countdown countdown;
    countdown.start();
    for (int tick = 0; tick < 10; ++tick) countdown.tick();
    countdown.start();
    int ticks_to_request = 0;
    while (countdown.tick() != step::requested_exit) ++ticks_to_request;
    EXPECT_EQ(ticks_to_request, 18);
    EXPECT_EQ(log.text(), "");
}

// The countdown's forced exit quick-exits with status 0. In a test process
// that must fail the test rather than pass it unfinished: the test programs'
// shared environment turns any exit inside a running test into status 1. The
// death test re-runs this program, so the exit happens in a test process of
// its own.
TEST(shutdown_countdown, an_exit_inside_a_running_test_fails_it) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::quick_exit(0), ::testing::ExitedWithCode(1), "exited inside shutdown_countdown");
    EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(1), "exited inside shutdown_countdown");
}
