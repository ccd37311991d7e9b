// What the reading keys say: the recent lines of the main display and the
// panels' state (vitals, enemy, time and sky, exits, the last channel
// message, the group) as short sentences. A plain class with no window; the
// speech route (speech_route.h) keeps it current from what the server sends.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "panels/group_members.h"
#include "panels/sky_picture.h"

class kest_game_readout {
public:
    // Lines kept for reading back.
    static constexpr size_t max_lines = 1000;

    // A completed line of the main display; blank lines are not kept.
    void add_line(std::string_view line);
    // The last line, then at each further call the line before, until a new
    // line arrives or nth_last_line is asked.
    std::string step_back();
    // 1 the last line, 2 the one before, ...
    std::string nth_last_line(int32_t n);

    void set_vitals(int32_t hp, int32_t hp_max, int32_t mana, int32_t mana_max, int32_t move, int32_t move_max);
    void set_enemy(std::string_view name, int32_t percent);
    void clear_enemy() { enemy_.clear(); }
    void set_sky(std::string_view printed_time, bool outdoors, bool sky_visible, bool overcast, int32_t minute);
    // The exit bits of the direction buttons (button_layout.h).
    void set_exits(int32_t mask) { exits_ = mask; }
    void set_channel_message(std::string_view channel, std::string_view plain_text);
    void set_group(const std::vector<kest_group_member>& members) { group_ = members; }
    void clear_group() { group_.clear(); }

    std::string vitals_text() const;
    std::string enemy_text() const;
    std::string sky_text() const;
    std::string exits_text() const;
    std::string channel_text() const;
    std::string group_text() const;

private:
    std::deque<std::string> lines_;
    size_t back_ = 0;  // lines step_back has gone back from the end

    bool has_vitals_ = false;
    int32_t vitals_[6] = {};
    std::string enemy_;
    int32_t enemy_percent_ = 0;
    std::string time_;
    kest_sky_picture sky_;
    int32_t exits_ = 0;
    std::string channel_;
    std::vector<kest_group_member> group_;
};
