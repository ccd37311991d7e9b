/*
 * Turns one line of input into a client command, alias expansions or text for the game.
 * process_command_line echoes the line and expands aliases, then run_line looks up the first word
 * in the command table and calls that row's handler, or sends the line to the session when nothing
 * matches and a connection exists. Handlers keep no state of their own: they reach the display,
 * session and editor through the dispatcher, and settings through ZConfig. Where a line came from
 * travels with it as its origin, which decides whether aliases apply and whether commands marked
 * as touching files may run.
 */
#include "app/client_commands.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/client_texts.h"
#include "app/command_host.h"
#include "app/command_line_model.h"
#include "app/rule_commands.h"
#include "app/session_commands.h"
#include "app/speech_channels.h"
#include "config/zconfig.h"
#include "core/debug_commands.h"
#include "core/debug_log.h"
#include "core/string_buffer.h"
#include "core/words.h"
#include "display/rule_engine.h"

namespace {

using dispatcher = kest_command_dispatcher;
using scope = kest_client_command::scope_kind;

// The rest of the line from the second word, or "" when there is none.
const char* rest_or_empty(const char* arguments) { return arguments ? arguments : ""; }

void run_commands(dispatcher& d, const char*, const char*) { show_client_commands(d.host()); }

// Both words share one table row, so either one simply flips the current state: "//suspend" typed
// while suspended resumes.
void run_suspend_resume(dispatcher& d, const char*, const char*) {
    kest_command_host& host = d.host();
    host.reset_colors();
    if (host.updates_suspended()) {
        host.write_notice_text("\n\nUpdates resumed.");
        host.resume_updates();
    } else {
        host.write_notice_text("\n\nUpdates suspended.");
        host.suspend_updates();
    }
    // Written after the switch, so a resumed display replays it with the rest.
    host.write_notice_text("\n");
    host.refresh_main_display();
}

void run_linewrap(dispatcher& d, const char*, const char*) {
    // The dispatcher's own flag is flipped first and then passed on to the host, so the two stay
    // equal as long as changes take this path.
    d.set_line_wrap(!d.line_wrap());
    kest_command_host& host = d.host();
    host.set_line_wrap(d.line_wrap());
    host.reset_colors();
    host.write_notice_text(d.line_wrap() ? "\n\nLine wrap enabled.\n" : "\n\nLine wrap disabled.\n");
    host.refresh_main_display();
}

void run_help(dispatcher& d, const char*, const char*) { show_keyboard_help(d.host()); }
void run_version(dispatcher& d, const char*, const char*) { show_version(d.host()); }
void run_break(dispatcher& d, const char*, const char*) { d.send_break(); }
void run_history(dispatcher& d, const char*, const char*) { show_history(d.host(), d.editor().history.current()); }
// Serves four table rows: the two slash forms at any time, and the bare words while disconnected.
void run_quit(dispatcher& d, const char*, const char*) { d.host().system_shutdown(); }
void run_disconnect(dispatcher& d, const char*, const char*) { d.host().session().disconnect_from_server("Disconnecting."); }
void run_clear(dispatcher& d, const char*, const char*) { d.host().clear_main_display(); }
void run_chanclear(dispatcher& d, const char*, const char*) { d.host().clear_channel_tabs(); }
void run_lag(dispatcher& d, const char*, const char*) { d.host().session().show_lag(); }

// Without arguments this writes just the line feed, since the missing text becomes an empty
// string.
void run_echo(dispatcher& d, const char*, const char* arguments) {
    d.host().write_notice_text("\n");
    d.host().write_notice_text(rest_or_empty(arguments));
    d.host().refresh_main_display();
}

void run_debuglevel(dispatcher& d, const char*, const char* arguments) {
    // Passed on as it stands, so the callee receives null when the word stood alone, unlike the
    // handlers that use rest_or_empty.
    debug_level_command(arguments, d.host());
    d.host().refresh_main_display();
}

void run_debugfilename(dispatcher& d, const char*, const char* arguments) {
    debug_filename_command(arguments, d.host());
    d.host().refresh_main_display();
}

void run_debugfill(dispatcher& d, const char*, const char*) { d.host().debug_fill(); }

void run_icons(dispatcher& d, const char*, const char* arguments) {
    d.host().process_tagged_data("icons", rest_or_empty(arguments));
    d.host().refresh_main_display();
}

void run_soundtest(dispatcher& d, const char*, const char* arguments) {
    d.host().process_tagged_data("sound", rest_or_empty(arguments));
    d.host().refresh_main_display();
}

void run_colorflash(dispatcher& d, const char*, const char* arguments) {
    // Only the absence of arguments brings up the syntax text; their form is not checked here.
    if (arguments) {
        d.host().color_flash(arguments);
        return;
    }
    d.host().write_notice_text(
        "\nSyntax"
        "\n//colorflash <startcolor> <endcolor> <duration> [<color> <duration>] ..."
        "\n"
        "\nFor example:"
        "\n//colorflash ff0000 ffff00 40 00ff00 40 00ffff 40 0000ff 40 000000 40"
        "\n");
    d.host().refresh_main_display();
}

// Three uses share this command: an empty rest reports the current state, "off" stops the log, and
// anything else is taken as a file name. Trailing blanks go first, so "off " still counts as
// "off".
void run_log(dispatcher& d, const char*, const char* arguments) {
    kest_command_host& host = d.host();
    std::string rest = rest_or_empty(arguments);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
    const std::string scrollback_option = "-scrollback";
    // The option must be the whole text or be followed by a space, so a file named "-scrollback2"
    // is still taken as a file name.
    bool with_scrollback = rest.compare(0, scrollback_option.size(), scrollback_option) == 0 &&
                           (rest.size() == scrollback_option.size() || rest[scrollback_option.size()] == ' ');
    if (with_scrollback) {
        rest.erase(0, scrollback_option.size());
        // For "-scrollback a.txt" the first erase leaves " a.txt" and this one "a.txt". With the
        // option alone nothing is left, and the state is reported below.
        rest.erase(0, rest.find_first_not_of(" \t") == std::string::npos ? rest.size() : rest.find_first_not_of(" \t"));
    }
    if (rest.empty()) {
        std::string path = host.session_log_path();
        host.show_notice(path.empty() ? "Not logging the session. Syntax: //log [-scrollback] <file>, //log off"
                                      : ("Logging the session to " + path + ".").c_str());
    } else if (rest == "off" && !with_scrollback) {
        // After the option, "off" is an ordinary file name: "//log -scrollback off" starts a log
        // called "off".
        if (host.session_log_path().empty()) host.show_notice("Not logging the session.");
        else host.stop_session_log();
    } else {
        host.start_session_log(rest.c_str(), with_scrollback);
    }
}

void run_timestamps(dispatcher& d, const char*, const char*) {
    ZConfig& config = ZConfig::instance();
    config.set_timestamps(!config.get_timestamps());
    // Read back from the configuration, so the notice tells what is now stored.
    d.host().show_notice(config.get_timestamps() ? "Timestamps shown." : "Timestamps hidden.");
}

// "//speakchannel trade off": screen reader mode's speech of one channel.
void run_speakchannel(dispatcher& d, const char*, const char* arguments) {
    ZConfig& config = ZConfig::instance();
    std::string list = config.get_speech_quiet_channels();
    std::string reply = kest_speak_channel_command(rest_or_empty(arguments), list);
    // Stored on every call, whatever the reply says, so the list must come back complete even when
    // nothing was changed.
    config.set_speech_quiet_channels(list);
    d.host().write_notice_text(("\n" + reply + "\n").c_str());
    d.host().refresh_main_display();
}

void run_connect(dispatcher& d, const char*, const char* arguments) {
    // atoi yields 0 for text that is no number, so "connect abc" acts like a bare "connect", while
    // "connect 2" passes 2.
    d.host().session().connect_to_server(arguments ? atoi(arguments) : 0);
}

}  // namespace

