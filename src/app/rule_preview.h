// What the rules dialog's test field shows: a sample line as the rules would
// treat it when typed (aliases) and when received (highlights, gags, cues),
// in a few lines of plain text.
#pragma once

#include <string>

class kest_rule_engine;

// For example, with an alias "kd" and a highlight of "rat":
//   Typed: sends "kill dummy".
//   Received: shown as "the [rat](#ff0000) bites".
std::string kest_rule_preview(const kest_rule_engine& rules, const std::string& sample);
