// Reading back in the client's real main window, played against the
// development server: scrolled back while the server keeps talking, the main
// display splits, the upper part holds still and the lower part shows what
// the display shows at its end; and the session log follows the game across
// a reconnect until //log off, without the password typed, and stops with
// one message when the disk is full.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "app/command_host_mw.h"
#include "app/input_window.h"
#include "app/main_display.h"
#include "app/main_window.h"
#include "config/config_directory.h"
#include "config/zconfig.h"
#include "core/string_buffer.h"
#include "devserver/server_process.h"
#include "support/text_helpers.h"
#include "support/wx_test_init.h"

namespace {

// Drives a live main window inside the test process against a separate server process. The fixture
// writes a scenario file, starts the server on it, passes the port to the client through the
// environment and builds the window. Each test calls start() first, since the window pointer is
// null until then, and then alternates input with pumping the event loop until the expected text
// or state appears. Split checks compare rendered bitmaps, while text checks read the display's
// lines or the finished log file.
std::string display_text(const kest_textctrl_model& display) {
    std::string text;
    for (int32_t line = 0; line <= display.last_line(); ++line) text += display.line_text(line) + "\n";
    return text;
}

class reading_back : public ::testing::Test {
protected:
    void start(const std::string& scenario) {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
        // Set before the config directory is looked up, so that a lookup through APPDATA lands in
        // the scratch directory.
        setenv("APPDATA", home.path.c_str(), 1);
        kest_string_buffer reason;
        ASSERT_TRUE(kest_client_cd_to_config_directory("Ormhold", reason)) << reason.text();
        std::string script = home + "/scenario.txt";
        // The temporary stream is destroyed at the end of this statement, so the script is flushed
        // and closed before the server starts.
        std::ofstream(script) << scenario;
        server = std::make_unique<server_process>(
            std::vector<std::string>{"--script", script, "--record", record, "--handshake-timeout-ms", "20000"});
        ASSERT_GT(server->port, 0) << server->log();
        setenv("ORMHOLD_GAME_HOST", "127.0.0.1", 1);
        setenv("ORMHOLD_GAME_PORT", std::to_string(server->port).c_str(), 1);
        ASSERT_TRUE(wx_test_init());
        ASSERT_EQ(server_main_startup(0, nullptr), 1);
        mw = new kest_mw("Ormhold", wxDefaultPosition, wxSize(984, 728));
        mw->Show();
    }
    void TearDown() override {
        // Still null when an assertion ended start() early, because TearDown runs in that case
        // too.
        if (mw) mw->Destroy();
        // wxWidgets puts off deleting a destroyed top-level window until events are processed,
        // hence the pumping.
        wx_test_pump(300);
    }
    // Searches everything the display holds, so text from an earlier step matches at once;
    // repeated text has to be counted instead.
    bool shows(const std::string& text, int32_t ms = 30000) {
        return wx_test_pump_until([&] { return display_text(*mw->main_display).find(text) != std::string::npos; }, ms);
    }
    // Hands the line straight to the dispatcher, so no key events or keyboard focus are needed.
    void type(const char* line) { kest_main_input_window()->dispatcher().process_command_line(line, 1); }
    kest_bitmap painted() {
        wxSize size = mw->main_display->GetClientSize();
        kest_bitmap bitmap(size.GetWidth(), size.GetHeight());
        mw->main_display->render(bitmap);
        return bitmap;
    }

    // Declared first because record is built from it, and destroyed last, after the server object
    // that uses its files.
    scratch_dir home;
    std::string record = home + "/record.jsonl";
    std::unique_ptr<server_process> server;
    kest_mw* mw = nullptr;
};

// Pixels of a region equal in two pictures of the same size.
bool same_pixels(const kest_bitmap& a, const kest_bitmap& b, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Right and bottom are exclusive; an empty region counts as equal.
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
    return true;
}

}  // namespace

TEST_F(reading_back, scrolled_back_the_display_splits_and_the_lower_part_follows_the_server) {
    // Forty lines at once, then a line every 200 ms for a minute at most.
    std::ostringstream scenario;
    scenario << "wait_message versioninfo\ntext \"";
    for (int i = 1; i <= 40; ++i) scenario << "\\e[3" << (i % 7 + 1) << "mold line " << i << "\\n";
    scenario << "\"\n";
    for (int i = 1; i <= 300; ++i) scenario << "sleep 200\ntext \"\\e[37mtick " << i << "\\n\"\n";
    scenario << "timeout 600000\nwait_command never\n";
    start(scenario.str());
    ZConfig::instance().set_split_scrollback(true);
    // The line end in the search keeps "tick 2" from matching "tick 20".
    ASSERT_TRUE(shows("tick 2\n")) << server->log();
    kest_main_ansi_display& display = *mw->main_display;

    kest_main_input_window()->host().main_page_up();  // PgUp
    ASSERT_TRUE(display.split_open());
    const int32_t view = display.view_position();
    const std::string upper_line = display.line_text(view);
    const int32_t lines_before = display.last_line();
    // Taken without pumping since the page up, so the picture, view position and line count
    // describe the same moment.
    kest_bitmap before = painted();

    // At least two, as several lines may arrive in one round of pumping.
    ASSERT_TRUE(wx_test_pump_until([&] { return display.last_line() >= lines_before + 2; }, 30000));
    kest_bitmap during = painted();
    kest_split_layout::parts parts = display.split_parts();
    ASSERT_TRUE(parts.split);
    EXPECT_EQ(display.view_position(), view);
    EXPECT_EQ(display.line_text(view), upper_line);
    const int32_t right = display.text_area_width();
    EXPECT_TRUE(same_pixels(before, during, 3, 3, right, parts.divider_top)) << "the upper part moved";
    EXPECT_FALSE(same_pixels(before, during, 3, parts.lower_top, right, before.height() - 3))
        << "the lower part did not change";

    // The lower part shows what the display shows at its end: the same rows, pixel for pixel.
    std::string newest = display.line_text(display.last_line() - 1);
    // Each tick ends with a line end, so the last line is empty and the newest tick stands one
    // above it. Searching back from position 0 matches only at the start.
    EXPECT_EQ(newest.rfind("tick ", 0), 0u) << newest;
    display.scroll_to_end();  // End (no event is handled in between, so no text arrives)
    EXPECT_FALSE(display.split_open());
    kest_bitmap at_end = painted();
    EXPECT_TRUE(same_pixels(during, at_end, 3, parts.lower_top, right, before.height() - 3));
    // Shows that the upper part really held older text; without this, a display already at its end
    // would pass the comparison above.
    EXPECT_FALSE(same_pixels(during, at_end, 3, 3, right, parts.divider_top));
}

