// A quick first look at a line for the rule engine: which rules might match
// it. Each rule names texts it cannot match without (a plain pattern itself;
// for an expression, the "atoms" RE2 finds it needs); of each text one
// three-byte window is remembered, the one least likely in ordinary game
// text, in a table of hashed windows. A line is read once, a byte at a time,
// letters folded to lower case, and the rules of every window found are the
// candidates. A rule left out is certain not to match; candidates are
// searched exactly by the engine. Allocates nothing when asked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class kest_rule_prefilter {
public:
    // Rules are numbered 0..max_rules-1; a higher number is always a candidate.
    static constexpr size_t max_rules = 64;

    // required[i]: the texts rule i needs, one of which must be in a line it
    // matches, in any case. No text, or one shorter than three bytes, makes
    // the rule a candidate for every line.
    void build(const std::vector<std::vector<std::string>>& required);

    // Bit i set: rule i might match.
    uint64_t candidates(std::string_view line) const;

private:
    static uint32_t window_key(unsigned char a, unsigned char b, unsigned char c) {
        return (static_cast<uint32_t>(a) << 16) | (static_cast<uint32_t>(b) << 8) | c;
    }
    // 16 bits of the 24-bit window; inline, as the search does it for every byte.
    static uint32_t window_hash(uint32_t key) { return (key * 2654435761u) >> 16 & 0xffff; }
    // The rules whose window this is, or none.
    uint64_t rules_of(uint32_t key) const;

    uint64_t always_ = 0;
    uint64_t windows_[65536 / 64] = {};  // bit hash set: some rule's window may hash here
    std::vector<std::pair<uint32_t, uint64_t>> rules_of_window_;  // window key -> its rules, sorted by key
};
