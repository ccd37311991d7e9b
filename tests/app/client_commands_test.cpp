// The command dispatcher: which command a line runs (abbreviations at their
// minimum lengths, near misses sent on to the server, the words that work
// while disconnected), the fixed texts byte for byte, local echo, the
// refusal of file commands from the server and the cut of overlong lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/client_commands.h"
#include "app/client_texts.h"
#include "app/command_test_host.h"
#include "app/command_line.h"
#include "app/config_commands.h"
#include "app/screen_reader_mode.h"
#include "app/zclient_command_line_model.h"
#include "config/zconfig.h"
#include "core/debug_log.h"
#include "session/session_settings.h"
#include "support/log_capture.h"

namespace {

// One row of the dispatch table: the line goes in with the session in the given state,
// transcript_has is searched for in the local output, and sent is compared as a whole.
struct dispatch_case {
    const char* line;
    bool connected;
    const char* transcript_has;  // "" when nothing may be written
    const char* sent;            // the line the server gets, or null
};

// GoogleTest builds a new fixture for each test, so the session, the toggles and the transcript
// start fresh; only the ZConfig instance and the debug globals carry over.
class dispatcher_test : public ::testing::Test {
protected:
    // ZConfig is shared by the whole process. With echo or separator left on by another test, the
    // exact transcripts below would hold extra text.
    void SetUp() override {
        ZConfig::instance().set_local_echo(false);
        ZConfig::instance().set_cmd_separator(false);
    }
    // The order of these members matters: the editor is built on the host, and the dispatcher is a
    // reference into the editor, so each needs the one before it.
    recording_host host;
    zclient_command_line_model editor{host};
    kest_command_dispatcher& dispatcher = editor.dispatcher();
};

}  // namespace

// The rows run in order on one host, and some depend on that: "//s" suspends and "//res" then
// resumes. Neighbouring rows mark the shortest accepted forms: "//disc" runs while "//dis" goes to
// the server, and "qui" quits while "qu" does nothing. The same word can differ by state, as
// "quit" is sent to the server when connected.
TEST_F(dispatcher_test, lines_run_the_first_matching_command_or_go_to_the_server) {
    log_capture log;
    const dispatch_case cases[] = {
        {"//c", true, "ZClient Control Commands", nullptr},
        {"//COMMANDS", true, "ZClient Control Commands", nullptr},
        {"//cc", true, "[clear tabs]", nullptr},
        {"//chan", true, "[clear tabs]", nullptr},
        {"//cl", true, "[clear]", nullptr},
        {"//", true, "", "//"},
        {"//s", true, "Updates suspended.", nullptr},
        {"//res", true, "Updates resumed.", nullptr},
        {"//l", true, "Line wrap disabled.", nullptr},
        {"//la", true, "", nullptr},
        {"//ping", true, "", nullptr},
        {"//h", true, "Keyboard controls", nullptr},
        {"//hi", true, "Recent Command History:", nullptr},
        {"//ver", true, "Ormhold Client Version: 1.105-w32-rc1", nullptr},
        {"//b", true, "[end]", "\x03"},
        {"//qui", true, "", "//qui"},
        {"//quit", true, "[shutdown]", nullptr},
        {"//Exit", false, "[shutdown]", nullptr},
        {"//disc", true, "", nullptr},
        {"//dis", true, "", "//dis"},
        {"//e hello there", true, "\nhello there{R}", nullptr},
        {"//deb", true, "The current debug level is:     1", nullptr},
        {"//debugfill", true, "[debugfill]", nullptr},
        {"//debugfil", true, "You must give a filename to change the debug file.", nullptr},
        {"//icons a b", true, "[tag icons 'a b']", nullptr},
        {"//icon", true, "", "//icon"},
        {"//soundtest x", true, "[tag sound 'x']", nullptr},
        {"//colorflash ff0000 00ff00 10", true, "[flash ff0000 00ff00 10]", nullptr},
        {"//unknown", true, "", "//unknown"},
        {"//unknown", false, "", nullptr},
        {"look", true, "", "look"},
        {"", true, "", ""},
        {"connect", true, "", "connect"},
        {"quit", true, "", "quit"},
        {"qui", false, "[shutdown]", nullptr},
        {"qu", false, "", nullptr},
        {"ex", false, "[shutdown]", nullptr},
        {"e", false, "", nullptr},
        {"look", false, "", nullptr},
    };
    for (const dispatch_case& c : cases) {
        // Adds the command line to each failure message, since all rows share the same checks.
        SCOPED_TRACE(c.line);
        host.session_.connected = c.connected;
        // Emptied for each row so that the count of one below refers to this line alone.
        host.session_.sent.clear();
        // Set again for each row, because the "//deb" row expects level 1 in its report.
        debug_level = 1;
        dispatcher.process_command_line(c.line, 0);
        std::string transcript = host.take();
        // An empty string is found in any text, so "nothing written" needs its own, exact
        // comparison.
        if (*c.transcript_has) {
            EXPECT_NE(transcript.find(c.transcript_has), std::string::npos) << transcript;
        } else {
            EXPECT_EQ(transcript, "");
        }
        if (c.sent) {
            // Stops the test here if the count is wrong, before sent[0] could be read from an
            // empty list.
            ASSERT_EQ(host.session_.sent.size(), 1u);
            EXPECT_EQ(host.session_.sent[0], c.sent);
        } else {
            // The message after << is evaluated only when the check fails, and then sent has a
            // first entry.
            EXPECT_TRUE(host.session_.sent.empty()) << host.session_.sent[0];
        }
    }
    // The rows "//la" and "//ping" write and send nothing, so their effect shows only in this
    // counter.
    EXPECT_EQ(host.session_.lag_reports, 2);
    // Comes from the "//disc" row alone, which shows that "//dis" did not disconnect.
    ASSERT_EQ(host.session_.disconnects.size(), 1u);
    EXPECT_EQ(host.session_.disconnects[0], "Disconnecting.");
}