TEST_F(reading_back, the_session_log_follows_the_game_across_a_reconnect_without_the_password) {
    start("wait_message versioninfo\n"
          "text \"By what name are you known? \"\n"
          "wait_command Zed\n"
          "text \"Password: \\xff\\xfe\\x01\"\n"
          "wait_command secret99\n"
          "text \"\\xff\\xfd\\x01\\n\\e[32mWelcome, Zed!\\e[37m\\n\"\n"
          "wait_command look\n"
          "text \"A quiet yard & a <gate>.\\n\"\n"
          "wait_command quit\n"
          "text \"Goodbye.\\n\"\n"
          "close\n");
    ZConfig& config = ZConfig::instance();
    config.set_local_echo(false);
    config.set_cmd_separator(false);
    // The final check expects a time on each logged line, so this is set before logging starts.
    config.set_timestamps(true);
    ASSERT_TRUE(shows("By what name are you known?")) << server->log();
    std::string path = home + "/game.txt";
    type(("//log " + path).c_str());
    ASSERT_TRUE(shows("Logging the session to " + path + "."));

    for (int round = 1; round <= 2; ++round) {
        if (round == 2) {
            type("connect");
            // The first round's prompt is still on the display, so only a count of two proves that
            // the new connection delivered its own.
            ASSERT_TRUE(wx_test_pump_until(
                [&] { return count_of(display_text(*mw->main_display), "By what name are you known?") == 2; }, 30000));
        }
        type("Zed");
        auto& input = *kest_main_input_window();
        // The password must not be typed before the input is hidden, since the log is later
        // checked for it.
        ASSERT_TRUE(wx_test_pump_until([&] { return input.editor()->model().hidden_input(); }, 30000));
        type("secret99");
        ASSERT_TRUE(wx_test_pump_until(
            [&] { return count_of(display_text(*mw->main_display), "Welcome, Zed!") == static_cast<size_t>(round); },
            30000));
        type("look");
        type("quit");
        ASSERT_TRUE(wx_test_pump_until(
            [&] { return count_of(display_text(*mw->main_display), "Goodbye.") == static_cast<size_t>(round); },
            30000));
        // The next round's connect, and the closing of the log, must wait until this session has
        // ended.
        ASSERT_TRUE(wx_test_pump_until([&] { return !input.host().session().is_connected(); }, 30000));
    }
    type("//log off");
    ASSERT_TRUE(shows("Session log " + path + " closed."));
    // A marker typed after the log was closed; its absence from the file is checked below.
    type("//echo after the log");
    ASSERT_TRUE(shows("after the log"));
    // A full disk: the first flush fails, the log stops and says so once.
    type("//log /dev/full");
    // On Linux /dev/full can be opened, but writes to it fail with this error.
    const std::string full = "Session log stopped: cannot write /dev/full: No space left on device.";
    ASSERT_TRUE(shows(full));
    wx_test_pump(200);  // ticks go on: none may repeat it
    type("//echo still shown");
    ASSERT_TRUE(shows("still shown"));
    // Counted after a later echo has appeared, so a repeat made in the meantime would show.
    EXPECT_EQ(count_of(display_text(*mw->main_display), full), 1u);
    EXPECT_EQ(kest_main_input_window()->host().session_log_path(), "");

    std::string log = read_whole_file(path);
    EXPECT_EQ(log.find("secret99"), std::string::npos) << log;
    EXPECT_EQ(log.find("after the log"), std::string::npos) << log;
    EXPECT_EQ(log.find("Session log"), std::string::npos) << log;
    // Both sessions, in order, each line stamped.
    size_t first = log.find("Welcome, Zed!");
    // If the first search found nothing, first + 1 wraps to 0 and this search fails too, so the
    // one assertion covers both.
    size_t second = log.find("Welcome, Zed!", first + 1);
    ASSERT_NE(second, std::string::npos) << log;
    // Searching from the second welcome proves that these lines belong to the session after the
    // reconnect.
    EXPECT_NE(log.find("A quiet yard & a <gate>.\n", second), std::string::npos) << log;
    EXPECT_NE(log.find("Goodbye.\n", second), std::string::npos) << log;
    std::istringstream lines(log);
    std::string line;
    // The whole line must match: "[12:34:56] Goodbye." passes, a line without a stamp fails.
    const std::regex stamped(R"(\[\d\d:\d\d:\d\d\] .*)");
    while (std::getline(lines, line)) EXPECT_TRUE(std::regex_match(line, stamped)) << line;
}
