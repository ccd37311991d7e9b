/*
 * Answers the command line's requests when there is no session: nothing is sent or connected, and
 * the replies go to the debug log or, through the host, to the main display.
 */
#include "app/session_commands.h"

#include "app/command_host.h"
#include "core/debug_log.h"
#include "session/disconnected_text.h"

void kest_no_session::send_command(const char*) {
    if (debug_level >= 1) debug_printf("Error in send_command(), no connection available?\n");
}

// The port is ignored because the attempt fails whatever it is. The notice comes first, then the
// disconnected text, then one refresh that shows both.
void kest_no_session::connect_to_server(int32_t) {
    host_.begin_notice();
    host_.write_notice_text("\n");
    host_.write_notice_text("Connecting to server...\n");
    // Without a session layer the connection cannot even be started.
    disconnect_from_server("Unable to look up address for game server.");
    host_.refresh_main_display();
}

void kest_no_session::disconnect_from_server(const char* reason) { write_disconnected_text(host_, reason); }

void kest_no_session::show_lag() {
    host_.write_notice_text("\n");
    host_.write_notice_text("Sorry, you're not connected to any server.\n");
    host_.refresh_main_display();
}
