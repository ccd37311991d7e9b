// Find in the real client against the real development server, as a player
// uses it under Xvfb: after a few lines of game text, Control-F opens the
// find bar, the typed word is highlighted on screen and the bar counts the
// matches ("n of m", read from the client's debug log); Enter goes to the
// next older match, Shift-F3 back to the newer one, and Escape closes the
// bar and takes the highlights away. Then Control-R in the input line finds
// an earlier command as it is typed, and Enter sends it.
#include <gtest/gtest.h>

#include <string>

#include "devserver/server_process.h"
#include "display/textctrl_model.h"
#include "support/client_process.h"
#include "support/screen_shot.h"

using namespace client_test;

namespace {

using screen_test::screen_shot;

void type_line(const std::string& text) {
    run_command("xdotool type --delay 25 '" + text + "'");
    run_command("xdotool key Return");
}

// The last state the find bar logged, e.g. "1 of 6" or "closed"; empty before any.
std::string last_find_state(const std::string& log) {
    size_t at = log.rfind("find bar: ");
    if (at == std::string::npos) return {};
    std::string state = log.substr(at + 10, log.find('\n', at) - at - 10);
    if (state.size() >= 2 && state.front() == '\'') state = state.substr(1, state.size() - 2);
    return state;
}

screen_test::colour as_colour(const kest_rgb& c) {
    return {static_cast<uint8_t>(c.red), static_cast<uint8_t>(c.green), static_cast<uint8_t>(c.blue)};
}

int pixels_near(const screen_shot& shot, const kest_rgb& c) {
    if (!shot.ok()) return -1;
    return screen_test::count_near(shot, screen_test::whole(shot), as_colour(c));
}

// Pixels of the colour in now that were not of it before: where a highlight is drawn.
std::vector<std::pair<int, int>> newly_near(const screen_shot& now, const screen_shot& before, const kest_rgb& c) {
    std::vector<std::pair<int, int>> out;
    if (!now.ok() || !before.ok() || now.width != before.width || now.height != before.height) return out;
    for (int y = 0; y < now.height; ++y)
        for (int x = 0; x < now.width; ++x)
            if (screen_test::near(now.at(x, y), as_colour(c)) && !screen_test::near(before.at(x, y), as_colour(c)))
                out.emplace_back(x, y);
    return out;
}

}  // namespace

TEST(find_play, control_f_highlights_counts_and_steps_through_matches_in_the_real_client) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
    fs::path home = fresh_test_home("find_play");
    std::string record = (home / "record.jsonl").string();
    server_process server({"--record", record});
    ASSERT_GT(server.port, 0) << server.log();
    auto record_text = [&] { return read_whole_file(record); };
    client_process client(home / "client", game_server_environment(server.port), {});
    ASSERT_TRUE(client.started());
    std::string window = find_window("^Ormhold", 30s);
    ASSERT_FALSE(window.empty()) << "no visible window titled Ormhold";
    ASSERT_TRUE(wait_for([&] { return !record_text().empty(); }, 30s)) << server.log();

    run_command("xdotool mousemove --window " + window + " 300 300");
    type_line("//debuglevel 2");
    type_line("Zed");
    ASSERT_TRUE(wait_for([&] { return record_text().find("\"text\":\"Zed\\n\"") != std::string::npos; }, 30s));
    type_line("secret1");
    type_line("secret1");
    ASSERT_TRUE(wait_for([&] { return !run_command("xdotool search --name '^Ormhold - Player Zed$'").empty(); }, 30s));
    for (int i = 0; i < 3; i++) type_line("say goblin");
    ASSERT_TRUE(wait_for([&] { return count_of(record_text(), "say goblin") >= 3; }, 30s)) << record_text();

    // Pixels of the highlight colours elsewhere on the window (the theme's background may have some).
    screen_shot before = screen_shot::take();
    int current_before = pixels_near(before, kest_textctrl_model::find_current_background);
    int others_before = pixels_near(before, kest_textctrl_model::find_match_background);

    // The bar opens over the main display and finds the word in each "You say 'goblin'" (and any echo).
    run_command("xdotool key ctrl+f");
    run_command("xdotool type --delay 25 goblin");
    std::string state;
    int count = 0;
    ASSERT_TRUE(wait_for([&] {
        state = last_find_state(client.log_text());
        count = state.rfind("1 of ", 0) == 0 ? std::stoi(state.substr(5)) : 0;
        return count >= 3;
    }, 30s)) << "find bar state '" << state << "'\n" << client.log_text();
    std::string of_count = " of " + std::to_string(count);

    // The current match and the others are highlighted on screen.
    screen_shot found;
    ASSERT_TRUE(wait_for([&] {
        found = screen_shot::take();
        return pixels_near(found, kest_textctrl_model::find_current_background) > current_before + 30 &&
               pixels_near(found, kest_textctrl_model::find_match_background) > others_before + 60;
    }, 15s)) << "current " << pixels_near(found, kest_textctrl_model::find_current_background) << ", others "
             << pixels_near(found, kest_textctrl_model::find_match_background);

    run_command("xdotool key Return");
    EXPECT_TRUE(wait_for([&] { return last_find_state(client.log_text()) == "2" + of_count; }, 15s))
        << last_find_state(client.log_text());
    run_command("xdotool key shift+F3");
    EXPECT_TRUE(wait_for([&] { return last_find_state(client.log_text()) == "1" + of_count; }, 15s))
        << last_find_state(client.log_text());

    // Escape closes the bar; no highlight stays where they were drawn.
    auto highlighted = newly_near(found, before, kest_textctrl_model::find_current_background);
    auto others = newly_near(found, before, kest_textctrl_model::find_match_background);
    highlighted.insert(highlighted.end(), others.begin(), others.end());
    run_command("xdotool key Escape");
    EXPECT_TRUE(wait_for([&] { return last_find_state(client.log_text()) == "closed"; }, 15s));
    int still = -1;
    EXPECT_TRUE(wait_for([&] {
        screen_shot closed = screen_shot::take();
        if (!closed.ok()) return false;
        still = 0;
        for (auto [x, y] : highlighted) {
            screen_test::colour p = closed.at(x, y);
            still += screen_test::near(p, as_colour(kest_textctrl_model::find_current_background)) ||
                     screen_test::near(p, as_colour(kest_textctrl_model::find_match_background));
        }
        return still == 0;
    }, 15s)) << still << " of " << highlighted.size() << " highlighted pixels stay";

    // Typing goes to the input line again, where Control-R finds an earlier command and Enter sends it.
    run_command("xdotool key ctrl+r");
    run_command("xdotool type --delay 25 'say g'");
    run_command("xdotool key Return");
    EXPECT_TRUE(wait_for([&] { return count_of(record_text(), "say goblin") >= 4; }, 30s))
        << "the line found by Control-R was not sent\n" << record_text();
    type_line("//quit");
    EXPECT_TRUE(client.wait_for_end(20s)) << "//quit did not reach the input line";
    fs::remove_all(home);
}
