// The real client against the development server playing a scenario that
// sends vitals, an enemy, experience, the status icons and the sky after
// login: the screen shows the health bar filled over the stated share, the
// enemy's name, the status icon at its place with its tooltip, and the sky of
// the minute sent. Another background theme chosen from the Themes menu
// repaints the background and, like the button theme, is still chosen after
// the client restarts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "devserver/server_process.h"
#include "support/client_process.h"
#include "support/screen_shot.h"

using namespace client_test;

namespace {

using screen_test::colour;
using screen_test::screen_shot;

bool near_at(const screen_shot& shot, int x, int y, colour c, int tolerance = 3) {
    return x >= 0 && y >= 0 && x < shot.width && y < shot.height && screen_test::near(shot.at(x, y), c, tolerance);
}

int count_near(const screen_shot& shot, colour c) {
    return shot.ok() ? screen_test::count_near(shot, screen_test::whole(shot), c, 3) : 0;
}

// The longest run of a colour along any row: its row, first column and length.
struct run {
    int y = -1, x = -1, length = 0;
};
run longest_run(const screen_shot& shot, colour c) {
    run best;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width;) {
            int start = x;
            while (x < shot.width && near_at(shot, x, y, c)) ++x;
            if (x - start > best.length) best = {y, start, x - start};
            x = x == start ? x + 1 : x;
        }
    return best;
}

// Pixels in a rectangle (both corners included) that differ between two
// shots; none when a shot failed, which no check may pass on.
std::optional<int> changed(const screen_shot& a, const screen_shot& b, int left, int top, int right, int bottom) {
    if (!a.ok() || !b.ok() || a.width != b.width) return std::nullopt;
    int n = 0;
    for (int y = std::max(top, 0); y <= bottom && y < a.height; ++y)
        for (int x = std::max(left, 0); x <= right && x < a.width; ++x) {
            size_t i = (static_cast<size_t>(y) * a.width + x) * 3;
            n += a.rgb.compare(i, 3, b.rgb, i, 3) != 0;
        }
    return n;
}

void hover(int x, int y) {
    run_command("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
    pause_for(200ms);
    run_command("xdotool mousemove " + std::to_string(x + 1) + " " + std::to_string(y));
}


const char* scenario =
    "wait_message versioninfo\n"
    "send kvp key=login kvalue=Zed\n"
    "send hpbar hp=50 max_hp=100 mana=100 max_mana=100 move=80 max_move=100\n"
    "send enemyhp enemy_name=\"a training dummy\" enemy_hp_percent=50\n"
    "send xp2l progress=[500]\n"
    "send iconbar icon_1=0 icon_2=1 icon_3=0 icon_4=0 icon_5=0\n"
    "send skystate outdoors=1 sky_visible=1 overcast=0 sky_value_4=0 minute_of_day=720 "
    "printed_time_of_day_string=\"12:00 pm\"\n"
    "timeout 600000\n"
    "wait_command never\n";

}  // namespace

