// The fight with the training dummy: one round every two seconds, a blow
// that lands or misses (with its sound), the dummy hitting back weakly,
// experience and a new level for destroying it.
#include <algorithm>
#include <string>

#include "world.h"
#include "world_text.h"

namespace {
constexpr int32_t experience_per_dummy = 40;
}  // namespace

// Nothing is checked here: kill tests the room, the dummy and the fighting flag before calling.
// The first round is due a full combat_round_ms after the world's clock, so the command itself
// lands no blow.
void world::start_fight(player& p) {
    p.fighting = true;
    p.next_round_ms = now_ms_ + combat_round_ms;
    text(p, std::string(ansi::red) + "You attack the training dummy!" + ansi::reset + "\n");
    kv(p, "combat", "");
    send_enemy(p);
    send_icons(p);
}

void world::end_fight(player& p) {
    p.fighting = false;
    kv(p, "ncombat", "");
    send_enemy(p);
    send_icons(p);
}

void world::combat_round(player& p, int64_t now_ms) {
    // Counted from now_ms and not from the time the round was due, so a late call shifts the next
    // round instead of making several fall due at once.
    p.next_round_ms = now_ms + combat_round_ms;
    character& c = *p.ch;
    if (!dummy_.present) {  // another player destroyed it
        end_fight(p);
        text(p, "\nThe dummy is gone.\n");
        prompt(p);
        return;
    }
    std::string t;
    if (random_.rnd(4) == 1) {  // one swing in four goes wide
        sound(p, "combat/miss");
        t = "\nYou miss the training dummy.\n";
    } else {
        int32_t dealt = random_.rnd(5) + 2;  // 3..7
        // Everyone fighting wears down this one shared value. Stopping at 0 lets the == 0 test
        // below catch a blow larger than what is left: 2 hit points less a blow of 5 gives 0, not
        // -3.
        dummy_.hp = std::max(0, dummy_.hp - dealt);
        sound(p, "combat/hit");
        t = "\nYou hit the training dummy (" + std::to_string(dealt) + ").\n";
    }

    if (dummy_.hp == 0) {
        dummy_.present = false;
        dummy_.respawn_ms = now_ms + dummy_respawn_ms;
        text(p, t + std::string(ansi::bright) + ansi::yellow + "The training dummy falls apart!" + ansi::reset + "\n");
        sound(p, "combat/victory");
        for (player* other : playing_in(room_yard)) {
            if (other == &p) continue;
            if (other->fighting) end_fight(*other);
            text(*other, "\n" + c.name + " destroys the training dummy.\n");
        }
        end_fight(p);
        // The whole reward goes to the player who landed the last blow; the others only had their
        // fights ended.
        gain_experience(p, experience_per_dummy);
        refresh_maps_in(room_yard, nullptr);
        prompt(p);
        return;
    }

    int32_t taken = random_.rnd(3) - 1;  // 0..2
    c.hp = std::max(1, c.hp - taken);    // a training dummy never kills
    if (taken > 0) t += "The dummy swings back and hits you (" + std::to_string(taken) + ").\n";
    else t += "The dummy wobbles harmlessly.\n";
    text(p, t);
    for (player* other : playing_in(room_yard))
        if (other->fighting) send_enemy(*other);
    send_vitals(p);
    send_icons(p);
    send_group_to_all();
    prompt(p);
}

void world::gain_experience(player& p, int32_t amount) {
    character& c = *p.ch;
    c.xp += amount;
    text(p, "You gain " + std::to_string(amount) + " experience.\n");
    // The level follows from total experience by integer division: 80 + 40 = 120 gives 120 / 100 +
    // 1 = 2.
    int32_t level = c.xp / 100 + 1;
    if (level > c.level) {
        c.level = level;
        // Added once per call, which equals once per level because an award of 40 cannot cross two
        // multiples of 100.
        c.max_hp += 10;
        c.hp = c.max_hp;
        text(p, std::string(ansi::bright) + ansi::green + "You advance to level " + std::to_string(level) + "!" +
                    ansi::reset + "\n");
        kv(p, "event", "colorflash 000000 204020 5 000000 10");
        sound(p, "effects/levelup");
        send_vitals(p);
    }
    send_experience(p);
}
