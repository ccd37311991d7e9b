// Find over a channel tab in the real client: after the player clicks into
// the channel window, Control-F opens the find bar over the selected tab
// (not the main display), and a word that only a channel message holds is
// found and highlighted there.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "devserver/server_process.h"
#include "display/textctrl_model.h"
#include "support/client_process.h"
#include "support/screen_shot.h"

using namespace client_test;

namespace {

using screen_test::colour;
using screen_test::screen_shot;

const colour trade_cyan{0, 128, 170};  // ~C text in the default palette

const char* scenario =
    "wait_message versioninfo\n"
    "send kvp key=login kvalue=Zed\n"
    "send channelsend channel_name=trade sent_message=\"~CTobin: selling a bent sword on trade\"\n"
    "timeout 600000\n"
    "wait_command never\n";

// The channel window on, its messages not copied into the main display.
const char* character_file =
    "<single_config>\n"
    "  <name>Zed</name>\n"
    "  <channel_window_enable>1</channel_window_enable>\n"
    "  <channel_window_height>40</channel_window_height>\n"
    "  <channel_window_dupe>0</channel_window_dupe>\n"
    "</single_config>\n";

// A pixel of the colour's ink, or {-1, -1}.
std::pair<int, int> ink_at(const screen_shot& shot, colour c) {
    for (int y = 0; shot.ok() && y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (screen_test::is_ink(shot.at(x, y), c, {0, 0, 0})) return {x, y};
    return {-1, -1};
}

std::string last_find_state(const std::string& log) {
    size_t at = log.rfind("find bar: '");
    if (at == std::string::npos) return {};
    at += 11;
    return log.substr(at, log.find('\'', at) - at);
}

}  // namespace

TEST(find_channel_play, control_f_after_a_click_into_the_channel_window_searches_its_tab) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
    fs::path home = fresh_test_home("find_channel");
    fs::create_directories(home / "client" / "cfg" / "Ormhold" / "char_configs");
    std::ofstream(home / "client" / "cfg" / "Ormhold" / "char_configs" / "Zed.cfg") << character_file;
    server_process server(scenario_arguments(home, scenario));
    ASSERT_GT(server.port, 0) << server.log();
    client_process client(home / "client", game_server_environment(server.port), {}, /*keep_home=*/true);
    ASSERT_TRUE(client.started());
    std::string window = find_window("^Ormhold - Player Zed$", 30s);
    ASSERT_FALSE(window.empty()) << server.log();

    std::pair<int, int> message{-1, -1};
    ASSERT_TRUE(wait_for([&] { return (message = ink_at(screen_shot::take(), trade_cyan)).first >= 0; }, 20s))
        << "the trade message never showed";
    run_command("xdotool mousemove --window " + window + " 300 300");
    run_command("xdotool type --delay 25 '//debuglevel 2'");
    run_command("xdotool key Return");

    // A click on the message's text, then Control-F (typing has gone back to the input line).
    run_command("xdotool mousemove " + std::to_string(message.first) + " " + std::to_string(message.second) +
                " click 1");
    run_command("xdotool key ctrl+f");
    run_command("xdotool type --delay 25 sword");
    std::string state;
    EXPECT_TRUE(wait_for([&] { return (state = last_find_state(client.log_text())) == "1 of 1"; }, 20s))
        << "'" << state << "': the main display has no sword, the channel tab has one\n" << client.log_text();

    // The match is highlighted in the channel window, on the message's row.
    const kest_rgb& current = kest_textctrl_model::find_current_background;
    const colour highlight{static_cast<uint8_t>(current.red), static_cast<uint8_t>(current.green),
                           static_cast<uint8_t>(current.blue)};
    int on_row = 0;
    EXPECT_TRUE(wait_for([&] {
        screen_shot shot = screen_shot::take();
        on_row = shot.ok() ? screen_test::count_near(shot, {0, message.second - 8, shot.width, 16}, highlight) : 0;
        return on_row > 20;
    }, 15s)) << on_row;

    run_command("xdotool key Escape");
    EXPECT_TRUE(wait_for([&] { return client.log_text().rfind("find bar: closed") != std::string::npos; }, 15s));
    client.signal(SIGTERM);
    EXPECT_TRUE(client.wait_for_end(20s));
    fs::remove_all(home);
}
