// The scripted side of the world: three companions a player can group with
// (their vitals drift, so the group panel moves) and players who are not
// there chatting on the "chat" and "trade" channels.
#include <algorithm>

#include "world.h"
#include "world_text.h"

namespace {

struct chatter_line {
    const char* channel;
    const char* text;  // tilde colour codes
};

const chatter_line chatter[] = {
    {"chat", "~Y[chat] ~WMira~O: Anyone up for the dummy in the yard?"},
    {"trade", "~G[trade] ~WTobin~O: Selling a slightly bent wooden sword, cheap."},
    // A new character starts with the channel window off: say early where to turn it on.
    {"chat", "~Y[chat] ~WPip~O: New here? ~WPreferences~O, ~WTabbed Channel Window~O gives chat its own tabs."},
    {"chat", "~Y[chat] ~WPip~O: The sky over the square is ~Cclear~O tonight."},
    {"trade", "~G[trade] ~WMira~O: Buying ~Rred~O potions, any amount."},
    {"chat", "~Y[chat] ~WTobin~O: Type ~Wgroup~O to travel with us."},
};

}  // namespace

void world::init_companions() {
    companions_ = {
        {"Mira", 0, 120, 120, 90, 90, 100, 100},
        {"Tobin", 1, 80, 80, 20, 20, 60, 60},
        {"Pip", 2, 40, 40, 0, 0, 120, 120},
    };
}

std::string world::companion_group_lines() const {
    std::string lines;
    for (const companion& c : companions_) {
        const char* mark = c.kind == 1 ? "." : c.kind == 2 ? "-" : "";
        lines += std::to_string(c.hp) + " " + std::to_string(c.max_hp) + " " + std::to_string(c.mana) + " " +
                 std::to_string(c.max_mana) + " " + std::to_string(c.move) + " " + std::to_string(c.max_move) + " " +
                 mark + c.name + mark + "\n";
    }
    return lines;
}

void world::toggle_companions(player& p) {
    p.with_companions = !p.with_companions;
    text(p, p.with_companions ? "Mira, Tobin and Pip join your group.\n" : "You part ways with Mira, Tobin and Pip.\n");
    send_group_to_all();
}

void world::companions_tick(int64_t now_ms) {
    if (now_ms >= next_companion_ms_) {
        next_companion_ms_ = now_ms + companion_interval_ms;
        // Each companion takes a knock or catches a breath, never leaving 0..max.
        for (companion& c : companions_) {
            auto drift = [this](int32_t value, int32_t maximum) {
                int32_t step = static_cast<int32_t>(random_.rnd(21)) - 11;  // -10 .. 10
                return std::clamp(value + step * maximum / 50, 0, maximum);
            };
            c.hp = drift(c.hp, c.max_hp);
            c.mana = drift(c.mana, c.max_mana);
            c.move = drift(c.move, c.max_move);
        }
        std::vector<player*> grouped;
        for (player* p : all_playing())
            if (p->with_companions) grouped.push_back(p);
        if (!grouped.empty()) send_group_to_all();
    }
    if (now_ms >= next_chatter_ms_) {
        next_chatter_ms_ = now_ms + chatter_interval_ms;
        const chatter_line& line = chatter[chatter_index_ % (sizeof chatter / sizeof chatter[0])];
        ++chatter_index_;
        for (player* p : all_playing()) {
            devserver_message m("channelsend");
            m.set("channel_name", line.channel).set("sent_message", line.text);
            send(*p, m);
        }
    }
}
