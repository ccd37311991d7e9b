// The automap in the real client against the real development server, under
// Xvfb: after logging in the map follows the player's typed moves and marks
// the player with the centre diamond, a click on the compass's east arrow
// walks east, the Maps menu's sizes change the map window and the chosen
// size is still there after a restart, and the undocked map lives in its own
// "Ormhold Map" window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devserver/server_process.h"
#include "support/client_process.h"
#include "support/screen_shot.h"

using namespace client_test;

namespace {

struct window_box {
    int x = 0, y = 0, width = 0, height = 0;
};

window_box geometry(const std::string& window) {
    window_box box;
    std::string text = run_command("xdotool getwindowgeometry --shell " + window);
    for (const char* key : {"X=", "Y=", "WIDTH=", "HEIGHT="}) {
        size_t at = text.find(std::string("\n") + key);
        if (at == std::string::npos && text.rfind(key, 0) == 0) at = 0;
        else if (at != std::string::npos) ++at;
        if (at == std::string::npos) continue;
        int value = atoi(text.c_str() + at + strlen(key));
        std::string k = key;
        if (k == "X=") box.x = value;
        if (k == "Y=") box.y = value;
        if (k == "WIDTH=") box.width = value;
        if (k == "HEIGHT=") box.height = value;
    }
    return box;
}

// The map view's part of a screenshot.
struct area_shot {
    screen_test::screen_shot shot;
    screen_test::area view{0, 0, 0, 0};

    static area_shot take(int x, int y, int width, int height) {
        return {screen_test::screen_shot::take(), {x, y, width, height}};
    }
    bool ok() const { return shot.ok() && shot.contains(view) && view.width > 0; }
    // The pixel (x, y) of the view is near the colour.
    bool near(int x, int y, screen_test::colour c) const {
        return ok() && screen_test::near(shot.at(view.x + x, view.y + y), c, 3);
    }
    // Pixels of the view that differ from the same pixels of another shot.
    int differences(const area_shot& other) const {
        if (!ok() || !other.ok()) return -1;
        int n = 0;
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x)
                if (!screen_test::near(shot.at(view.x + x, view.y + y),
                                       other.shot.at(other.view.x + x, other.view.y + y), 0))
                    ++n;
        return n;
    }
};

// Typing goes to the main window's input line (a new map window may have taken the focus).
void focus(const std::string& window) {
    run_command("xdotool windowfocus " + window + " 2>/dev/null");
    pause_for(300ms);
}

void type_line(const std::string& text) {
    run_command("xdotool type --delay 25 '" + text + "'");
    pause_for(200ms);
    run_command("xdotool key Return");
    pause_for(500ms);
}

// The Maps menu by keyboard: Alt+M opens it on its first item ("Online Maps").
bool maps_menu_item(int downs) {
    menu_walk menu;
    std::string keys = "key";
    for (int i = 0; i < downs; ++i) keys += " Down";
    return menu.open("key alt+m") && menu.choose(keys + " Return");
}
constexpr int big_map_item = 3, small_map_item = 5;

// The map view of a display of the given cell size inside the "Ormhold Map"
// window, which is at least as wide as its title and centres the map.
struct map_view {
    window_box frame;
    int side = 0;
    int x() const { return frame.x + 1 + (frame.width - 2 - side) / 2; }
    int y() const { return frame.y + 22; }
    area_shot shot() const { return area_shot::take(x(), y(), side, side); }
};

map_view find_map_view(int cell_size) {
    map_view view;
    std::string window = find_window("^Ormhold Map$", 20s);
    if (window.empty()) return view;
    view.side = 18 * cell_size + 3;
    // The frame takes the display's height once it is placed (its width may
    // be the title's).
    wait_for([&] {
        view.frame = geometry(window);
        return view.frame.height == view.side + 23 && view.frame.width >= view.side + 2;
    }, 10s);
    return view;
}

}  // namespace

