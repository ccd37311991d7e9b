#include "app/screen_reader_mode.h"

#include "app/command_line.h"
#include "config/system_config.h"

namespace {

bool mode_on = false;

}  // namespace

void decide_screen_reader_mode() {
    mode_on = client_system_config().screen_reader_support != 0 || command_line_screen_reader;
}

bool screen_reader_mode() { return mode_on; }
