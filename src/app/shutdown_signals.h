// Process signals: a broken connection must not kill the client (SIGPIPE is
// ignored), and SIGTERM or SIGINT (Ctrl-C) ask for the ordered shutdown, which
// saves the settings, instead of ending the process on the spot.
#pragma once

// Installs the handlers; called once at the start of the application.
void install_shutdown_signals();
// True once after a SIGTERM or SIGINT arrived; the main window's next timer
// tick turns it into its shutdown handler.
bool take_shutdown_request();