TEST(automap_play, map_follows_moves_walks_by_click_and_keeps_its_size_in_the_real_client) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
    fs::path home = fresh_test_home("automap");
    std::string record = (home / "record.jsonl").string();
    server_process server({"--record", record});
    ASSERT_GT(server.port, 0) << server.log();
    auto record_text = [&] { return read_whole_file(record); };
    auto environment = game_server_environment(server.port);

    fs::path client_home = home / "client";
    // --- first run: a new character ---
    auto client = std::make_unique<client_process>(client_home, environment, std::vector<std::string>{});
    ASSERT_TRUE(client->started());
    fs::path char_dir = client->config_dir() / "char_configs";
    fs::create_directories(char_dir);
    // The character's configuration keeps the map undocked: it opens in its own window.
    {
        FILE* f = fopen((char_dir / "Zed.cfg").c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs("<single_config><name>Zed</name><automap_docked>0</automap_docked></single_config>\n", f);
        fclose(f);
    }
    ASSERT_TRUE(wait_for([&] { return !record_text().empty(); }, 30s)) << server.log();
    std::string main_window = find_window("^Ormhold$", 20s);
    ASSERT_FALSE(main_window.empty());
    focus(main_window);
    type_line("Zed");
    type_line("secret1");
    type_line("secret1");
    ASSERT_TRUE(wait_for([&] { return !run_command("xdotool search --name '^Ormhold - Player Zed$'").empty(); }, 15s));

    map_view view = find_map_view(9);
    ASSERT_EQ(view.side, 165) << "no Ormhold Map window";
    ASSERT_EQ(view.frame.height, 165 + 23) << "the map window has the display's height";
    ASSERT_GE(view.frame.width, 167) << "and at least its width";
    int M = view.side / 2, half = 9 / 2;
    const screen_test::colour white{255, 255, 255};
    // The map once it has changed from `before` (when given) and then stopped
    // sliding: two shots a second apart are the same. A slide takes a few 20 ms
    // frames; the two checks made on a sliding map (the centre diamond, many
    // pixels changed) also hold while it slides.
    auto settled_shot = [&](const area_shot* before) {
        area_shot last = view.shot();
        wait_for([&] {
            pause_for(1s);
            area_shot now = view.shot();
            bool still = now.ok() && last.ok() && now.differences(last) == 0;
            bool changed = !before || now.differences(*before) > 500;
            last = now;
            return still && changed;
        }, 30s);
        return last;
    };

    area_shot in_square = settled_shot(nullptr);
    ASSERT_TRUE(in_square.ok());
    EXPECT_TRUE(in_square.near(M, M - half, white)) << "the centre diamond";
    EXPECT_TRUE(in_square.near(M + half, M, white)) << "the centre diamond";

    focus(main_window);
    type_line("north");
    area_shot at_gate = settled_shot(&in_square);
    type_line("south");
    // Back in the square, the map ends exactly as it was there.
    area_shot back;
    bool back_in_square = wait_for([&] {
        back = view.shot();
        return back.ok() && back.differences(in_square) == 0;
    }, 30s);
    EXPECT_GT(at_gate.differences(in_square), 500) << "the map moved north";
    EXPECT_TRUE(back_in_square) << "the map moved back to the square's picture";
    EXPECT_TRUE(at_gate.near(M, M - half, white));

    // Click to walk: the east arrow of the compass.
    int A = view.side * 41 / 100;
    run_command("xdotool mousemove " + std::to_string(view.x() + M + A) + " " + std::to_string(view.y() + M) +
                " sleep 0.3 mousemove_relative 1 0 sleep 0.3 click 1");
    EXPECT_TRUE(wait_for([&] { return record_text().find("\"text\":\"east\\n\"") != std::string::npos; }, 10s))
        << record_text();
    run_command("xdotool mousemove 5 5");

    // Sizes from the Maps menu.
    focus(main_window);
    EXPECT_TRUE(maps_menu_item(small_map_item));
    map_view small = find_map_view(7);
    EXPECT_EQ(small.frame.height, 18 * 7 + 3 + 23) << "Small Map";
    EXPECT_TRUE(maps_menu_item(big_map_item));
    map_view big = find_map_view(13);
    EXPECT_EQ(big.frame.height, 18 * 13 + 3 + 23) << "Big Map";

    type_line("//quit");
    EXPECT_TRUE(client->wait_for_end(20s));
    std::string saved = read_whole_file(char_dir / "Zed.cfg");
    EXPECT_NE(saved.find("<automap_size>13</automap_size>"), std::string::npos) << saved;

    // --- second run, with the same configuration directory: the character keeps the big map ---
    environment.emplace_back("XDG_CONFIG_HOME", (client_home / "cfg").string());
    client = std::make_unique<client_process>(home / "client_again", environment, std::vector<std::string>{});
    ASSERT_TRUE(client->started());
    main_window = find_window("^Ormhold$", 20s);
    ASSERT_FALSE(main_window.empty());
    ASSERT_TRUE(wait_for([&] { return count_of(record_text(), "\"service\":\"versioninfo\"") >= 2; }, 30s))
        << "the second client did not connect\n" << server.log();
    focus(main_window);
    type_line("Zed");
    type_line("secret1");
    map_view again = find_map_view(13);
    EXPECT_EQ(again.frame.height, 18 * 13 + 3 + 23) << "the size chosen before the restart";
    type_line("//quit");
    EXPECT_TRUE(client->wait_for_end(20s));
    fs::remove_all(home);
}