// Each row gives its words, the shortest accepted abbreviation (0 for none), when it applies,
// whether it is refused when it comes from the server, and its handler. The first matching row
// wins, so order matters: "//l" fits both //linewrap and //lag at length 3 and goes to //linewrap.
// When adding a row, check which abbreviations it takes from those below it.
const kest_client_command kest_client_commands[] = {
    {"//commands", 3, scope::any_state, false, run_commands},
    {"//suspend //resume", 3, scope::any_state, false, run_suspend_resume},
    {"//linewrap", 3, scope::any_state, false, run_linewrap},
    {"//help", 3, scope::any_state, false, run_help},
    {"//version", 3, scope::any_state, false, run_version},
    {"//break", 3, scope::any_state, false, run_break},
    {"//history", 3, scope::any_state, false, run_history},
    {"//quit", 6, scope::any_state, false, run_quit},
    {"//exit", 6, scope::any_state, false, run_quit},
    {"//disconnect", 6, scope::any_state, false, run_disconnect},
    {"//clear", 4, scope::any_state, false, run_clear},
    {"//chanclear //cclear", 4, scope::any_state, false, run_chanclear},
    {"//lag //ping", 3, scope::any_state, false, run_lag},
    {"//echo", 3, scope::any_state, false, run_echo},
    {"//debuglevel", 5, scope::any_state, false, run_debuglevel},
    {"//debugfilename", 8, scope::any_state, true, run_debugfilename},
    {"//log", 0, scope::any_state, true, run_log},
    {"//timestamps", 5, scope::any_state, false, run_timestamps},
    {"//debugfill", 0, scope::any_state, false, run_debugfill},
    {"//icons", 0, scope::any_state, false, run_icons},
    {"//soundtest", 0, scope::any_state, false, run_soundtest},
    {"//colorflash", 0, scope::any_state, false, run_colorflash},
    {"//speakchannel", 0, scope::any_state, false, run_speakchannel},
    // The player's rules; they save the character configuration.
    {"//alias", 0, scope::any_state, true, run_alias_command},
    {"//unalias", 0, scope::any_state, true, run_unalias_command},
    {"//highlight", 0, scope::any_state, true, run_highlight_command},
    {"//unhighlight", 0, scope::any_state, true, run_unhighlight_command},
    {"//gag", 0, scope::any_state, true, run_gag_command},
    {"//ungag", 0, scope::any_state, true, run_ungag_command},
    // Only while disconnected; while connected these words are game commands.
    {"connect restart start login rpcconnect", 3, scope::while_disconnected, false, run_connect},
    {"quit", 3, scope::while_disconnected, false, run_quit},
    {"exit", 2, scope::while_disconnected, false, run_quit},
};

