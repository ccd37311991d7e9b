/*
 * Turns the state of the vital bars, the enemy, the group and the status bar into short one-line
 * texts. The functions read their model through its getters and keep no state. Labels laid out
 * with padding go through one space-collapsing helper first.
 */
#include "app/panel_texts.h"

#include "panels/status_bar_model.h"
#include "panels/vital_bars.h"

namespace {

// The bars' labels are padded with spaces to line up on screen; a reader needs none.
std::string trimmed(const std::string& text) {
    std::string out;
    for (char c : text) {
        // A space is dropped at the start or after another space, so "  hp:  150 " becomes "hp:
        // 150 "; the one space that can remain at the end is removed after the loop.
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out.push_back(c);
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace

std::string kest_vitals_text(const kest_vital_bars& bars) {
    return trimmed(bars.vital_label(0)) + ", " + trimmed(bars.vital_label(1)) + ", " + trimmed(bars.vital_label(2));
}

std::string kest_enemy_text(const kest_vital_bars& bars) {
    // A negative percentage counts as no enemy, even when a name is set.
    if (bars.enemy_name().empty() || bars.enemy_percent() < 0) return "No enemy";
    return "Enemy: " + bars.enemy_name() + ", " + std::to_string(bars.enemy_percent()) + "%";
}

std::string kest_experience_text(const kest_vital_bars& bars) { return trimmed(bars.exp_label()); }

std::string kest_group_text(const std::vector<kest_group_member>& members) {
    if (members.empty()) return "No group";
    std::string text;
    for (const kest_group_member& m : members) {
        if (!text.empty()) text += "; ";
        text += m.name + ": hp " + std::to_string(m.hp) + "/" + std::to_string(m.hp_max) + ", mana " +
                std::to_string(m.mana) + "/" + std::to_string(m.mana_max) + ", move " + std::to_string(m.move) + "/" +
                std::to_string(m.move_max);
    }
    return text;
}

std::string kest_status_bar_text(const kest_status_bar_model& bar) {
    std::string text = bar.time_text();
    // A ping of 0 is left out, and the comma appears only when time text precedes it.
    if (bar.ping() != 0) text += (text.empty() ? "" : ", ") + std::string("ping ") + std::to_string(bar.ping()) + " ms";
    return text;
}