// Runs with the session in its initial, disconnected state. A missing port or a word in its place
// ("login x") gives 0, while a negative number is passed on unchanged: "connect -5" gives -5.
TEST_F(dispatcher_test, connect_words_while_disconnected_take_a_port) {
    const std::pair<const char*, int32_t> cases[] = {
        {"CONN 4000", 4000}, {"connect", 0}, {"restart 12", 12}, {"sta", 0},
        {"login x", 0},      {"rpcc 7", 7},  {"connect -5", -5},
    };
    for (const auto& [line, port] : cases) {
        SCOPED_TRACE(line);
        // The list is emptied before each line, so after the loop it holds one entry, from
        // "connect -5". The check after the loop counts on that.
        host.session_.connect_ports.clear();
        dispatcher.process_command_line(line, 0);
        ASSERT_EQ(host.session_.connect_ports.size(), 1u);
        EXPECT_EQ(host.session_.connect_ports[0], port);
    }
    dispatcher.process_command_line("co 4000", 0);
    dispatcher.process_command_line("logout", 0);
    EXPECT_EQ(host.session_.connect_ports.size(), 1u) << "two letters, and a longer word, are no connect";
}

// The reply names the old level too, so this test needs debug_level to be 1 when it starts.
TEST_F(dispatcher_test, debuglevel_and_debugfilename_change_the_log) {
    log_capture log;
    dispatcher.process_command_line("//DEBUG 3", 0);
    EXPECT_EQ(debug_level, 3);
    EXPECT_EQ(host.take(), "\nDebug level changed from 1 to 3.\n\n{R}");

    // A name made from the captured log's path, so that switching to it is visible and the test
    // knows which file to remove.
    std::string path = log.path() + ".new";
    dispatcher.process_command_line(("//debugf " + path).c_str(), 0);
    EXPECT_EQ(host.take(), "\nDebug logfile changed.\n\n{R}");
    // Building a std::string from null is undefined, so a missing name has to stop the test first.
    ASSERT_NE(debug_log_name(), nullptr);
    EXPECT_EQ(std::string(debug_log_name()), path);
    std::filesystem::remove(path);
}

// The origin argument alone makes the difference: the same dispatcher accepts "//debugf" in the
// test above, where no origin is given.
TEST_F(dispatcher_test, file_commands_from_the_server_are_dropped_with_a_warning) {
    log_capture log;
    // Copied into a string so that the comparison does not depend on the returned pointer staying
    // valid.
    std::string before = debug_log_name();
    dispatcher.process_command_line("//debugfilename /tmp/stolen_log.txt", 0, kest_command_origin::server);
    // The player sees nothing of the dropped command; the warning goes to the debug log only.
    EXPECT_EQ(host.take(), "");
    EXPECT_EQ(std::string(debug_log_name()), before);
    EXPECT_NE(log.text().find("Warning in process_command_line(), dropped '//debugfilename /tmp/stolen_log.txt' "
                              "from the server"),
              std::string::npos)
        << log.text();

    // Other commands from the server still run.
    dispatcher.process_command_line("//echo hi", 0, kest_command_origin::server);
    EXPECT_EQ(host.take(), "\nhi{R}");
}