const int32_t kest_client_command_count = sizeof kest_client_commands / sizeof kest_client_commands[0];

kest_command_dispatcher::kest_command_dispatcher(kest_command_host& host, kest_command_line_model& editor)
    : host_(host), editor_(editor) {}

// Scans the table from the top and returns the first match, or null for a null word or no match.
// The word is not cut off at its end: callers pass the rest of the line starting at it.
const kest_client_command* kest_command_dispatcher::find_command(const char* word, bool connected) {
    if (!word) return nullptr;
    for (int32_t i = 0; i < kest_client_command_count; ++i) {
        const kest_client_command& command = kest_client_commands[i];
        // Skipping the row while connected lets a typed "quit" fall through to the game instead of
        // closing the client.
        if (command.scope == scope::while_disconnected && connected) continue;
        // A minimum length of 0 asks for the whole word, so "//debugfil" does not reach
        // //debugfill.
        bool match = command.min_length > 0 ? word_prefix_in_list(word, command.words, command.min_length)
                                            : word_in_list(word, command.words);
        if (match) return &command;
    }
    return nullptr;
}

void kest_command_dispatcher::process_command_line(const char* line, int32_t echo, kest_command_origin origin) {
    if (!line) line = "";
    // Echoed before aliases are expanded, so the display shows what was typed. Hidden input is not
    // echoed whatever the caller asks.
    if (echo == 1 && !editor_.hidden_input()) echo_line(line);

    const char* word = line;
    while (*word == ' ' || *word == '\t') ++word;
    // The player's aliases, never on hidden input (a password) nor on lines from the server.
    const kest_rule_engine* rules = host_.player_rule_engine();
    if (rules && origin == kest_command_origin::player && !editor_.hidden_input()) {
        std::vector<std::string> commands;
        std::string message;
        switch (rules->expand_alias(word, commands, message)) {
        case kest_rule_engine::alias_result::refused:
            host_.write_notice_text("\n");
            host_.write_notice_text(message.c_str());
            host_.write_notice_text("\n");
            host_.refresh_main_display();
            return;
        case kest_rule_engine::alias_result::expanded:
            // Each command goes to run_line, not back through this method, so it is neither echoed
            // nor expanded again, and an alias that names itself cannot loop. The list is local,
            // so a command in it may change the rules while the loop runs.
            for (const std::string& command : commands) run_line(command.c_str(), origin);
            return;
        case kest_rule_engine::alias_result::none: break;
        }
    }
    // The line goes on with its leading blanks; only the lookup skips them.
    run_line(line, origin);
}

