// The per-channel speech setting: the character configuration keeps the
// channels whose messages are not spoken as one text, names separated by
// commas ("trade,gossip"). The command "//speakchannel NAME on|off" changes it.
#pragma once

#include <set>
#include <string>
#include <string_view>

// The names of such a list, without blanks around them.
std::set<std::string> kest_quiet_channel_set(std::string_view list);

// Runs "//speakchannel" on the list: with a name and "on" or "off" it changes
// the list; with nothing it reports the quiet channels. Returns the text to
// show the player.
std::string kest_speak_channel_command(std::string_view arguments, std::string& list);
