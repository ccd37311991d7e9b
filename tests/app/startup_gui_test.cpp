// Starts the real client on the virtual display with an empty configuration
// home, and shuts it down the way a player's Ctrl-C or a session logout does.
// The launcher arguments are on its command line: under AddressSanitizer this
// test is also the check that they are read safely at start-up.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "support/client_process.h"

using namespace client_test;

TEST(startup, client_boots_into_an_empty_config_home_and_shuts_down_in_order_on_sigterm) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
    client_process client(fs::path(::testing::TempDir()) / ("ormhold_startup_" + std::to_string(getpid())), {},
                          {"-l", "2.3"});
    ASSERT_TRUE(client.started());

    bool logged = wait_for([&] { return client.log_text().find("Opening logfile.") != std::string::npos; }, 30s);
    std::string window = logged ? find_window("^Ormhold$", 30s) : "";
    std::string geometry = window.empty() ? "" : run_command("xdotool getwindowgeometry " + window);

    // The ordered shutdown: a countdown of 20 ticks (shutdown_countdown_test
    // counts them), after which the client exits with status 0 of itself.
    client.signal(SIGTERM);
    bool ended = client.wait_for_end(20s);

    EXPECT_TRUE(logged) << client.output_text();
    EXPECT_FALSE(window.empty()) << "no visible window titled Ormhold";
    EXPECT_NE(geometry.find("984x728"), std::string::npos) << geometry;
    EXPECT_TRUE(ended) << "the client did not end after SIGTERM";
    EXPECT_TRUE(client.exited_cleanly()) << "status " << client.status();
    EXPECT_EQ(client.output_text().find("Sorry"), std::string::npos);
    fs::remove_all(client.home());
}