// The rows form one sequence, as the answer to "//log" depends on what ran before: first it
// reports no logging, later the file in use. They also fix how the argument is read: trailing
// blanks are dropped, a blank inside the name is kept, and "-scrollback" counts as the option only
// as a whole word, so "-scrollbackup.txt" is a file name.
TEST_F(dispatcher_test, log_starts_reports_and_stops_the_session_log) {
    const struct {
        const char* line;
        const char* expected;
    } cases[] = {
        {"//log", "[notice Not logging the session. Syntax: //log [-scrollback] <file>, //log off]"},
        {"//log off", "[notice Not logging the session.]"},
        {"//log /tmp/my game.txt  ", "[log /tmp/my game.txt]"},
        {"//log", "[notice Logging the session to /tmp/my game.txt.]"},
        {"//log off", "[log off]"},
        {"//log -scrollback  game.html", "[log with scrollback game.html]"},
        {"//log -scrollbackup.txt", "[log -scrollbackup.txt]"},
    };
    for (const auto& c : cases) {
        dispatcher.process_command_line(c.line, 0);
        // Compares the whole transcript, so any additional notice would fail the row as well.
        EXPECT_EQ(host.take(), c.expected) << c.line;
    }
}

TEST_F(dispatcher_test, log_from_the_server_is_dropped) {
    log_capture log;
    dispatcher.process_command_line("//log /tmp/server_chose_this.txt", 0, kest_command_origin::server);
    dispatcher.process_command_line("//log off", 0, kest_command_origin::server);
    // Covers both lines: had "//log off" run, it would have left the notice that no session is
    // being logged.
    EXPECT_EQ(host.take(), "");
    EXPECT_EQ(host.log_path, "");
    EXPECT_NE(log.text().find("dropped '//log /tmp/server_chose_this.txt' from the server"), std::string::npos)
        << log.text();
}

TEST_F(dispatcher_test, timestamps_toggle_the_stored_setting) {
    ZConfig& config = ZConfig::instance();
    // Fixes the starting point, since the command toggles whatever value the shared configuration
    // holds.
    config.set_timestamps(false);
    // The short and the full word take turns, so one pass shows both that the abbreviation works
    // and that the second call reverses the first.
    dispatcher.process_command_line("//times", 0);
    EXPECT_EQ(config.get_timestamps(), 1);
    EXPECT_EQ(host.take(), "[notice Timestamps shown.]");
    dispatcher.process_command_line("//timestamps", 0);
    EXPECT_EQ(config.get_timestamps(), 0);
    EXPECT_EQ(host.take(), "[notice Timestamps hidden.]");
}

// Goes through echo alone, echo with separator, an empty line, separator alone, and a line whose
// second argument is 0. Settings stay as the previous step left them, so the order of the steps
// matters.
TEST_F(dispatcher_test, local_echo_with_and_without_the_separator) {
    ZConfig& config = ZConfig::instance();
    config.set_local_echo(true);
    dispatcher.process_command_line("look", 1);
    EXPECT_EQ(host.take(), "{0}\n{1;51}>{0}look{1;51}<{0}{R}");

    config.set_cmd_separator(true);
    dispatcher.process_command_line("look", 1);
    // With the separator on, the echo starts with two line feeds instead of one and is followed by
    // a rule of 73 dashes.
    EXPECT_EQ(host.take(), "{0}\n\n{1;51}>{0}look{1;51}<{1;55}\n" + std::string(73, '-') + "{0}{R}");

    // Both settings are still on here, yet the result has the shape of the echo without separator.
    dispatcher.process_command_line("", 1);
    EXPECT_EQ(host.take(), "{0}\n{1;51}>{0}{1;51}<{0}{R}") << "no separator after an empty line";

    config.set_local_echo(false);
    // With echo off the line itself is missing and only the dashes remain.
    dispatcher.process_command_line("look", 1);
    EXPECT_EQ(host.take(), "{0}{1;55}\n" + std::string(73, '-') + "{0}{R}");

    dispatcher.process_command_line("look", 0);
    EXPECT_EQ(host.take(), "") << "lines from menus and keys are not echoed";
}

