// The real client against the real development server, as a player uses it
// under Xvfb: it connects and authenticates at start-up (the server's first
// message from it is the version information), the player types a new
// character's name and password (the password never shows), coloured game
// text appears, a typed command reaches the server as its line, "quit" makes
// the server hang up and the disconnected display appears, "connect"
// connects again, and after //quit the character's configuration file and
// the certificate pin are on disk.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "devserver/server_process.h"
#include "support/client_process.h"
#include "support/screen_shot.h"

using namespace client_test;

namespace {

using screen_test::screen_shot;

// Pixels that differ from before and are now ink of the colour on the black
// of the display and the input line, in the rows from top to bottom (-1 when
// a shot failed).
int changed_to(const screen_shot& now, const screen_shot& before, screen_test::colour ink, int top = 0,
               int bottom = 1 << 20) {
    if (!now.ok() || !before.ok() || before.width != now.width || before.height != now.height) return -1;
    int n = 0;
    for (int y = std::max(top, 0); y <= bottom && y < now.height; ++y)
        for (int x = 0; x < now.width; ++x) {
            screen_test::colour p = now.at(x, y);
            if (!screen_test::near(p, before.at(x, y), 0) && screen_test::is_ink(p, ink, {0, 0, 0})) ++n;
        }
    return n;
}

// The rows from the first to the last pixel that changed to the ink: the
// input line, when what changed is the typed line.
std::pair<int, int> rows_changed_to(const screen_shot& now, const screen_shot& before, screen_test::colour ink) {
    int top = -1, bottom = -1;
    for (int y = 0; y < now.height; ++y) {
        if (changed_to(now, before, ink, y, y) <= 0) continue;
        if (top < 0) top = y;
        bottom = y;
    }
    return {top, bottom};
}

// Ink of the colour anywhere on the screen, over the display's black.
int ink_on_screen(const screen_shot& shot, screen_test::colour ink) {
    return screen_test::count_ink(shot, screen_test::whole(shot), ink, {0, 0, 0});
}

void type_text(const std::string& text) {
    run_command("xdotool type --delay 25 '" + text + "'");
    pause_for(300ms);
}

void press_return() {
    run_command("xdotool key Return");
    pause_for(700ms);
}

}  // namespace

