/*
 * Writes the client's help lists, version report and command history into the main display through
 * the command host, and hands some requests to the server instead. The help and version texts run
 * the same course: write_banner opens the block, the body follows with its lines led by a line
 * end, and finish_banner repeats the banner and refreshes. The history skips the banner and makes
 * its own start and refresh. No state is kept here; login_state() value 2, logged in, decides
 * which lines appear and whether a command goes to the server.
 */
#include "app/client_texts.h"

#include "app/command_history.h"
#include "app/command_host.h"
#include "app/command_line.h"
#include "app/command_line_model.h"
#include "app/screen_reader_mode.h"
#include "app/session_commands.h"
#include "config/config_directory.h"
#include "core/string_buffer.h"
#include "session/session_settings.h"

namespace {

// The notice start, a line end, then a bold yellow line end and 53 characters
// of "=-" starting and ending with "=", then the normal colour.
void write_banner(kest_command_host& host) {
    host.begin_notice();
    host.write_notice_text("\n");
    host.set_ansi_codes(1, 51);
    host.write_notice_text("\n=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=");
    // Without this the body written next would keep the banner's bold yellow.
    host.reset_colors();
}

// Writes the strings up to the null pointer that ends the array. The loop tests the pointer, not
// the text, so an empty string gives a blank line and does not stop it. An array without the
// closing null would be read past its end.
void write_lines(kest_command_host& host, const char* const* lines) {
    for (; *lines; ++lines) {
        host.write_notice_text("\n");
        host.write_notice_text(*lines);
    }
}

// Closes a block with the same banner that opened it, so begin_notice runs a second time and its
// line end finishes the last body line. The refresh belongs here because the whole block has been
// written by now; text added afterwards needs a refresh of its own.
void finish_banner(kest_command_host& host) {
    write_banner(host);
    host.write_notice_text("\n");
    host.refresh_main_display();
}

// Plain text for display, not the table that find_command searches: a command added or renamed
// there has to be changed here by hand.
const char* const client_command_lines[] = {
    "ZClient Control Commands -------------------------------",
    "//commands               - this help screen",
    "//help                   - show keyboard shortcuts",
    "//version                - show client/server versions",
    "//break                  - send TTY *break*",
    "//history                - show recent client history",
    "//lag                    - check recent connection lag",
    "//linewrap               - toggle main window linewrap",
    "//suspend                - toggle main window suspend/resume",
    "//debug                  - display/change debug level",
    "//debugfile              - change name of debug file",
    "//cclear                 - quick clear of channel windows",
    "//clear                  - quick clear of all backscroll",
    "//quit                   - quick program exit",
    "//disconnect             - quick disconnect",
    "//log <file>             - log the session to a file (.html: HTML)",
    "//log -scrollback <file> - the same, starting with the backscroll",
    "//log off                - stop logging the session",
    "//timestamps             - toggle each line's arrival time",
    "//alias NAME TEXT        - add an alias (; separates commands, $1..$9 $*)",
    "//alias, //unalias NAME  - list aliases, remove one",
    "//highlight PATTERN COL  - colour PATTERN (a colour name or #rrggbb)",
    "//unhighlight PATTERN    - remove a highlight",
    "//gag PATTERN            - hide lines with PATTERN; //ungag PATTERN",
    "                           (\"a b\" for blanks, /.../ an expression)",
    "",
    "Commands Used While Disconnected -----------------------",
    "connect <port>           - connect on a specified port",
    "quit                     - quick program exit",
    nullptr,
};

const char* const keyboard_help_lines[] = {
    "Keyboard controls you can use with this client:",
    "",
    "PgUp/PgDn         - lock and scroll the screen (any other key to unlock)",
    "Escape            - erase current line",
    "Control D         - (break) erase current line and stop all aliases",
    "Control \\         - (abort) erase current line and stop all aliases",
    "Control K         - erase/kill current line",
    "Control M         - toggle automap window",
    "Control P         - toggle hitpoint display bar",
    "Control S         - freeze screen scrolling",
    "Control Z         - freeze screen scrolling",
    "Control Q         - unfreeze screen scrolling",
    "Control -         - decrease font size",
    "Control +         - increase font size",
    "Control [         - decrease automap size",
    "Control ]         - increase automap size",
    "Control {         - decrease input window size",
    "Control }         - increase input window size",
    "Control 1-9       - quick open/close of popup windows",
    "Control-Shift 1-9 - quick enable/disable of various features",
    nullptr,
};

const char* const function_key_help_lines[] = {
    "F1-F12            - trigger aliases 'f01' through 'f12'",
    nullptr,
};

// Screen reader mode takes F6 from the function keys.
const char* const screen_reader_help_lines[] = {
    "F6                - move between the command line, the game text and the channel text",
    nullptr,
};

// Screen reader mode only (reading_keys.h).
const char* const reading_key_help_lines[] = {
    "Alt L             - speak the last line; again, each earlier line",
    "Alt 1-9           - speak the last line, the one before, ... the ninth last",
    "Alt V             - speak your health, mana and movement",
    "Alt E             - speak the enemy",
    "Alt S             - speak the time and sky",
    "Alt X             - speak the room's exits",
    "Alt C             - speak the last channel message",
    "Alt G             - speak the group",
    "Control           - stop speaking",
    nullptr,
};

const char* const history_help_lines[] = {
    "Up/Down           - look through previous commands",
    nullptr,
};

}  // namespace

