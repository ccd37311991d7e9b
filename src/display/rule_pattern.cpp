/*
 * Prepares one rule's pattern and finds where it matches in a line, as a byte range. compile
 * decides the route: regex_ is set only for a good expression, and find hands the line to RE2 when
 * it is set and to the plain scan otherwise. Until compile has succeeded, find reports no match.
 */
#include "display/rule_pattern.h"

#include <re2/re2.h>

#include "core/words.h"

namespace {

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool word_byte(std::string_view line, size_t at) {
    return is_word_character(static_cast<unsigned char>(line[at]));
}

}  // namespace

// These are defined here because destroying regex_ needs the complete RE2 type, which the header
// only forward-declares.
kest_rule_pattern::kest_rule_pattern() = default;
kest_rule_pattern::~kest_rule_pattern() = default;
kest_rule_pattern::kest_rule_pattern(kest_rule_pattern&&) noexcept = default;
kest_rule_pattern& kest_rule_pattern::operator=(kest_rule_pattern&&) noexcept = default;

std::string kest_rule_pattern::compile(const std::string& pattern, kest_rule_match match, bool case_sensitive) {
    // Both are cleared first: an early return then leaves a pattern that finds nothing, and an old
    // expression cannot take over a new plain pattern in find.
    usable_ = false;
    regex_.reset();
    match_ = match;
    case_sensitive_ = case_sensitive;
    text_ = pattern;
    if (pattern.empty()) return "Empty pattern.";
    if (match == kest_rule_match::regex) {
        RE2::Options options;
        options.set_case_sensitive(case_sensitive);
        options.set_log_errors(false);
        regex_ = std::make_unique<RE2>(pattern, options);
        if (!regex_->ok()) {
            std::string error = regex_->error();
            regex_.reset();
            return error;
        }
    } else if (!case_sensitive) {
        for (char& c : text_) c = fold(c);
    }
    usable_ = true;
    return "";
}

bool kest_rule_pattern::same_at(std::string_view line, size_t at) const {
    if (case_sensitive_) return line.compare(at, text_.size(), text_) == 0;
    // compile has already folded text_, so only the line's byte is folded; find_plain keeps at +
    // text_.size() within the line.
    for (size_t i = 0; i < text_.size(); ++i)
        if (fold(line[at + i]) != text_[i]) return false;
    return true;
}

bool kest_rule_pattern::find_plain(std::string_view line, size_t from, size_t* begin, size_t* end) const {
    if (line.size() < text_.size()) return false;
    size_t last = line.size() - text_.size();
    // Only byte 0 may begin a match, so a search from a later byte finds nothing.
    if (match_ == kest_rule_match::starts_with) last = 0;
    // The first byte in both cases, compared inline: most places of a line fail there.
    const char first = text_[0];
    const char other = case_sensitive_ || first < 'a' || first > 'z' ? first : static_cast<char>(first - 'a' + 'A');
    for (size_t at = from; at <= last; ++at) {
        if (line[at] != first && line[at] != other) continue;
        if (!same_at(line, at)) continue;
        if (match_ == kest_rule_match::whole_word) {
            size_t after = at + text_.size();
            // An edge is refused only when the bytes on both sides of it are word bytes: "cat" is
            // not found in "cats", while a pattern ending in a space may be followed by a letter.
            if (at > 0 && word_byte(line, at - 1) && word_byte(line, at)) continue;
            if (after < line.size() && word_byte(line, after) && word_byte(line, after - 1)) continue;
        }
        *begin = at;
        *end = at + text_.size();
        return true;
    }
    return false;
}

bool kest_rule_pattern::find(std::string_view line, size_t from, size_t* begin, size_t* end) const {
    if (!usable_ || from > line.size()) return false;
    if (!regex_) return find_plain(line, from, begin, end);
    re2::StringPiece text(line.data(), line.size());
    // Whether there is a match at all needs only RE2's fast automaton; where it is needs the slower engines.
    if (!regex_->Match(text, from, line.size(), RE2::UNANCHORED, nullptr, 0)) return false;
    re2::StringPiece found;
    while (from < line.size() && regex_->Match(text, from, line.size(), RE2::UNANCHORED, &found, 1)) {
        size_t at = static_cast<size_t>(found.data() - line.data());
        if (!found.empty()) {
            *begin = at;
            *end = at + found.size();
            return true;
        }
        // Steps past an empty match: a* on "bab" is empty at 0, then the search from 1 yields [1,
        // 2).
        from = at + 1;
    }
    return false;
}
