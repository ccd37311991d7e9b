// The main loop of the real main window against the development server: once
// logged in and quiet it sleeps; a click wakes it, the command goes out, and
// the server's answer is shown by a loop that was asleep when it arrived;
// then it sleeps again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/main_display.h"
#include "app/main_window.h"
#include "config/config_directory.h"
#include "core/string_buffer.h"
#include "devserver/server_process.h"
#include "panels/command_button.h"
#include "panels/hint_buttons.h"
#include "support/text_helpers.h"
#include "support/wx_test_init.h"

namespace {

std::string display_text(const kest_mw* mw) {
    std::string text;
    for (int32_t line = 0; line <= mw->main_display->last_line(); ++line) text += mw->main_display->line_text(line) + "\n";
    return text;
}

// The server answers "look" only after a pause, so the answer finds the loop asleep.
const char* scenario =
    "wait_message versioninfo\n"
    "send kvp key=login kvalue=Zed\n"
    "send hint button_number=1 display_string=Look action_string=look\n"
    "timeout 600000\n"
    "wait_command look\n"
    "sleep 1500\n"
    "text \"A quiet room, and nothing moves.\\n\"\n"
    "wait_command never\n";

TEST(loop_sleep_gui, a_quiet_connected_loop_sleeps_and_wakes_for_a_click_and_for_the_servers_text) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
    scratch_dir home;
    setenv("APPDATA", home.path.c_str(), 1);
    kest_string_buffer reason;
    ASSERT_TRUE(kest_client_cd_to_config_directory("Ormhold", reason)) << reason.text();
    std::string script = home + "/scenario.txt";
    std::string record = home + "/record.jsonl";
    std::ofstream(script) << scenario;
    server_process server({"--script", script, "--record", record, "--handshake-timeout-ms", "20000"});
    ASSERT_GT(server.port, 0) << server.log();
    setenv("ORMHOLD_GAME_HOST", "127.0.0.1", 1);
    setenv("ORMHOLD_GAME_PORT", std::to_string(server.port).c_str(), 1);
    ASSERT_TRUE(wx_test_init());
    ASSERT_EQ(server_main_startup(0, nullptr), 1);
    kest_mw* mw = new kest_mw("Ormhold", wxDefaultPosition, wxSize(984, 728));
    mw->Show();
    ASSERT_TRUE(wx_test_pump_until([&] { return mw->login_state == 2 && mw->hint_buttons->button(1)->label() == "Look"; },
                                   40000))
        << server.log();

    EXPECT_TRUE(wx_test_pump_until([&] { return mw->loop_asleep(); }, 20000)) << "quiet and connected: asleep";

    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetEventObject(mw->hint_buttons->button(1));
    mw->hint_buttons->button(1)->GetEventHandler()->ProcessEvent(down);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetEventObject(mw->hint_buttons->button(1));
    mw->hint_buttons->button(1)->GetEventHandler()->ProcessEvent(up);
    EXPECT_FALSE(mw->loop_asleep()) << "the click woke the loop";
    EXPECT_TRUE(wx_test_pump_until([&] { return count_of(read_whole_file(record), "\"text\":\"look\\n\"") == 1; }))
        << read_whole_file(record);

    // The answer comes after a pause long enough for the loop to fall asleep again.
    EXPECT_TRUE(wx_test_pump_until([&] { return mw->loop_asleep(); }, 20000));
    EXPECT_TRUE(wx_test_pump_until(
        [&] { return display_text(mw).find("A quiet room") != std::string::npos; },
        20000))
        << server.log() << display_text(mw);
    EXPECT_TRUE(wx_test_pump_until([&] { return mw->loop_asleep(); }, 20000)) << "and asleep once more";

    mw->Destroy();
    wx_test_pump(100);
}

}  // namespace
