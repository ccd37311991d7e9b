/*
 * Reads the program's arguments in two independent passes. handle_early_command_line asks
 * early_command_line_action whether the program should print something and end, and turns the
 * answer into output and an exit status. parse_command_line stores what the launcher and the user
 * asked for in the two globals below. Both passes treat the word after -l as a value, so they have
 * to agree on which options take one.
 */
#include "app/command_line.h"

#include <cstring>

#include "core/debug_log.h"
#include "core/words.h"
#include "session/session_settings.h"

char launcher_identification[launcher_identification_size] = "";
bool command_line_screen_reader = false;

namespace {

// The options parse_command_line reads; a new one goes here too, or the
// client refuses to start with it.
const char* const client_options[] = {"-l", "-n", "--screen-reader"};

// Lets early_command_line_action tell an option that parse_command_line reads from an unknown one.
bool is_client_option(const char* arg) {
    for (const char* option : client_options)
        if (word_equal(arg, option)) return true;
    return false;
}

void set_identification(const char* text) {
    // strncpy writes no terminator when the text fills all 256 places, so the next line sets the
    // last byte itself.
    strncpy(launcher_identification, text, launcher_identification_size - 1);
    launcher_identification[launcher_identification_size - 1] = '\0';
}

}  // namespace

void parse_command_line(int argc, const char* const* argv) {
    if (argc < 1 || !argv) return;
    if (debug_level >= 2) debug_printf("DEBUG - Command line executable name:  %s\n", argv[0] ? argv[0] : "");

    bool expect_version = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i] ? argv[i] : "";
        // Tested before the flags, so the word after -l is stored even when it looks like one: "-l
        // -n" records "-n" as the version.
        if (expect_version) {
            expect_version = false;
            if (debug_level >= 2) debug_printf("DEBUG - Command line launcher version: %s\n", arg);
            set_identification(arg);
        } else if (word_equal(arg, "-l")) {
            if (debug_level >= 2) debug_printf("DEBUG - Command line launcher flag:    %s\n", arg);
            expect_version = true;
        } else if (word_equal(arg, "-n")) {
            if (debug_level >= 2) debug_printf("DEBUG - Command line old launcher:     %s\n", arg);
            set_identification("(old style launcher)");
        } else if (word_equal(arg, "--screen-reader")) {
            command_line_screen_reader = true;
        } else {
            if (debug_level >= 2) debug_printf("DEBUG - Unknown command line arg:      %s\n", arg);
        }
    }
}

const char command_line_usage[] =
    "Usage: ormhold [options]\n"
    "The Ormhold game client.\n"
    "\n"
    "  -l VERSION       the launcher that started the client names its version\n"
    "  -n               started by an older launcher\n"
    "  --screen-reader  start in screen reader mode\n"
    "  -h, --help       print this help and exit\n"
    "  --version        print the client's version and exit\n"
    "\n"
    "Options are not case-sensitive (-L is -l).\n";

// Stops at the first deciding word, so "--version --bad" prints the version and never reports
// --bad. A lone "-" is not treated as an option.
command_line_action early_command_line_action(int argc, const char* const* argv, const char** unknown) {
    if (!argv) return command_line_action::start;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i] ? argv[i] : "";
        if (word_equal(arg, "-l")) {
            // When -l is the last word this steps past argc and simply ends the loop.
            ++i;  // its version may start with '-' too
        } else if (word_equal(arg, "--help") || word_equal(arg, "-h")) {
            return command_line_action::print_help;
        } else if (word_equal(arg, "--version")) {
            return command_line_action::print_version;
        } else if (arg[0] == '-' && arg[1] != '\0' && !is_client_option(arg)) {
            // The pointer refers to the argv entry itself, so it is valid as long as argv is.
            if (unknown) *unknown = arg;
            return command_line_action::usage_error;
        }
    }
    return command_line_action::start;
}

int handle_early_command_line(int argc, const char* const* argv, FILE* out, FILE* err) {
    const char* unknown = "";
    switch (early_command_line_action(argc, argv, &unknown)) {
        case command_line_action::start:
            // Zero already means a finished run, so -1 marks the case where the caller goes on to
            // start the client.
            return -1;
        case command_line_action::print_help:
            fputs(command_line_usage, out);
            return 0;
        case command_line_action::print_version:
            fprintf(out, "ormhold %s\n", kest_client_version);
            return 0;
        case command_line_action::usage_error:
            fprintf(err, "ormhold: unknown option '%s'\n%s", unknown, command_line_usage);
            return 2;
    }
    return -1;
}