TEST(session_play, log_in_play_be_disconnected_and_connect_again_in_the_real_client) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
    fs::path home = fresh_test_home("play");
    std::string record = (home / "record.jsonl").string();  // the server's, beside the client's home
    server_process server({"--record", record});
    ASSERT_GT(server.port, 0) << server.log();
    auto record_text = [&] { return read_whole_file(record); };

    client_process client(home / "client",
                          game_server_environment(server.port), {});
    ASSERT_TRUE(client.started());
    fs::path config_dir = client.config_dir();

    // Connected and authenticated at start-up: the server's first message is the version information.
    bool connected = wait_for([&] { return !record_text().empty(); }, 30s);
    std::string window = find_window("^Ormhold", 30s);
    std::string first = record_text().substr(0, record_text().find('\n'));

    screen_shot before_password, with_password, before_command, with_command, playing;
    std::string title_in_game, title_after_quit;
    if (connected && !window.empty()) {
        run_command("xdotool mousemove --window " + window + " 300 300");
        pause_for(300ms);
        type_text("//debuglevel 2");
        press_return();

        type_text("Zed");
        press_return();  // a new character: the server asks for a password with echo off
        before_password = screen_shot::take();
        type_text("secret1");
        // Once the mask is painted, whatever the line shows is on screen.
        wait_for([&] {
            with_password = screen_shot::take();
            return changed_to(with_password, before_password, {96, 96, 96}) > 7;
        }, 15s);
        press_return();
        type_text("secret1");
        press_return();
        wait_for([&] { return !run_command("xdotool search --name '^Ormhold - Player Zed$'").empty(); }, 30s);
        title_in_game = run_command("xdotool getwindowname " + window);

        before_command = screen_shot::take();
        type_text("look");
        wait_for([&] {
            with_command = screen_shot::take();
            return changed_to(with_command, before_command, {255, 255, 255}) > 7;
        }, 15s);
        press_return();
        wait_for([&] { return record_text().find("\"text\":\"look\\n\"") != std::string::npos; }, 30s);
        // The room's description, in its colours, once it has arrived and been painted.
        wait_for([&] {
            playing = screen_shot::take();
            return playing.ok() && ink_on_screen(playing, {0xff, 0xff, 0x55}) > 7 &&
                   ink_on_screen(playing, {0x40, 0xff, 0xff}) > 15 && ink_on_screen(playing, {0x00, 0xaa, 0x00}) > 50;
        }, 30s);

        // Accented text, typed and pasted from another program, reaches the game as ASCII.
        type_text("say h\u00e9llo w\u00f6rld");
        press_return();
        run_command("printf 'say p\\303\\244ste' | xclip -selection clipboard >/dev/null 2>&1");
        run_command("xdotool key ctrl+v");
        press_return();
        wait_for([&] { return record_text().find("\"text\":\"say paeste\\n\"") != std::string::npos; }, 30s);

        type_text("quit");  // the world says goodbye and hangs up
        press_return();
        wait_for([&] { return run_command("xdotool getwindowname " + window) == "Ormhold\n"; }, 30s);
        title_after_quit = run_command("xdotool getwindowname " + window);

        type_text("connect");
        press_return();
        wait_for([&] { return count_of(record_text(), "\"service\":\"versioninfo\"") >= 2; }, 30s);
        type_text("//quit");
        press_return();
    }

    bool ended = client.wait_for_end(20s);
    std::string log = client.log_text();
    std::string recorded = record_text();

    ASSERT_TRUE(connected) << "the server heard nothing from the client\n" << server.log();
    ASSERT_FALSE(window.empty()) << "no visible window titled Ormhold";
    EXPECT_NE(first.find("\"connection\":1,\"service\":\"versioninfo\""), std::string::npos) << first;
    EXPECT_NE(first.find("\"client_version\":\"1.105-w32-rc1\""), std::string::npos) << first;

    // The password went to the server (hidden while echo was off) and was drawn only as a grey mask.
    EXPECT_EQ(count_of(recorded, "\"hidden\":true"), 2u) << recorded;
    EXPECT_EQ(title_in_game, "Ormhold - Player Zed\n") << "logged in with the typed password";
    EXPECT_GT(changed_to(with_password, before_password, {96, 96, 96}), 7) << "the mask is drawn";
    // On the input line's rows: the server's prompt may arrive in the display above after the first shot.
    auto [line_top, line_bottom] = rows_changed_to(with_password, before_password, {96, 96, 96});
    EXPECT_EQ(changed_to(with_password, before_password, {255, 255, 255}, line_top - 4, line_bottom + 4), 0)
        << "no typed character shows";
    EXPECT_GT(changed_to(with_command, before_command, {255, 255, 255}), 7) << "an ordinary line shows as typed";

    // ANSI colours of the game text: the yellow banner, the cyan room name
    // (shown twice), the green exits and prompts.
    ASSERT_TRUE(playing.ok());
    EXPECT_GT(ink_on_screen(playing, {0xff, 0xff, 0x55}), 7) << "bright yellow";
    EXPECT_GT(ink_on_screen(playing, {0x40, 0xff, 0xff}), 15) << "bright cyan";
    EXPECT_GT(ink_on_screen(playing, {0x00, 0xaa, 0x00}), 50) << "green";

    EXPECT_NE(recorded.find("\"text\":\"say hello woerld\\n\""), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\"text\":\"say paeste\\n\""), std::string::npos) << recorded;

    // The typed command arrived as its line; the server's hang-up gave the disconnected display.
    EXPECT_NE(recorded.find("\"connection\":1,\"service\":\"text_block\",\"message_type\":\"packet\","
                            "\"proto_name\":\"kest_client_rpc.text_block\",\"fields\":{\"text\":\"look\\n\"}"),
              std::string::npos)
        << recorded;
    EXPECT_EQ(title_after_quit, "Ormhold\n");
    EXPECT_NE(log.find("kest_mw::show_disconnected() - reason 'Connection to server closed.\n'"), std::string::npos)
        << log;
    // "connect" connected again.
    EXPECT_NE(recorded.find("\"connection\":2,\"service\":\"versioninfo\""), std::string::npos) << recorded;
    size_t disconnected = log.find("kest_mw::show_disconnected() - reason 'Connection to server closed.\n'");
    EXPECT_NE(log.find("got status 4.", disconnected == std::string::npos ? 0 : disconnected), std::string::npos)
        << "authenticated again after the disconnect\n" << log;

    EXPECT_TRUE(ended) << "//quit did not end the client";
    EXPECT_TRUE(client.exited_cleanly()) << "status " << client.status();
    std::string character = read_whole_file(config_dir / "char_configs" / "Zed.cfg");
    EXPECT_NE(character.find("Zed"), std::string::npos) << "the character's configuration file under its name";
    std::string pins = read_whole_file(config_dir / "server_certificates.txt");
    EXPECT_EQ(pins.rfind("127.0.0.1:" + std::to_string(server.port) + " ", 0), 0u) << pins;
    fs::remove_all(home);
}
