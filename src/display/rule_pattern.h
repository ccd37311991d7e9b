// One rule's pattern, ready to search lines: plain text (contains, starts
// with, whole word) compared byte by byte, or a regular expression run by
// RE2, whose matching time is linear in the line. Case-insensitive unless the
// rule says otherwise (ASCII letters only). Searching allocates nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "config/player_rule.h"

namespace re2 {
class RE2;
}

class kest_rule_pattern {
public:
    kest_rule_pattern();
    ~kest_rule_pattern();
    kest_rule_pattern(kest_rule_pattern&&) noexcept;
    kest_rule_pattern& operator=(kest_rule_pattern&&) noexcept;

    // Prepares the rule's pattern. Returns "" when it can be used, else what is
    // wrong ("Empty pattern.", or RE2's own error for a bad expression); a
    // pattern that failed finds nothing.
    std::string compile(const std::string& pattern, kest_rule_match match, bool case_sensitive);

    // The first match at or after byte from: true with [begin, end) set.
    // An expression that matches the empty string counts only non-empty matches.
    bool find(std::string_view line, size_t from, size_t* begin, size_t* end) const;
    bool matches(std::string_view line) const {
        size_t b = 0, e = 0;
        return find(line, 0, &b, &e);
    }

private:
    bool find_plain(std::string_view line, size_t from, size_t* begin, size_t* end) const;
    bool same_at(std::string_view line, size_t at) const;

    std::string text_;
    kest_rule_match match_ = kest_rule_match::contains;
    bool case_sensitive_ = false;
    bool usable_ = false;
    std::unique_ptr<re2::RE2> regex_;
};