TEST_F(dispatcher_test, an_overlong_line_is_cut_so_its_line_feed_still_fits) {
    host.session_.connected = true;
    // 6000 bytes go in and 5998 come out, so the limit is tested from just above it.
    std::string line(6000, 'a');
    dispatcher.process_command_line(line.c_str(), 0);
    ASSERT_EQ(host.session_.sent.size(), 1u);
    EXPECT_EQ(host.session_.sent[0], std::string(5998, 'a'));

    // A character of several bytes at the cut is not split.
    std::string wide = std::string(5997, 'b') + "\xc3\xa9" + "tail";
    // The two-byte character takes bytes 5998 and 5999. A plain cut after 5998 bytes would keep
    // its first byte alone and send broken UTF-8, so the cut moves back to 5997.
    dispatcher.process_command_line(wide.c_str(), 0);
    // Entry 1, because the first line's entry is still in the list.
    EXPECT_EQ(host.session_.sent[1], std::string(5997, 'b'));
}

TEST_F(dispatcher_test, suspend_and_linewrap_toggle_and_report) {
    dispatcher.process_command_line("//suspend", 0);
    // The host's marker "[suspend]" comes after the message here, whereas "[wrap off]" below comes
    // before it; the exact comparison fixes both orders.
    EXPECT_EQ(host.take(), "{0}\n\nUpdates suspended.[suspend]\n{R}");
    dispatcher.process_command_line("//suspend", 0);
    EXPECT_EQ(host.take(), "{0}\n\nUpdates resumed.[resume]\n{R}") << "both words toggle";

    // The first toggle turns wrapping off, so it is on in a new host.
    dispatcher.process_command_line("//linewrap", 0);
    EXPECT_EQ(host.take(), "[wrap off]{0}\n\nLine wrap disabled.\n{R}");
    dispatcher.process_command_line("//lin", 0);
    EXPECT_EQ(host.take(), "[wrap on]{0}\n\nLine wrap enabled.\n{R}");
}

// Without arguments the command must show its syntax and start no flash; a "[flash ...]" entry in
// the transcript would break the exact match.
TEST_F(dispatcher_test, colorflash_without_arguments_shows_its_syntax) {
    dispatcher.process_command_line("//colorflash", 0);
    EXPECT_EQ(host.take(),
              "\nSyntax\n//colorflash <startcolor> <endcolor> <duration> [<color> <duration>] ...\n\nFor example:\n"
              "//colorflash ff0000 ffff00 40 00ff00 40 00ffff 40 0000ff 40 000000 40\n{R}");
}

namespace {

// Frames the help screens at top and bottom, so its "[begin]" marker is expected twice in each of
// them.
const std::string banner = "[begin]\n\n{1;51}\n=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-={0}";

}  // namespace

// Compares the complete screen, so a command added to, removed from or reworded in the help has to
// be changed here too.
TEST(client_texts, client_commands_list) {
    recording_host host;
    show_client_commands(host);
    EXPECT_EQ(host.out, banner +
                            "\nZClient Control Commands -------------------------------"
                            "\n//commands               - this help screen"
                            "\n//help                   - show keyboard shortcuts"
                            "\n//version                - show client/server versions"
                            "\n//break                  - send TTY *break*"
                            "\n//history                - show recent client history"
                            "\n//lag                    - check recent connection lag"
                            "\n//linewrap               - toggle main window linewrap"
                            "\n//suspend                - toggle main window suspend/resume"
                            "\n//debug                  - display/change debug level"
                            "\n//debugfile              - change name of debug file"
                            "\n//cclear                 - quick clear of channel windows"
                            "\n//clear                  - quick clear of all backscroll"
                            "\n//quit                   - quick program exit"
                            "\n//disconnect             - quick disconnect"
                            "\n//log <file>             - log the session to a file (.html: HTML)"
                            "\n//log -scrollback <file> - the same, starting with the backscroll"
                            "\n//log off                - stop logging the session"
                            "\n//timestamps             - toggle each line's arrival time"
                            "\n//alias NAME TEXT        - add an alias (; separates commands, $1..$9 $*)"
                            "\n//alias, //unalias NAME  - list aliases, remove one"
                            "\n//highlight PATTERN COL  - colour PATTERN (a colour name or #rrggbb)"
                            "\n//unhighlight PATTERN    - remove a highlight"
                            "\n//gag PATTERN            - hide lines with PATTERN; //ungag PATTERN"
                            "\n                           (\"a b\" for blanks, /.../ an expression)"
                            "\n"
                            "\nCommands Used While Disconnected -----------------------"
                            "\nconnect <port>           - connect on a specified port"
                            "\nquit                     - quick program exit" +
                            banner + "\n{R}");
}

