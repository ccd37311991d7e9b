// The real client against the development server with a character whose
// configuration holds rules: a highlighted word is drawn in its colour, one
// with a background has it behind the word, a gagged line never reaches the screen, and a typed alias reaches the server
// expanded with its parameters.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "devserver/server_process.h"
#include "support/client_process.h"
#include "support/screen_shot.h"

using namespace client_test;
using screen_test::colour;
using screen_test::screen_shot;

namespace {

// Colours nothing else on the window uses: the highlight, and the gagged line's own.
constexpr colour highlight_ink{0x20, 0xe0, 0xa0};
constexpr colour gagged_ink{0xff, 0x40, 0xff};  // bright purple of the default palette
constexpr colour framed_ink{0xf0, 0xd0, 0x30};
constexpr colour framed_background{0x30, 0x20, 0x90};

const char* const zed_config =
    "<single_config>\n"
    "  <name>Zed</name>\n"
    "  <rule_list>\n"
    "    <rule><kind>highlight</kind><name>hits</name><pattern>HITS YOU</pattern>"
    "<foreground>#20e0a0</foreground></rule>\n"
    "    <rule><kind>highlight</kind><name>dummy</name><pattern>training dummy</pattern>"
    "<foreground>#f0d030</foreground><background>#302090</background><bold>1</bold></rule>\n"
    "    <rule><kind>gag</kind><name>spam</name><pattern>sp[a@]m</pattern><match>regex</match></rule>\n"
    "    <rule><kind>alias</kind><name>gt</name><pattern>gt</pattern><text>say $1;chat $*</text></rule>\n"
    "  </rule_list>\n"
    "</single_config>\n";

const char* const scenario =
    "wait_message versioninfo\n"
    "send kvp key=login kvalue=Zed\n"
    "timeout 600000\n"
    "text \"\\x1b[1m\\x1b[35mBuy SP@M here, the best SP@M in the land, SP@M SP@M SP@M\\n\"\n"
    "text \"\\x1b[0mThe training dummy hits you. The rat hits you. The bat hits you. The cat hits you.\\n\"\n"
    "wait_command never\n";

}  // namespace

TEST(rules_play, highlight_gag_and_alias_in_the_real_client) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
    fs::path home = fresh_test_home("rules");
    std::string record = (home / "record.jsonl").string();
    std::vector<std::string> arguments = scenario_arguments(home, scenario);
    arguments.insert(arguments.end(), {"--record", record});
    server_process server(arguments);
    ASSERT_GT(server.port, 0) << server.log();

    fs::path configs = home / "client" / "cfg" / "Ormhold" / "char_configs";
    fs::create_directories(configs);
    std::ofstream(configs / "Zed.cfg") << zed_config;
    client_process client(home / "client", game_server_environment(server.port), {}, /*keep_home=*/true);
    ASSERT_TRUE(client.started());
    std::string main = find_window("^Ormhold - Player Zed$", 30s);
    ASSERT_FALSE(main.empty()) << server.log();

    // The highlight shows once the text arrived; the gagged line came before it.
    screen_shot shot;
    screen_test::area everything{0, 0, 0, 0};
    bool highlighted = wait_for([&] {
        shot = screen_shot::take();
        if (!shot.ok()) return false;
        everything = {0, 0, shot.width, shot.height};
        return screen_test::count_ink(shot, everything, highlight_ink, {0, 0, 0}) > 100;
    }, 20s);
    EXPECT_TRUE(highlighted) << client.log_text();
    EXPECT_LT(screen_test::count_ink(shot, everything, gagged_ink, {0, 0, 0}), 10) << "the gagged line is not drawn";
    // "training dummy": its letters over its own background, which fills the
    // cells behind them (14 of them, far more than a pixel each).
    EXPECT_GT(screen_test::count_ink(shot, everything, framed_ink, framed_background), 40);
    EXPECT_GT(screen_test::count_near(shot, everything, framed_background, 12), 14 * 20);

    // The alias: typed as a person would, it reaches the server expanded.
    run_command("xdotool windowfocus --sync " + main + " 2>/dev/null; xdotool type --delay 60 'gt Ann hello there'; "
                "xdotool key Return");
    auto server_got = [&](const std::string& line) {
        return wait_for([&] { return read_whole_file(record).find("\"text\":\"" + line + "\\n\"") != std::string::npos; },
                        15s);
    };
    EXPECT_TRUE(server_got("say Ann")) << read_whole_file(record);
    EXPECT_TRUE(server_got("chat Ann hello there")) << read_whole_file(record);
    EXPECT_EQ(read_whole_file(record).find("gt Ann"), std::string::npos);

    client.signal(SIGTERM);
    EXPECT_TRUE(client.wait_for_end(20s));
    fs::remove_all(home);
}
