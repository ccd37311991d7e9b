/*
 * Handles two client commands that change the debug level and the debug log's file. A blank
 * argument makes either one print the current status and a usage message; otherwise it applies the
 * change and reports the outcome. The state itself lives in debug_level and the process-wide
 * logfile, so nothing is kept here between calls.
 */
#include "core/debug_commands.h"

#include <cstdlib>

#include "core/debug_log.h"
#include "core/string_buffer.h"

namespace {

// Blanks followed by a line end count as no argument.
bool has_argument(const char* argument) {
    if (!argument) return false;
    while (*argument == ' ' || *argument == '\t') ++argument;
    return *argument && *argument != '\n' && *argument != '\r';
}

void write_status(kest_notice_output& out) {
    kest_string_buffer text;
    text.append("\n");
    if (debug_log_is_open() && debug_log_name()) {
        text.append_printf("The current debug level is:     %d\n", debug_level.load());
        text.append("The current debug filename is:  ").append(debug_log_name()).append("\n");
    } else {
        text.append("\nDebug logging is currently DISABLED - unable to open debug file.\n");
        text.append("The failed filename is:  ").append(debug_log_name() ? debug_log_name() : "").append("\n\n");
    }
    out.write_notice_text(text.text());
}

void write_message(kest_notice_output& out, const char* message) {
    kest_string_buffer text;
    text.append("\n").append(message).append("\n\n");
    out.write_notice_text(text.text());
}

}  // namespace

void debug_level_command(const char* argument, kest_notice_output& out) {
    if (!has_argument(argument)) {
        write_status(out);
        write_message(out, "To change the debug level, you must give a number between 0 and 3.");
        return;
    }
    int32_t old_level = debug_level;
    debug_level = atoi(argument);
    kest_string_buffer text;
    text.append_printf("\nDebug level changed from %d to %d.\n\n", old_level, debug_level.load());
    out.write_notice_text(text.text());
}

void debug_filename_command(const char* argument, kest_notice_output& out) {
    if (!has_argument(argument)) {
        write_status(out);
        write_message(out, "You must give a filename to change the debug file.");
        return;
    }
    kest_string_buffer new_name;
    while (*argument == ' ' || *argument == '\t') ++argument;
    new_name.append_line(argument);

    kest_string_buffer old_name;
    // Copied because closing the log clears its name, which is needed below to go back to the old
    // file.
    if (debug_log_name()) old_name.append(debug_log_name());
    // Closing first puts the closing stamp in the old file, and open() then finds no handle and
    // writes no redirect notices of its own.
    if (debug_log_is_open()) debug_log_close();

    if (debug_log_open(new_name.text()) && debug_log_name()) {
        write_message(out, "Debug logfile changed.");
    } else if (old_name.length() == 0) {
        write_message(out, "Unable to open logfile.  Please try again with a different name/path.");
    } else if (debug_log_open(old_name.text()) && debug_log_name()) {
        write_message(out, "Unable to open new logfile, old logfile not changed.");
    } else {
        write_message(out, "Unable to open new logfile, and could not re-open old logfile.  No logfile currently set.");
    }
}
