// The client's main window against a development server that stops
// answering the client's pings: the main loop's own keepalive (first ping 30
// seconds after connecting, each waiting 15 seconds) shows the lag warning
// twice and then the disconnected display with "Network connection timed
// out." The client's timings are its own; the server only stays silent.
// Takes about two minutes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <wx/time.h>

#include "app/input_window.h"
#include "app/main_display.h"
#include "app/main_window.h"
#include "config/config_directory.h"
#include "core/string_buffer.h"
#include "devserver/server_process.h"
#include "support/text_helpers.h"
#include "support/wx_test_init.h"

namespace {

std::string display_text(kest_mw* mw) {
    std::string text;
    for (int32_t line = 0; line <= mw->main_display->last_line(); ++line) text += mw->main_display->line_text(line) + "\n";
    return text;
}

}  // namespace

TEST(keepalive_timeout, a_server_that_stops_answering_pings_times_the_connection_out) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
    scratch_dir home;
    setenv("APPDATA", home.path.c_str(), 1);
    kest_string_buffer reason;
    ASSERT_TRUE(kest_client_cd_to_config_directory("Ormhold", reason)) << reason.text();
    std::string script = home + "/silent.txt";
    std::ofstream(script) << "wait_message versioninfo\ntext \"You are in.\\n\"\npings off\nsleep 600000\n";
    server_process server({"--script", script});
    ASSERT_GT(server.port, 0) << server.log();
    setenv("ORMHOLD_GAME_HOST", "127.0.0.1", 1);
    setenv("ORMHOLD_GAME_PORT", std::to_string(server.port).c_str(), 1);

    ASSERT_TRUE(wx_test_init());
    ASSERT_EQ(server_main_startup(0, nullptr), 1) << "the start-up builds the TLS context before the window";
    auto* mw = new kest_mw("Ormhold", wxDefaultPosition, wxSize(984, 728));
    mw->Show();
    ASSERT_TRUE(wx_test_pump_until([&] { return display_text(mw).find("You are in.") != std::string::npos; }, 20000)) << display_text(mw);

    const std::string warning = "Warning - network lag, unable contact server.  Retrying.";
    bool timed_out = wx_test_pump_until([&] { return display_text(mw).find("Network connection timed out.") != std::string::npos; }, 150000);
    std::string text = display_text(mw);
    EXPECT_TRUE(timed_out) << text;
    size_t in = text.find("You are in.");
    size_t first_warning = text.find(warning);
    size_t end = text.find("Network connection timed out.");
    EXPECT_EQ(count_of(text, warning), 2u) << text;
    EXPECT_LT(in, first_warning);
    EXPECT_LT(first_warning, end);
    EXPECT_NE(text.find("Network connection timed out.\n\nTo log in again, type 'connect' or use the File / Connect "
                        "menu option.\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(mw->GetTitle(), "Ormhold");
    EXPECT_EQ(mw->login_state, 0);
    EXPECT_EQ(kest_main_input_window()->editor()->model().history.current().name(), "disconnected");

    mw->Destroy();
    wx_test_pump(100);
}
