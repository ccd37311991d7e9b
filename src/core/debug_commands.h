// The //debuglevel and //debugfilename client commands. The command line
// dispatches here with the text after the command word (null or empty when
// none was given); replies go to the given notice output.
#pragma once

#include "core/notice_output.h"

void debug_level_command(const char* argument, kest_notice_output& out);
void debug_filename_command(const char* argument, kest_notice_output& out);