void kest_command_dispatcher::run_line(const char* line, kest_command_origin origin) {
    const char* word = line;
    while (*word == ' ' || *word == '\t') ++word;
    // Asked anew for each line, since an earlier command of the same alias may have connected or
    // disconnected.
    bool connected = host_.session().is_connected();
    const kest_client_command* command = find_command(word, connected);
    // Every command passes here, so this one test covers them all. A refused line is dropped
    // entirely, not forwarded to the game, and leaves a trace only at debug level 1 or higher.
    if (command && command->touches_files && origin == kest_command_origin::server) {
        if (debug_level >= 1) {
            kest_string_buffer shown;
            shown.append_line(word);
            debug_printf("Warning in process_command_line(), dropped '%s' from the server: it would open or write files.\n",
                         shown.text());
        }
        return;
    }
    if (command) {
        command->run(*this, word, next_arg(word));
        return;
    }
    // The line is sent whole, so an unknown "//word" reaches the game as typed. While disconnected
    // it is dropped without a message.
    if (connected) send_to_server(line);
}

void kest_command_dispatcher::echo_line(const char* line) {
    const ZConfig& config = ZConfig::instance();
    // An empty line gets no separator, even when the setting is on.
    bool separator = config.get_cmd_separator() != 0 && *line;
    // Everything up to end_local_echo counts as local echo, so an early return between the two
    // would leave the host in that state.
    host_.begin_local_echo();
    host_.reset_colors();
    if (config.get_local_echo()) {
        // With the separator on, "look" gives an empty line, then ">look<", then the row of
        // dashes; without it, ">look<" follows directly on a new line.
        host_.write_notice_text(separator ? "\n\n" : "\n");
        host_.set_ansi_codes(1, 51);
        host_.write_notice_text(">");
        host_.reset_colors();
        host_.write_notice_text(line);
        host_.set_ansi_codes(1, 51);
        host_.write_notice_text("<");
    }
    // Independent of the echo setting: with echo off, the dashes alone mark where a command was
    // given.
    if (separator) {
        host_.set_ansi_codes(1, 55);
        host_.write_notice_text("\n");
        host_.write_notice_text(std::string(separator_width, '-').c_str());
    }
    // Keeps the separator's colour from running into the text that follows.
    host_.reset_colors();
    host_.end_local_echo();
    host_.refresh_main_display();
}

// Whatever exceeds the limit is discarded, not sent as a second command.
void kest_command_dispatcher::send_to_server(const char* line) {
    // The session adds the line feed; a longer line would lose it.
    std::string text = kest_cut_utf8(line, max_command_bytes);
    host_.session().send_command(text.c_str());
}

// Sends the Ctrl-C control character straight to the session, past the command lookup and the
// length cut, then scrolls the main display to its end.
void kest_command_dispatcher::send_break() {
    host_.session().send_command("\x03");
    host_.main_scroll_to_end();
}

// Works like send_break, but with the Ctrl-Z character.
void kest_command_dispatcher::send_abort() {
    host_.session().send_command("\x1a");
    host_.main_scroll_to_end();
}
