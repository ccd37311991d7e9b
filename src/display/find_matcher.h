// What the player looks for in the scrollback: plain text or a regular
// expression, with or without regard to case, matched within one line of
// text at a time. Text is bytes (Latin-1, as the scrollback stores it), and
// so is the pattern.
//
// Plain text is found with a Boyer-Moore-Horspool scan over whole runs of
// lines at once (no per-line cost); case folding covers ASCII and the
// Latin-1 letters. Regular expressions go through RE2, whose time is linear
// in the text whatever the pattern, one line at a time so that no match
// spans a line feed. Empty matches (a regular expression such as "x*") are
// skipped: there is nothing to show.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

struct kest_find_options {
    bool match_case = false;
    bool regex = false;
};

// A match as byte offsets [begin, end) into the text that was searched, plus a base.
struct kest_find_match {
    uint64_t begin = 0;
    uint64_t end = 0;
    bool operator==(const kest_find_match&) const = default;
};

class kest_find_matcher {
public:
    kest_find_matcher(const std::string& pattern, kest_find_options options);
    ~kest_find_matcher();

    // False for an empty pattern or a regular expression that does not compile.
    bool usable() const { return usable_; }
    // RE2's text for a regular expression that does not compile; else empty.
    const std::string& error() const { return error_; }

    // Appends to found every match in text, which holds whole lines each ended
    // by a line feed (the last may lack it), as offsets plus base, in order,
    // matches not overlapping.
    void find_all(std::string_view text, uint64_t base, std::vector<kest_find_match>& found) const;

private:
    void find_plain(std::string_view text, uint64_t base, std::vector<kest_find_match>& found) const;
    void find_in_line(std::string_view line, uint64_t base, std::vector<kest_find_match>& found) const;

    std::string needle_;         // folded when case does not matter
    uint8_t fold_[256] = {};     // identity, or each byte's lower case
    size_t skip_[256] = {};      // Horspool shift for the byte under the needle's last position
    std::unique_ptr<re2::RE2> regex_;
    std::string error_;
    bool usable_ = false;
};
