// The real client on the virtual display, typed at with xdotool as a person
// would: a client command, a line recalled with the arrow keys, a file
// command typed by the player, and //quit. The debug log shows what ran.
// The same again in screen reader mode, where the command line is the
// toolkit's own text field driven by the same model.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/client_process.h"

using namespace client_test;

namespace {

void type_line(const std::string& text) {
    run_command("xdotool type --delay 20 '" + text + "'");
    run_command("xdotool key Return");
    pause_for(300ms);
}

}  // namespace

struct input_field_case {
    const char* name;
    std::vector<std::string> arguments;
};

class command_input : public ::testing::TestWithParam<input_field_case> {};

INSTANTIATE_TEST_SUITE_P(fields, command_input,
                         ::testing::Values(input_field_case{"drawn_field", {}},
                                           input_field_case{"screen_reader_native_field", {"--screen-reader"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(command_input, typed_commands_history_recall_and_quit_in_the_real_client) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
    // The connection the client starts by itself is refused at once on loopback.
    client_process client(fs::path(::testing::TempDir()) / ("ormhold_input_" + std::to_string(getpid())),
                          {{"ORMHOLD_GAME_HOST", "127.0.0.1"}, {"ORMHOLD_GAME_PORT", "1"}}, GetParam().arguments);
    ASSERT_TRUE(client.started());

    std::string window = find_window("^Ormhold$", 30s);
    bool shown = !window.empty();
    if (shown) {
        pause_for(1s);
        // The client starts with the keyboard in the input line: the player only points at the window and types.
        run_command("xdotool mousemove --window " + window + " 300 300");
        pause_for(300ms);

        type_line("//icons before");
        type_line("//debuglevel 2");
        run_command("xdotool key Up Up Return");  // recalls "//icons before"
        pause_for(300ms);
        type_line("//debugfilename second_log.txt");
        type_line("//quit");
    }

    bool ended = client.wait_for_end(20s);

    ASSERT_TRUE(shown) << "no visible window titled Ormhold";
    EXPECT_TRUE(ended) << "//quit did not end the client";
    EXPECT_TRUE(client.exited_cleanly()) << "status " << client.status();
    std::string first_log = client.log_text();
    EXPECT_EQ(count_of(first_log, "Warning in kest_mw::process_tagged_data(), no handler for tag 'icons'."), 1u)
        << "the recalled line ran once, at the new debug level:\n" << first_log;
    EXPECT_NE(first_log.find("Closing logfile."), std::string::npos) << first_log;
    std::string second_log = read_whole_file(client.config_dir() / "second_log.txt");
    EXPECT_NE(second_log.find("Opening logfile."), std::string::npos) << "the player's file command ran";
    EXPECT_NE(second_log.find("PROGRAM EXIT"), std::string::npos) << second_log;
    fs::remove_all(client.home());
}
