// The fixture of the tests that drive a kest_game_session against real peers:
// a configuration home of the suite's own, a fresh session with a recording
// window (session_test_window.h) for each test, and the game server's address
// given through the environment as the client reads it.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "config/config_directory.h"
#include "config/system_config.h"
#include "core/string_buffer.h"
#include "devserver/server_process.h"
#include "session/game_session.h"
#include "session/session_test_window.h"

class game_session_fixture : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        static scratch_dir home;
        setenv("APPDATA", home.path.c_str(), 1);
        kest_string_buffer reason;
        ASSERT_TRUE(kest_client_cd_to_config_directory("Ormhold", reason)) << reason.text();
        client_system_config().load_system_config_file("ormhold.cfg");
        ASSERT_EQ(server_main_startup(0, nullptr), 1);
    }

    // Each test starts without a pinned server certificate.
    void SetUp() override {
        pin_path = std::string(kest_client_config_directory()) + "/pins_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        unlink(pin_path.c_str());
        session = std::make_unique<kest_game_session>(window, window, pin_path);
    }
    void TearDown() override {
        session.reset();
        pump_until([] { return kest_socket_world_count() == 0; }, 5000);
        unsetenv("ORMHOLD_GAME_HOST");
        unsetenv("ORMHOLD_GAME_PORT");
    }

    void point_at(int port, const char* host = "127.0.0.1") {
        setenv("ORMHOLD_GAME_HOST", host, 1);
        setenv("ORMHOLD_GAME_PORT", std::to_string(port).c_str(), 1);
    }
    bool disconnected_shown() const { return window.called("show_disconnected_hints"); }

    session_test_window window;
    std::unique_ptr<kest_game_session> session;
    std::string pin_path;
};
