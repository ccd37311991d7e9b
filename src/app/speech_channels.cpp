/*
 * Converts between the comma-separated text of quiet channels and a set of names, and edits that
 * text by command. The command parses the list into a set, adds or removes one name and joins the
 * set again, so the stored text comes out sorted and without duplicates.
 */
#include "app/speech_channels.h"

namespace {

std::string_view trimmed(std::string_view text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string joined(const std::set<std::string>& names, const char* separator) {
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : separator) + name;
    return out;
}

}  // namespace

std::set<std::string> kest_quiet_channel_set(std::string_view list) {
    std::set<std::string> names;
    size_t at = 0;
    // The comparison includes the end so that the last name is read too. For "trade,gossip", 12
    // characters long, at goes 0, 6, 13 and the loop stops. Empty pieces, as from an empty list or
    // a doubled comma, are dropped.
    while (at <= list.size()) {
        size_t end = list.find(',', at);
        if (end == std::string_view::npos) end = list.size();
        std::string_view name = trimmed(list.substr(at, end - at));
        if (!name.empty()) names.emplace(name);
        at = end + 1;
    }
    return names;
}

std::string kest_speak_channel_command(std::string_view arguments, std::string& list) {
    std::set<std::string> names = kest_quiet_channel_set(list);
    arguments = trimmed(arguments);
    // Splitting at the last blank allows blanks inside a channel name: "clan talk off" gives the
    // name "clan talk" and the state "off". A single word is taken as the state, which leaves the
    // name empty and leads to the syntax text.
    size_t space = arguments.find_last_of(" \t");
    std::string_view name = space == std::string_view::npos ? std::string_view() : trimmed(arguments.substr(0, space));
    std::string_view state = space == std::string_view::npos ? arguments : arguments.substr(space + 1);
    bool on = state == "on", off = state == "off";
    // A comma in the name would make it read back as two channels, so it is refused. This path
    // leaves the list unchanged.
    if (name.empty() || (!on && !off) || name.find(',') != std::string_view::npos) {
        std::string usage = "Syntax: //speakchannel <channel> on|off";
        return usage + (names.empty() ? "\nEvery channel is spoken." : "\nNot spoken: " + joined(names, ", ") + ".");
    }
    // The list holds the channels that are not spoken, so "on" removes the name. Repeating a
    // command changes nothing.
    if (on) {
        names.erase(std::string(name));
    } else {
        names.emplace(name);
    }
    list = joined(names, ",");
    return "Channel " + std::string(name) + (on ? " will be spoken." : " will not be spoken.");
}
