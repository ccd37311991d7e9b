// The panels' state as text, for the accessible description a screen reader
// reads of each panel (screen_reader_views.h). Plain functions of the
// panels' models, without a window.
#pragma once

#include <string>
#include <vector>

#include "panels/group_members.h"

class kest_status_bar_model;
class kest_vital_bars;

// "hp: 150/300, mana: 40/80, move: 90/90", as the bars label them.
std::string kest_vitals_text(const kest_vital_bars& bars);
// "Enemy: a training dummy, 75%", or "No enemy".
std::string kest_enemy_text(const kest_vital_bars& bars);
// "exp: 42%", as the bar labels it.
std::string kest_experience_text(const kest_vital_bars& bars);
// "Rex: hp 10/20, mana 5/10, move 3/3; Ann: ...", or "No group".
std::string kest_group_text(const std::vector<kest_group_member>& members);
// The game's time and sky text, and the ping when there is one: "Dusk, a clear sky, ping 42 ms".
std::string kest_status_bar_text(const kest_status_bar_model& bar);
