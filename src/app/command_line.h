// The client's command line: "-l <version>" from the launcher, "-n" from an
// older launcher, "--screen-reader" to start in screen reader mode. Flags compare case-insensitively (-L is -l); anything else is
// logged and ignored. Every line is logged at debug level 2 or more.
#pragma once

#include <cstdint>

// The launcher identification shown by //version: at most 256 characters,
// empty unless the launcher named itself on the command line.
constexpr int32_t launcher_identification_size = 257;
extern char launcher_identification[launcher_identification_size];

// True when the command line asked for screen reader mode.
extern bool command_line_screen_reader;

// Reads argv[0..argc) (UTF-8) into the launcher identification. A "-l" that is
// the last argument leaves it unchanged; a longer version is cut to 256 characters.
void parse_command_line(int argc, const char* const* argv);
