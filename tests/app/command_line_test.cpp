/*
 * Feeds argument lists straight to the command line code, without starting the client. The parse
 * helper runs parse_command_line and returns the text it left in the global
 * launcher_identification, while other tests look at the screen reader flag and the debug log it
 * also writes to. early_command_line_action is tested separately, through its return value and the
 * option text it hands back. The globals outlive a test, so each test or the helper sets the ones
 * it depends on first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "core/debug_log.h"
#include "support/log_capture.h"

namespace {

std::string parse(std::vector<const char*> args) {
    // Emptied before each call: the row with --launcher expects "" right after rows that left
    // other text here.
    launcher_identification[0] = '\0';
    args.insert(args.begin(), "ormhold");
    parse_command_line(static_cast<int>(args.size()), args.data());
    return launcher_identification;
}

}  // namespace

TEST(command_line, launcher_identification) {
    // Named so that it outlives the table, whose rows hold only its pointer. Of its 300 characters
    // the parser keeps the first 256.
    std::string long_version(300, 'v');
    struct row {
        std::vector<const char*> args;
        std::string expected;
    } rows[] = {
        {{}, ""},
        {{"-l", "2.3"}, "2.3"},
        {{"-l", "2.3", "-n"}, "(old style launcher)"},
        {{"-n", "-l", "2.3"}, "2.3"},
        {{"-L", "4.0"}, "4.0"},
        {{"-N"}, "(old style launcher)"},
        {{"-l", "-n"}, "-n"},  // whatever follows -l is the version
        {{"-n", "-l"}, "(old style launcher)"},  // a trailing -l changes nothing
        {{"--launcher", "x"}, ""},
        {{"-l", long_version.c_str()}, std::string(256, 'v')},
    };
    for (const row& r : rows) EXPECT_EQ(parse(r.args), r.expected) << r.args.size() << " arguments";
}

TEST(command_line, every_argument_is_logged_at_level_two_only) {
    log_capture log;
    debug_level = 1;
    parse({"-l", "2.3", "-n", "extra"});
    EXPECT_EQ(log.text(), "");

    debug_level = 2;
    parse({"-l", "2.3", "-n", "extra"});
    // The run at level 1 added nothing, so the capture holds exactly this second run, in argument
    // order.
    EXPECT_EQ(log.text(),
              "DEBUG - Command line executable name:  ormhold\n"
              "DEBUG - Command line launcher flag:    -l\n"
              "DEBUG - Command line launcher version: 2.3\n"
              "DEBUG - Command line old launcher:     -n\n"
              "DEBUG - Unknown command line arg:      extra\n");
}

TEST(command_line, screen_reader_option) {
    command_line_screen_reader = false;
    parse({"-l", "2.3"});
    EXPECT_FALSE(command_line_screen_reader);
    parse({"-l", "2.3", "--screen-reader"});
    EXPECT_TRUE(command_line_screen_reader);
    EXPECT_EQ(launcher_identification, std::string("2.3"));
    // Cleared again because the flag is global and later tests run in the same process.
    command_line_screen_reader = false;
}

TEST(command_line, help_version_and_unknown_options_are_decided_before_start) {
    using action = command_line_action;
    struct row {
        std::vector<const char*> args;
        action expected;
        std::string unknown;
    } rows[] = {
        // What launchers and tests start the client with goes on to start it.
        {{}, action::start, ""},
        {{"-l", "2.3"}, action::start, ""},
        {{"-N", "--Screen-Reader"}, action::start, ""},
        {{"-l", "--version"}, action::start, ""},  // the word after -l is the launcher's version
        {{"-l"}, action::start, ""},
        {{"extra", "-"}, action::start, ""},
        {{"--help"}, action::print_help, ""},
        {{"-l", "2.3", "-H"}, action::print_help, ""},
        {{"--VERSION", "--help"}, action::print_version, ""},
        {{"--version", "--bogus"}, action::print_version, ""},
        {{"-n", "--launcher", "x", "--help"}, action::usage_error, "--launcher"},
        {{"-x"}, action::usage_error, "-x"},
        {{"--"}, action::usage_error, "--"},
    };
    // The first deciding option wins: --version before --bogus still prints the version. Bare
    // words and a lone "-" decide nothing.
    for (const row& r : rows) {
        std::vector<const char*> argv = r.args;
        argv.insert(argv.begin(), "ormhold");
        // Starts as an empty string, not null, because it is turned into a std::string below even
        // for rows with no unknown option.
        const char* unknown = "";
        EXPECT_EQ(early_command_line_action(static_cast<int>(argv.size()), argv.data(), &unknown), r.expected)
            << (r.args.empty() ? "(none)" : r.args[0]) << ", " << r.args.size() << " arguments";
        EXPECT_EQ(std::string(unknown), r.unknown);
    }
}