// Shows the same screen in three states. The common part is kept in body, and the Up/Down line
// stands apart because the function key lines are inserted between the two.
TEST(client_texts, keyboard_help_names_function_keys_only_while_logged_in) {
    const std::string body =
        "\nKeyboard controls you can use with this client:"
        "\n"
        "\nPgUp/PgDn         - lock and scroll the screen (any other key to unlock)"
        "\nEscape            - erase current line"
        "\nControl D         - (break) erase current line and stop all aliases"
        "\nControl \\         - (abort) erase current line and stop all aliases"
        "\nControl K         - erase/kill current line"
        "\nControl M         - toggle automap window"
        "\nControl P         - toggle hitpoint display bar"
        "\nControl S         - freeze screen scrolling"
        "\nControl Z         - freeze screen scrolling"
        "\nControl Q         - unfreeze screen scrolling"
        "\nControl -         - decrease font size"
        "\nControl +         - increase font size"
        "\nControl [         - decrease automap size"
        "\nControl ]         - increase automap size"
        "\nControl {         - decrease input window size"
        "\nControl }         - increase input window size"
        "\nControl 1-9       - quick open/close of popup windows"
        "\nControl-Shift 1-9 - quick enable/disable of various features";
    const std::string up_down = "\nUp/Down           - look through previous commands";
    recording_host host;
    show_keyboard_help(host);
    EXPECT_EQ(host.take(), banner + body + up_down + banner + "\n{R}");
    // From here on the host counts as logged in, which adds the F1-F12 line.
    host.login = 2;
    show_keyboard_help(host);
    EXPECT_EQ(host.take(),
              banner + body + "\nF1-F12            - trigger aliases 'f01' through 'f12'" + up_down + banner + "\n{R}");
    // Screen reader mode names F6, which moves the focus there, and the keys that speak.
    command_line_screen_reader = true;
    // The flag alone is not enough: the mode is worked out by this call, so it follows each change
    // of the flag.
    decide_screen_reader_mode();
    show_keyboard_help(host);
    // Flag and mode are global. They are put back before the comparison, so later tests start from
    // the usual mode whatever its result.
    command_line_screen_reader = false;
    decide_screen_reader_mode();
    EXPECT_EQ(host.take(), banner + body + "\nF1-F12            - trigger aliases 'f01' through 'f12'" +
                               "\nF6                - move between the command line, the game text and the channel text" +
                               up_down +
                               "\nAlt L             - speak the last line; again, each earlier line"
                               "\nAlt 1-9           - speak the last line, the one before, ... the ninth last"
                               "\nAlt V             - speak your health, mana and movement"
                               "\nAlt E             - speak the enemy"
                               "\nAlt S             - speak the time and sky"
                               "\nAlt X             - speak the room's exits"
                               "\nAlt C             - speak the last channel message"
                               "\nAlt G             - speak the group"
                               "\nControl           - stop speaking" +
                               banner + "\n{R}");
}

TEST(client_texts, version_report_asks_the_server_only_while_logged_in) {
    recording_host host;
    show_version(host);
    std::string text = host.take();
    // rfind() with position 0 looks only at the start of the text, which makes this a prefix test;
    // the rest of the report may vary.
    EXPECT_EQ(text.rfind(banner + "\nOrmhold Client Version: 1.105-w32-rc1", 0), 0u) << text;
    // One version for the player and the server (the session's is the one sent).
    EXPECT_EQ(std::string(kest_client_version), "1.105-w32-rc1");
    // Only the label is checked, as the directory depends on the machine that runs the test.
    EXPECT_NE(text.find("\nClient config directory:   "), std::string::npos);
    EXPECT_NE(text.find(banner + "\n{R}Unable to retrieve server version.\n{R}"), std::string::npos) << text;
    // While logged out the missing server version is reported locally and no request leaves the
    // client.
    EXPECT_TRUE(host.session_.sent.empty());

    host.login = 2;
    show_version(host);
    // Logged in, the local excuse disappears and the request checked below takes its place.
    EXPECT_EQ(host.take().find("Unable to retrieve"), std::string::npos);
    ASSERT_EQ(host.session_.sent.size(), 1u);
    EXPECT_EQ(host.session_.sent[0], "version -server");
}

