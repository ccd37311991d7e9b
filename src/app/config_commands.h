// config_cmd_process: the server's "config" events, which switch panels on
// and off and make them blink. The first word names the element, the second
// the action; a missing action does nothing. Unknown elements and actions
// are logged and ignored.
#pragma once

class kest_command_host;

void config_cmd_process(const char* text, kest_command_host& host);
