// The client's command line: "-l <version>" from the launcher, "-n" from an
// older launcher, "--screen-reader" to start in screen reader mode, and
// "--help" and "--version", which print and end the program before the
// toolkit starts. Flags compare case-insensitively (-L is -l). Any other
// option (a word starting with '-') ends the program with the usage; other
// words are logged and ignored. Every word is logged at debug level 2 or more.
#pragma once

#include <cstdint>
#include <cstdio>

// The launcher identification shown by //version: at most 256 characters,
// empty unless the launcher named itself on the command line.
constexpr int32_t launcher_identification_size = 257;
extern char launcher_identification[launcher_identification_size];

// True when the command line asked for screen reader mode.
extern bool command_line_screen_reader;

// Reads argv[0..argc) (UTF-8) into the launcher identification. A "-l" that is
// the last argument leaves it unchanged; a longer version is cut to 256 characters.
void parse_command_line(int argc, const char* const* argv);

// What main does before the toolkit opens the display.
enum class command_line_action { start, print_help, print_version, usage_error };

// The first of --help (-h), --version or an unknown option decides; without
// any the client starts. The word after -l is the launcher's version, whatever
// it looks like. *unknown receives the unknown option.
command_line_action early_command_line_action(int argc, const char* const* argv, const char** unknown);

// The usage --help prints, with every option.
extern const char command_line_usage[];

// Prints the help or the version to out, or the unknown option and the usage
// to err, and returns the exit status (0, or 2 for an unknown option); -1
// when the client should start.
int handle_early_command_line(int argc, const char* const* argv, FILE* out, FILE* err);
