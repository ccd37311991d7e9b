/*
 * Keeps the latest lines and panel values and turns them into sentences on request. The setters
 * only store, and the text methods build their answer from what is stored at that moment, with a
 * fixed phrase when there is nothing to tell. step_back and nth_last_line share one position in
 * the line history, which a new line resets.
 */
#include "app/game_readout.h"

namespace {

// Expects six values in pairs of current and maximum: health, mana, movement. Callers must build
// their arrays in that order.
std::string vital_list(const int32_t* v) {
    return "health " + std::to_string(v[0]) + " of " + std::to_string(v[1]) + ", mana " + std::to_string(v[2]) +
           " of " + std::to_string(v[3]) + ", movement " + std::to_string(v[4]) + " of " + std::to_string(v[5]);
}

// Names in the order a player reads a compass, with their exit bits.
struct exit_name {
    int32_t bit;
    const char* name;
};
// Table order is speaking order: mask 0x205 holds 0x1, 0x4 and 0x200 and is read as "exits north,
// east and down".
const exit_name exit_names[] = {
    {0x1, "north"}, {0x2, "northeast"}, {0x4, "east"}, {0x8, "southeast"}, {0x10, "south"},
    {0x20, "southwest"}, {0x40, "west"}, {0x80, "northwest"}, {0x100, "up"}, {0x200, "down"},
};

// "a", "a and b", "a, b and c".
std::string spoken_list(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
        out += items[i];
    }
    return out;
}

// A short row's name is written between dots or dashes.
std::string member_name(const std::string& name) {
    // The marks must match at both ends: ".Bob." becomes "Bob", while ".Bob-" stays as it is. The
    // length test keeps a lone "-" from counting as both ends.
    if (name.size() >= 2 && (name.front() == '.' || name.front() == '-') && name.back() == name.front())
        return name.substr(1, name.size() - 2);
    return name;
}

}  // namespace

void kest_game_readout::add_line(std::string_view line) {
    // Reset before the blank test, so even a blank line that is not stored sends step_back to the
    // newest line again.
    back_ = 0;
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) return;
    lines_.emplace_back(line);
    if (lines_.size() > max_lines) lines_.pop_front();
}

std::string kest_game_readout::step_back() {
    if (lines_.empty()) return "No lines yet.";
    // At the oldest line back_ stops growing, so further calls repeat that line with the notice.
    if (back_ >= lines_.size()) return "No earlier lines. " + lines_.front();
    // back_ grows before it is used: with three lines the first call reads index 2, the next index
    // 1.
    return lines_[lines_.size() - ++back_];
}

std::string kest_game_readout::nth_last_line(int32_t n) {
    back_ = 0;
    // n is tested for being below 1 first, because a negative value cast to size_t would be huge.
    // A failed request leaves back_ at 0.
    if (n < 1 || static_cast<size_t>(n) > lines_.size()) return "No line " + std::to_string(n) + " back.";
    // Reading back goes on from here: with five lines, asking for 2 gives index 3 and the next
    // step_back gives index 2.
    back_ = static_cast<size_t>(n);
    return lines_[lines_.size() - back_];
}

void kest_game_readout::set_vitals(int32_t hp, int32_t hp_max, int32_t mana, int32_t mana_max, int32_t move,
                                   int32_t move_max) {
    has_vitals_ = true;
    const int32_t values[6] = {hp, hp_max, mana, mana_max, move, move_max};
    for (int i = 0; i < 6; ++i) vitals_[i] = values[i];
}

void kest_game_readout::set_enemy(std::string_view name, int32_t percent) {
    enemy_ = name;
    enemy_percent_ = percent;
}

void kest_game_readout::set_sky(std::string_view printed_time, bool outdoors, bool sky_visible, bool overcast,
                                int32_t minute) {
    time_ = printed_time;
    sky_.set_sky(outdoors, sky_visible, overcast, 0, minute);
}

void kest_game_readout::set_channel_message(std::string_view channel, std::string_view plain_text) {
    channel_ = std::string(channel) + ": " + std::string(plain_text);
}

std::string kest_game_readout::vitals_text() const { return has_vitals_ ? vital_list(vitals_) : "No vitals yet."; }

std::string kest_game_readout::enemy_text() const {
    // The empty name alone means no enemy; clear_enemy leaves the old percentage, which is then
    // not read.
    if (enemy_.empty()) return "No enemy.";
    return "enemy " + enemy_ + ", " + std::to_string(enemy_percent_) + " percent";
}

std::string kest_game_readout::sky_text() const {
    if (!sky_.has_data()) return "No time and sky yet.";
    // An empty printed time is left out with its full stop, so the sentence starts at the sky
    // text.
    return (time_.empty() ? std::string() : time_ + ". ") + sky_.tooltip();
}

std::string kest_game_readout::exits_text() const {
    std::vector<std::string> names;
    for (const exit_name& e : exit_names)
        if (exits_ & e.bit) names.push_back(e.name);
    return names.empty() ? "No exits." : "exits " + spoken_list(names);
}

std::string kest_game_readout::channel_text() const {
    return channel_.empty() ? "No channel messages." : channel_;
}

std::string kest_game_readout::group_text() const {
    if (group_.empty()) return "No group.";
    std::string out;
    for (const kest_group_member& m : group_) {
        // Members are parted by full stops because vital_list already uses commas inside an entry.
        if (!out.empty()) out += ". ";
        const int32_t v[6] = {m.hp, m.hp_max, m.mana, m.mana_max, m.move, m.move_max};
        out += member_name(m.name) + ", " + vital_list(v);
    }
    return out;
}