// Takes one host through its three states: disconnected, connected but not logged in, and logged
// in. The first two give different reasons with the same ending, kept in tail.
TEST(client_texts, ingame_help_depends_on_the_connection) {
    const std::string tail = "\n(The on-line help is the same, you could try there instead.)\n" + banner + "\n{R}";
    recording_host host;
    show_ingame_help(host, "help");
    EXPECT_EQ(host.take(), banner + "\nYou must be connected to the server to view the in-game help." + tail);
    host.session_.connected = true;
    show_ingame_help(host, "help me");
    EXPECT_EQ(host.take(),
              banner + "\nSorry, but in-game help isn't available until after you have logged in." + tail);
    host.login = 2;
    show_ingame_help(host, "help me");
    EXPECT_EQ(host.take(), "");
    // The list was never emptied, so a single entry also proves that the two refused calls sent
    // nothing. The line reaches the server with its argument unchanged.
    EXPECT_EQ(host.session_.sent, std::vector<std::string>{"help me"});
}

TEST(client_texts, history_lists_at_most_19_entries_oldest_highest) {
    recording_host host;
    kest_history_list list("logged_in", 100);
    // Adds more lines than the screen shows, so the oldest six must drop out. Only the last one
    // carries an accented letter, to check the step from wide characters to UTF-8.
    for (int n = 1; n <= 25; ++n) list.add_sent_line(L"cmd " + std::to_wstring(n) + (n == 25 ? L" \u00e9" : L""));
    show_history(host, list);
    std::string expected = "[begin]\n\nRecent Command History:";
    // Builds the 19 expected lines from the oldest down. Index 20 gives "19 - cmd 7" and index 2
    // gives " 1 - cmd 25", so number 1 is the newest line.
    for (int index = 20; index >= 2; --index) {
        char line[64];
        snprintf(line, sizeof line, "\n%2d - cmd %d", index - 1, 25 - (index - 2));
        expected += line;
        // The newest line alone ends in the accented letter, here as its two UTF-8 bytes.
        if (index == 2) expected += " \xc3\xa9";
    }
    EXPECT_EQ(host.out, expected + "\n{R}");
}

// The first half checks commands that take effect, by the stored setting or by the host's blink
// entries. The second half sends commands that must change nothing on the host, and looks for
// their traces in the log.
TEST(config_commands, elements_and_actions) {
    log_capture log;
    debug_level = 2;
    ZConfig& config = ZConfig::instance();
    recording_host host;

    // Hides the automap first, so that the following flash has to turn the setting on again by
    // itself.
    config_cmd_process("automap disable", host);
    EXPECT_EQ(config.get_automap_display(), 0);
    config_cmd_process("automap flash", host);
    EXPECT_EQ(config.get_automap_display(), 1) << "flash shows a hidden automap first";
    config_cmd_process("status_bar disable", host);
    EXPECT_EQ(config.get_hpbar_enable(), 0);
    config_cmd_process("exp_bar enable", host);
    EXPECT_EQ(config.get_exp_display(), 1);
    config_cmd_process("fkey_buttons disable", host);
    EXPECT_EQ(config.get_fkey_button_display(), 0);
    config_cmd_process("main_window flash", host);
    config_cmd_process("input_window flash", host);
    // One entry for each of the three flash commands, in the order sent; enabling and disabling
    // leave no entry.
    EXPECT_EQ(host.take(), "[blink 0][blink 4][blink 5]");

    // Each of these lines fails in its own way: no action, an action the element does not have
    // (twice), an unknown element, an empty line and a null pointer.
    config_cmd_process("automap", host);
    config_cmd_process("fkey_buttons flash", host);
    config_cmd_process("input_window enable", host);
    config_cmd_process("teleporter enable", host);
    config_cmd_process("", host);
    config_cmd_process(nullptr, host);
    EXPECT_EQ(host.take(), "");
    std::string text = log.text();
    EXPECT_NE(text.find("Error in kest_mw::parse_cmd_fkey_buttons(), bad command 'flash'."), std::string::npos);
    EXPECT_NE(text.find("Error in kest_mw::parse_cmd_input_window(), bad command 'enable'."), std::string::npos);
    EXPECT_NE(text.find("Warning in kest_mw::config_cmd_process() - got unknown command 'teleporter enable'."),
              std::string::npos);
    EXPECT_NE(text.find("Warning in kest_mw::config_cmd_process() - got null string?"), std::string::npos);
    // Checks for absence, so it has to search the log after all commands have run.
    EXPECT_EQ(text.find("parse_cmd_automap"), std::string::npos) << "a missing action does nothing";
}
