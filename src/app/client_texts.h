// The client's fixed texts: the list of client commands, the keyboard help,
// the version report, the in-game help placeholder and the history listing.
// Each is written into the main display through the command host.
#pragma once

class kest_command_host;
class kest_history_list;

void show_client_commands(kest_command_host& host);
// The function-key line appears only while logged in.
void show_keyboard_help(kest_command_host& host);
// While logged in it also asks the server for its version ("version -server").
void show_version(kest_command_host& host);
// Logged in: the topic goes to the server as a command. Otherwise a short
// explanation that depends on whether a connection exists.
void show_ingame_help(kest_command_host& host, const char* topic);
// Entries 20 down to 2 of the list that exist, numbered entry - 1.
void show_history(kest_command_host& host, const kest_history_list& list);
