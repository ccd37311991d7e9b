#include "app/command_line.h"

#include <cstring>

#include "core/debug_log.h"
#include "core/words.h"

char launcher_identification[launcher_identification_size] = "";
bool command_line_screen_reader = false;

namespace {

void set_identification(const char* text) {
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