void show_client_commands(kest_command_host& host) {
    write_banner(host);
    write_lines(host, client_command_lines);
    finish_banner(host);
}

void show_keyboard_help(kest_command_host& host) {
    write_banner(host);
    write_lines(host, keyboard_help_lines);
    if (host.login_state() == 2) write_lines(host, function_key_help_lines);
    // The screen reader lines sit on both sides of the history lines, so the mode is asked twice:
    // F6 follows the function keys, and the reading keys end the list.
    if (screen_reader_mode()) write_lines(host, screen_reader_help_lines);
    write_lines(host, history_help_lines);
    if (screen_reader_mode()) write_lines(host, reading_key_help_lines);
    finish_banner(host);
}

void show_version(kest_command_host& host) {
    write_banner(host);
    kest_string_buffer text;
    text.append("\nOrmhold Client Version: ").append(kest_client_version);
    // An empty launcher identification drops the whole line, while a null directory below keeps
    // its label with nothing after it.
    if (launcher_identification[0]) text.append("\nLauncher Version:          ").append(launcher_identification);
    const char* directory = kest_client_config_directory();
    text.append("\nClient config directory:   ").append(directory ? directory : "");
    text.append("\n");
    host.write_notice_text(text.text());
    finish_banner(host);
    // The server is asked only once the client's own block is closed, so its answer comes after
    // the banner rather than inside it.
    if (host.login_state() == 2) {
        host.session().send_command("version -server");
    } else {
        host.write_notice_text("Unable to retrieve server version.\n");
        host.refresh_main_display();
    }
}

void show_ingame_help(kest_command_host& host, const char* topic) {
    if (host.login_state() == 2) {
        host.session().send_command(topic);
        return;
    }
    write_banner(host);
    if (!host.session().is_connected()) {
        host.write_notice_text("\nYou must be connected to the server to view the in-game help.");
    } else {
        host.write_notice_text("\nSorry, but in-game help isn't available until after you have logged in.");
    }
    host.write_notice_text("\n(The on-line help is the same, you could try there instead.)");
    host.write_notice_text("\n");
    finish_banner(host);
}

void show_history(kest_command_host& host, const kest_history_list& list) {
    host.begin_notice();
    host.write_notice_text("\nRecent Command History:");
    // Counts down so that the newest line, entry 2, comes last. The number shown is how many times
    // Up must be pressed from the edited line to reach it. With a list of size 5, indexes 20 to 5
    // are skipped, then entries 4, 3 and 2 print as 3, 2 and 1; with only the two fixed entries
    // the heading stands alone.
    for (int32_t index = 20; index >= 2; --index) {
        if (index >= list.size()) continue;
        kest_string_buffer line;
        line.append_printf("\n%2d - ", index - 1);
        // Appended apart from the format, so a percent sign in a typed command stays text.
        line.append(kest_to_utf8(list.entry(index)).c_str());
        host.write_notice_text(line.text());
    }
    host.write_notice_text("\n");
    host.refresh_main_display();
}