TEST(status_panels_play, vitals_enemy_icons_sky_and_themes_in_the_real_client) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
    fs::path home = fresh_test_home("status");
    server_process server(scenario_arguments(home, scenario));
    ASSERT_GT(server.port, 0) << server.log();
    const auto environment = game_server_environment(server.port);

    screen_shot shot, hovered_on, hovered_off, themed, restarted;
    std::string window;
    {
        client_process client(home / "client", environment, {});
        ASSERT_TRUE(client.started());
        window = find_window("^Ormhold - Player Zed$", 30s);
        ASSERT_FALSE(window.empty()) << "the scenario's login did not reach the client\n" << server.log();
        // Everything is painted: the sky's noon colour, the mana, health and enemy bars.
        wait_for([&] {
            shot = screen_shot::take();
            return count_near(shot, {85, 170, 255}) > 200 && longest_run(shot, {0, 64, 160}).length > 30 &&
                   longest_run(shot, {128, 0, 0}).length > 0 && longest_run(shot, {128, 64, 32}).length > 0;
        }, 30s);

        // The status bar's place: the sky bar starts 100 pixels into it, after its white edge line.
        run sky = longest_run(shot, {85, 170, 255});
        int bar_x = sky.x - 101;
        int sky_top = sky.y;
        while (near_at(shot, sky.x, sky_top - 1, {85, 170, 255})) --sky_top;
        int bar_y = sky_top - 1;
        int icon_2_x = bar_x + 2 + 18 + 8, icon_y = bar_y + 2 + 8;

        // Hovering the asleep icon shows its tooltip; the clear icon beside it has none. The
        // tooltip is chosen on the first motion over the bar and shown from the next one.
        auto under_the_icons = [&](const screen_shot& now) {
            return changed(now, shot, icon_2_x - 100, icon_y + 10, icon_2_x + 200, icon_y + 60);
        };
        hover(icon_2_x, icon_y);
        wait_for([&] {
            hovered_on = screen_shot::take();
            return under_the_icons(hovered_on).value_or(0) > 100;
        }, 15s);
        run_command("xdotool mousemove " + std::to_string(bar_x + 300) + " " + std::to_string(bar_y - 200));
        bool tooltip_gone = wait_for([&] { return under_the_icons(screen_shot::take()).value_or(1000) < 20; }, 15s);
        hover(icon_2_x + 18, icon_y);
        // Nothing to wait for when nothing is to appear: well past the toolkit's tooltip delay.
        pause_for(2500ms);
        hovered_off = screen_shot::take();
        run_command("xdotool mousemove " + std::to_string(bar_x + 300) + " " + std::to_string(bar_y - 200));

        // Themes: the menu opens on "Button Colors"; Right enters a submenu at its first item (Red).
        menu_walk button_colors;
        EXPECT_TRUE(button_colors.open("key alt+t") && button_colors.open("key Right") &&
                    button_colors.choose("key Down Down Down Down Down Down Down Return"))
            << "Button Colors > Purple";
        menu_walk background_colors;
        EXPECT_TRUE(background_colors.open("key alt+t") && background_colors.open("key Down Right") &&
                    background_colors.choose("key Down Down Down Down Return"))
            << "Background Colors > Green";
        wait_for([&] {
            themed = screen_shot::take();
            return count_near(themed, {0, 48, 0}) > 50 && count_near(themed, {56, 0, 0}) < 10;
        }, 15s);
        client.signal(SIGTERM);
        EXPECT_TRUE(client.wait_for_end(20s));

        ASSERT_TRUE(shot.ok());
        // Health 50 of 100: the fill over half the width of the full mana bar.
        run health = longest_run(shot, {128, 0, 0});
        run mana = longest_run(shot, {0, 64, 160});
        EXPECT_GT(mana.length, 30);
        EXPECT_NEAR(health.length, mana.length / 2, 2);
        EXPECT_GT(longest_run(shot, {255, 32, 32}).length, 30) << "the health bar's edge rows";
        // The enemy bar (50 %) and its name, drawn after the bar in white.
        run enemy = longest_run(shot, {128, 64, 32});
        EXPECT_NEAR(enemy.length, mana.length / 2, 2);
        // Fourteen glyphs, each with several pixels of white ink, right of the enemy bar.
        screen_test::area name_area{enemy.x + mana.length + 3, enemy.y - 10, 140, 21};
        int name_ink = screen_test::count_ink(shot, name_area, {255, 255, 255}, {0, 0, 0});
        EXPECT_GT(name_ink, 14) << "the enemy's name";
        // The asleep icon (a pale cyan "Zz" whose centre pixel is 160, 240, 240) at its place; the first icon is not drawn.
        EXPECT_TRUE(near_at(shot, icon_2_x, icon_y, {159, 239, 239})) << bar_x << "," << bar_y;
        EXPECT_TRUE(near_at(shot, icon_2_x - 18, icon_y, {0, 0, 0})) << "icon 1 is clear";
        // Noon, clear, outdoors.
        EXPECT_GT(sky.length, 100);
        EXPECT_GT(under_the_icons(hovered_on).value_or(0), 100) << "a tooltip under the asleep icon";
        EXPECT_TRUE(tooltip_gone) << "the tooltip went when the pointer left";
        std::optional<int> off = under_the_icons(hovered_off);
        ASSERT_TRUE(off.has_value()) << "the screenshot over the clear icon failed";
        EXPECT_LT(*off, 20) << "no tooltip over a clear icon";
        // The default background (red Maze2) became green.
        EXPECT_GT(count_near(shot, {56, 0, 0}), 50);
        EXPECT_GT(count_near(themed, {0, 48, 0}), 50);
        EXPECT_LT(count_near(themed, {56, 0, 0}), 10);
    }

    std::string character = read_whole_file(home / "client" / "cfg" / "Ormhold" / "char_configs" / "Zed.cfg");
    EXPECT_NE(character.find("<current_theme>80</current_theme>"), std::string::npos) << character;
    EXPECT_NE(character.find("<current_background_theme>60</current_background_theme>"), std::string::npos)
        << character;
    EXPECT_NE(character.find("<theme_bg_setting>3</theme_bg_setting>"), std::string::npos) << "the style stays";

    // Restarted with the same home: the green background is painted again and the choice stays.
    {
        client_process client(home / "client", environment, {}, /*keep_home=*/true);
        ASSERT_TRUE(client.started());
        ASSERT_FALSE(find_window("^Ormhold - Player Zed$", 30s).empty());
        wait_for([&] {
            restarted = screen_shot::take();
            return count_near(restarted, {0, 48, 0}) > 50;
        }, 15s);
        EXPECT_GT(count_near(restarted, {0, 48, 0}), 50);
        client.signal(SIGTERM);
        EXPECT_TRUE(client.wait_for_end(20s));
    }
    character = read_whole_file(home / "client" / "cfg" / "Ormhold" / "char_configs" / "Zed.cfg");
    EXPECT_NE(character.find("<current_theme>80</current_theme>"), std::string::npos) << character;
    fs::remove_all(home);
}
