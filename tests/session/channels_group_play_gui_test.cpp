// The real client against the development server playing a scenario: chat on
// two channels shows in the channel window, "(all)" first with both, and a
// click on the "chat" tab shows only that channel; a "group" tag draws the
// group display with one row per member, each health bar at its share.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>
#include <thread>

#include "devserver/server_process.h"
#include "support/client_process.h"
#include "support/screen_shot.h"

using namespace client_test;

namespace {

using screen_test::colour;
using screen_test::screen_shot;

// ~G and ~C text in the default palette.
const colour chat_green{0, 170, 0};
const colour trade_cyan{0, 128, 170};
// The group display's health bar top line.
const colour group_hp_line{255, 64, 128};

int ink(const screen_shot& shot, colour c) {
    return shot.ok() ? screen_test::count_ink(shot, screen_test::whole(shot), c, {0, 0, 0}) : 0;
}

// Rows holding a run of at least min_length pixels of the colour: each row's longest run.
std::vector<std::pair<int, int>> rows_with_runs(const screen_shot& shot, colour c, int min_length) {
    std::vector<std::pair<int, int>> rows;
    for (int y = 0; y < shot.height; ++y) {
        int best = 0;
        for (int x = 0; x < shot.width;) {
            int start = x;
            while (x < shot.width && screen_test::near(shot.at(x, y), c, 3)) ++x;
            best = std::max(best, x - start);
            x = x == start ? x + 1 : x;
        }
        if (best >= min_length) rows.push_back({y, best});
    }
    return rows;
}

// The leftmost pixel of red label text (a tab with unseen text), or x = -1.
std::pair<int, int> leftmost_red_label(const screen_shot& shot) {
    std::pair<int, int> found{-1, -1};
    for (int y = 0; y < shot.height / 2; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (screen_test::near(shot.at(x, y), {255, 0, 0}, 40) && (found.first < 0 || x < found.first))
                found = {x, y};
    return found;
}

const char* scenario =
    "wait_message versioninfo\n"
    "send kvp key=login kvalue=Zed\n"
    "send channelsend channel_name=chat sent_message=\"~GMira: hello on the chat channel\"\n"
    "send channelsend channel_name=trade sent_message=\"~CTobin: selling a bent sword on trade\"\n"
    "text \";sgroup;100 100 50 50 80 80 Mira\\n40 80 10 20 30 60 Tobin\\n;egroup;The group forms.\\n\"\n"
    "timeout 600000\n"
    "wait_command never\n";

// The channel window on, not copied into the main display; group bars not inverted.
const char* character_file =
    "<single_config>\n"
    "  <name>Zed</name>\n"
    "  <channel_window_enable>1</channel_window_enable>\n"
    "  <channel_window_height>40</channel_window_height>\n"
    "  <channel_window_dupe>0</channel_window_dupe>\n"
    "  <group_status_display>1</group_status_display>\n"
    "  <group_status_inverted_bars>0</group_status_inverted_bars>\n"
    "</single_config>\n";

}  // namespace

TEST(channels_group_play, channel_tabs_and_the_group_display_in_the_real_client) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
    fs::path home = fresh_test_home("channels");
    fs::create_directories(home / "client" / "cfg" / "Ormhold" / "char_configs");
    std::ofstream(home / "client" / "cfg" / "Ormhold" / "char_configs" / "Zed.cfg") << character_file;
    server_process server(scenario_arguments(home, scenario));
    ASSERT_GT(server.port, 0) << server.log();
    const auto environment = game_server_environment(server.port);

    screen_shot all_tab, chat_tab;
    {
        client_process client(home / "client", environment, {}, /*keep_home=*/true);
        ASSERT_TRUE(client.started());
        ASSERT_FALSE(find_window("^Ormhold - Player Zed$", 30s).empty()) << server.log();
        // "(all)" is selected first and shows both channels; the group has two health lines.
        bool painted = wait_for([&] {
            all_tab = screen_shot::take();
            return ink(all_tab, chat_green) > 20 && ink(all_tab, trade_cyan) > 20 &&
                   rows_with_runs(all_tab, group_hp_line, 8).size() >= 2;
        }, 20s);
        ASSERT_TRUE(painted) << "chat ink " << ink(all_tab, chat_green) << ", trade ink " << ink(all_tab, trade_cyan);

        // Tabs: "(all)" selected, then "chat" and "trade" with red labels (unseen text).
        std::pair<int, int> chat_label = leftmost_red_label(all_tab);
        ASSERT_GE(chat_label.first, 0) << "no tab with unseen text";
        run_command("xdotool mousemove " + std::to_string(chat_label.first + 4) + " " +
                    std::to_string(chat_label.second) + " click 1");
        wait_for([&] {
            chat_tab = screen_shot::take();
            return ink(chat_tab, trade_cyan) < 5 && ink(chat_tab, chat_green) > 20;
        }, 10s);
        client.signal(SIGTERM);
        EXPECT_TRUE(client.wait_for_end(20s));
    }

    EXPECT_GT(ink(chat_tab, chat_green), 20) << "the chat tab shows the chat message";
    EXPECT_LT(ink(chat_tab, trade_cyan), 5) << "and not the trade message";

    // One row per member: Mira's health full, Tobin's at half of the same bar length.
    std::vector<std::pair<int, int>> rows = rows_with_runs(all_tab, group_hp_line, 8);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_LT(rows[0].first, rows[1].first);
    EXPECT_NEAR(rows[1].second, rows[0].second / 2, 2);
    fs::remove_all(home);
}
