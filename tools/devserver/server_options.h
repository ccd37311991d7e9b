// The command line of ormhold-devserver.
#pragma once

#include <string>
#include <vector>

#include "devserver.h"

// The usage text printed by --help and after a bad argument.
const char* devserver_usage();
// Fills settings from the arguments (defaults first: 127.0.0.1:3103, the
// key set installed beside the program or else the build's, the data directory under $XDG_DATA_HOME or ~/.local/share).
// False with the reason in error for an unknown option or a bad value;
// *help is set for --help.
bool parse_server_options(const std::vector<std::string>& args, devserver_settings* settings, bool* help,
                          std::string* error);
