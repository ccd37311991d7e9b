// The client's start-up, run once from kest_wx::OnInit before anything else:
// configuration directory, debug log, TLS, images, command line, main loop,
// and finally the main window. A step that cannot go on ends the process with
// status 1.
#pragma once

// Name of the per-user configuration directory.
inline constexpr const char* client_config_directory_name = "Ormhold";

void client_boot();
