// The real client against the development server playing a scenario with a
// popup window, a hint button and a function-key binding: Control-1 opens the
// popup, which shows the text the server diverts into it; its button in the
// popup row closes it and the server hears of it; a hint button's click and
// the F2 key send their commands; the function-key button shows its binding;
// a popup moved on the screen opens at the same place after a restart.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "devserver/server_process.h"
#include "support/client_process.h"
#include "support/screen_shot.h"

using namespace client_test;
using screen_test::colour;
using screen_test::screen_shot;

namespace {

struct geometry {
    int x = -1, y = -1, width = 0, height = 0;
};

// xdotool's "Position: X,Y (screen: 0)" and "Geometry: WxH".
geometry window_geometry(const std::string& window) {
    std::string text = run_command("xdotool getwindowgeometry " + window);
    geometry g;
    size_t at = text.find("Position: ");
    if (at != std::string::npos) sscanf(text.c_str() + at, "Position: %d,%d", &g.x, &g.y);
    at = text.find("Geometry: ");
    if (at != std::string::npos) sscanf(text.c_str() + at, "Geometry: %dx%d", &g.width, &g.height);
    return g;
}

void click(int x, int y) {
    run_command("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    pause_for(300ms);
}

void key(const std::string& window, const std::string& keys) {
    run_command("xdotool windowfocus --sync " + window + " 2>/dev/null; xdotool key --delay 100 " + keys);
    pause_for(300ms);
}

int distance(colour a, colour b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// Pixels of a button's lower part (below the key caption, inside the bevel)
// that stand out from its background: the bound text.
int text_pixels(const screen_shot& shot, int left, int top, int side) {
    colour background = shot.at(left + side / 2, top + side - 4);
    int n = 0;
    for (int y = top + side / 3; y < top + side - 3; ++y)
        for (int x = left + 3; x < left + side - 3; ++x) n += distance(shot.at(x, y), background) > 120;
    return n;
}

const char* scenario =
    "wait_message versioninfo\n"
    "send kvp key=login kvalue=Zed\n"
    "send popup_window_create name=who display_name=\"Who is online\" width=30 height=6 command=who\n"
    "send hint button_number=1 display_string=Look action_string=look\n"
    "send fkey button_number=2 display_string=score\n"
    "timeout 600000\n"
    "wait_command who\n"
    "text \";sdivert;who;edivert;\\x1b[1m\\x1b[37mWWWWWWWWWWWWWWWWWWWW\\nWWWWWWWWWWWWWWWWWWWW\\n;tundivert;\"\n"
    "wait_command never\n";

}  // namespace

TEST(popups_play, popup_hint_and_function_key_buttons_in_the_real_client) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
    fs::path home = fresh_test_home("popups");
    std::string record = (home / "record.jsonl").string();
    std::vector<std::string> arguments = scenario_arguments(home, scenario);
    arguments.insert(arguments.end(), {"--record", record});
    server_process server(arguments);
    ASSERT_GT(server.port, 0) << server.log();
    auto recorded_count = [&](const std::string& line) {
        return count_of(read_whole_file(record), "\"text\":\"" + line + "\\n\"");
    };
    auto server_gets = [&](const std::string& line, size_t times) {
        return wait_for([&] { return recorded_count(line) >= times; }, 15s);
    };
    const auto environment = game_server_environment(server.port);
    // Control-1 opens the first popup once the client knows it, which the
    // server hears as "zclwindow open who"; a press that came too early does
    // nothing and is made again.
    auto open_first_popup = [&](const std::string& main, size_t opened_before) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            key(main, "ctrl+1");
            if (server_gets("zclwindow open who", opened_before + 1)) return true;
        }
        return false;
    };

    {
        client_process client(home / "client", environment, {});
        ASSERT_TRUE(client.started());
        std::string main = find_window("^Ormhold - Player Zed$", 30s);
        ASSERT_FALSE(main.empty()) << server.log();
        geometry mw = window_geometry(main);
        ASSERT_GT(mw.width, 500);

        // Control-1 opens the first popup; its open command asks the server, whose answer is diverted into it.
        EXPECT_TRUE(open_first_popup(main, 0));
        std::string popup = find_window("^Who is online$", 15s);
        ASSERT_FALSE(popup.empty()) << client.log_text();
        EXPECT_TRUE(server_gets("zclwindow open who", 1));
        EXPECT_TRUE(server_gets("who", 1));
        geometry pg = window_geometry(popup);
        screen_shot shot;
        bool text_shown = wait_for([&] {
            shot = screen_shot::take();
            return shot.ok() && screen_test::count_ink(shot, {pg.x, pg.y, pg.width, pg.height}, {255, 255, 255},
                                                       {0, 0, 0}) > 200;
        }, 15s);
        EXPECT_TRUE(text_shown) << "the diverted text in the popup";

        // Move it; the place is remembered at exit.
        run_command("xdotool windowmove " + popup + " 420 310");
        wait_for([&] { geometry g = window_geometry(popup); return g.x == 420 && g.y == 310; }, 5s);

        // The bottom row: eight function keys (squares of 41 from x 3, 44 apart), then the popup buttons (39, from 362).
        int row_top = mw.y + mw.height - 46;
        // The bar starts after the left column: F1 is the first solid run of button colour along the row.
        int f1_left = -1;
        auto find_f1 = [&] {
            f1_left = -1;
            for (int x = mw.x, run = 0; x < mw.x + mw.width && f1_left < 0; ++x) {
                colour c = shot.at(x, row_top + 22), next = shot.at(x + 1, row_top + 22);
                run = distance(c, next) == 0 && distance(c, {0, 0, 0}) > 20 ? run + 1 : 0;
                if (run == 30) f1_left = x - 30 - 2;
            }
        };
        // Once the bar is painted with F2's binding.
        wait_for([&] {
            shot = screen_shot::take();
            if (!shot.ok()) return false;
            find_f1();
            return f1_left > -1 && text_pixels(shot, f1_left + 44, row_top + 3, 41) > 15;
        }, 15s);
        ASSERT_TRUE(shot.ok());
        ASSERT_GT(f1_left, -1) << "no function-key bar";
        int f2_left = f1_left + 44, f5_left = f1_left + 4 * 44;
        EXPECT_GT(text_pixels(shot, f2_left, row_top + 3, 41), 15) << "F2 shows its binding";
        EXPECT_LT(text_pixels(shot, f5_left, row_top + 3, 41), 5) << "F5 is not bound";

        // The popup's button closes it and the server hears of it.
        click(f1_left - 3 + 358 + 4 + 19, row_top + 4 + 19);
        EXPECT_TRUE(wait_for([&] { return run_command("xdotool search --onlyvisible --name '^Who is online$'").empty(); }, 10s));
        EXPECT_TRUE(server_gets("zclwindow close who", 1));

        // F2 sends its key's command.
        key(main, "F2");
        EXPECT_TRUE(server_gets("f02", 1));

        // Hint button 1: the right column, 16 pixels below the top of the client area (under the menu bar).
        int client_top = mw.y;
        colour menu = shot.at(mw.x + mw.width / 2, mw.y + 2);
        while (client_top < mw.y + 80 && distance(shot.at(mw.x + mw.width / 2, client_top), menu) < 30) ++client_top;
        click(mw.x + mw.width - 101 + 2 + 48, client_top + 2 + 16 + 13);
        EXPECT_TRUE(server_gets("look", 1)) << "client area from y " << client_top;

        client.signal(SIGTERM);
        EXPECT_TRUE(client.wait_for_end(20s));
        EXPECT_TRUE(client.exited_cleanly()) << client.status();
    }

    // After a restart the popup opens where it was moved to.
    {
        client_process client(home / "client", environment, {}, /*keep_home=*/true);
        ASSERT_TRUE(client.started());
        std::string main = find_window("^Ormhold - Player Zed$", 30s);
        ASSERT_FALSE(main.empty());
        EXPECT_TRUE(open_first_popup(main, 1));
        std::string popup = find_window("^Who is online$", 15s);
        ASSERT_FALSE(popup.empty());
        geometry g;
        wait_for([&] { g = window_geometry(popup); return g.x == 420 && g.y == 310; }, 5s);
        EXPECT_EQ(g.x, 420);
        EXPECT_EQ(g.y, 310);
        client.signal(SIGTERM);
        EXPECT_TRUE(client.wait_for_end(20s));
    }
    fs::remove_all(home);
}
