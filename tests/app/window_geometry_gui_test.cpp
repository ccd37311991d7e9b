// The real client on a 1280 x 1024 virtual display: it opens wholly on the
// screen even where the stored place would leave it partly off, and a window
// the player moved and resized comes back where it was after a restart.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>

#include "support/client_process.h"

using namespace client_test;

namespace {

struct window_box {
    int x = -1, y = -1, width = 0, height = 0;
};

// xdotool's "Position: X,Y" and "Geometry: WxH"; all -1/0 when the window is not found.
window_box geometry_of(const std::string& window) {
    window_box box;
    std::string text = run_command("xdotool getwindowgeometry " + window + " 2>/dev/null");
    size_t position = text.find("Position: ");
    size_t size = text.find("Geometry: ");
    if (position == std::string::npos || size == std::string::npos) return box;
    if (sscanf(text.c_str() + position, "Position: %d,%d", &box.x, &box.y) != 2) return {};
    if (sscanf(text.c_str() + size, "Geometry: %dx%d", &box.width, &box.height) != 2) return {};
    return box;
}

std::string describe(const window_box& b) {
    return std::to_string(b.x) + "," + std::to_string(b.y) + " " + std::to_string(b.width) + "x" +
           std::to_string(b.height);
}

// Ends the client the way Ctrl-C does; its orderly shutdown stores the window's place.
void end_client(client_process& client) {
    client.signal(SIGTERM);
    EXPECT_TRUE(client.wait_for_end(30s)) << "the client did not end after SIGTERM";
    EXPECT_TRUE(client.exited_cleanly()) << "status " << client.status();
}

}  // namespace

TEST(window_geometry, opens_on_screen_and_comes_back_where_the_player_left_it) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
    ASSERT_NE(run_command("xdotool getdisplaygeometry").find("1280 1024"), std::string::npos)
        << "needs a 1280 x 1024 display";
    fs::path home = fresh_test_home("window_geometry");
    // Nothing listens on port 1: the client opens disconnected and never leaves the machine.
    const auto environment = game_server_environment(1);

    // A place stored for this display size that would put half the window off the screen.
    fs::create_directories(home / "cfg" / "Ormhold");
    std::ofstream(home / "cfg" / "Ormhold" / "ormhold.cfg")
        << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<system_config_list><uuid>geometry-test</uuid>"
           "<window_geometry_list><window_geometry><display_width>1280</display_width>"
           "<display_height>1024</display_height><x>900</x><y>700</y><width>984</width><height>728</height>"
           "</window_geometry></window_geometry_list></system_config_list>\n";
    {
        client_process client(home, environment, {}, true);
        ASSERT_TRUE(client.started());
        std::string window = find_window("^Ormhold$", 30s);
        ASSERT_FALSE(window.empty()) << client.output_text();
        window_box box;
        EXPECT_TRUE(wait_for([&] {
            box = geometry_of(window);
            return box.width == 984 && box.height == 728;
        }, 10s)) << describe(box);
        EXPECT_GE(box.x, 0) << describe(box);
        EXPECT_GE(box.y, 0) << describe(box);
        EXPECT_LE(box.x + box.width, 1280) << describe(box);
        EXPECT_LE(box.y + box.height, 1024) << describe(box);

        // The player moves and resizes it.
        run_command("xdotool windowsize " + window + " 800 600 windowmove " + window + " 120 90");
        EXPECT_TRUE(wait_for([&] {
            box = geometry_of(window);
            return box.x == 120 && box.y == 90 && box.width == 800 && box.height == 600;
        }, 10s)) << describe(box);
        end_client(client);
    }
    std::string stored = read_whole_file(home / "cfg" / "Ormhold" / "ormhold.cfg");
    EXPECT_NE(stored.find("<width>800</width>"), std::string::npos) << stored;

    client_process again(home, environment, {}, true);
    ASSERT_TRUE(again.started());
    std::string window = find_window("^Ormhold$", 30s);
    ASSERT_FALSE(window.empty()) << again.output_text();
    window_box box;
    EXPECT_TRUE(wait_for([&] {
        box = geometry_of(window);
        return box.x == 120 && box.y == 90 && box.width == 800 && box.height == 600;
    }, 10s)) << "came back at " << describe(box);
    end_client(again);
    fs::remove_all(home);
}
