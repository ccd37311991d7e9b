/*
 * Turns a pattern once into either a folded needle with a shift table or a compiled RE2
 * expression, then reports matches as byte offsets. The constructor decides which of the two it is
 * and sets usable_ last. find_all() then scans the text in one go for a needle, or cuts it at line
 * feeds and runs the expression line by line. Searching changes nothing in the matcher, and base
 * moves the offsets, so a caller can search a long text in pieces.
 */
#include "display/find_matcher.h"

#include <cstring>

#include <re2/re2.h>

namespace {

// Lower case of a Latin-1 byte: A-Z and the accented capitals (not the multiplication sign).
uint8_t lower_latin1(uint8_t c) {
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c + 32);
    if (c >= 0xc0 && c <= 0xde && c != 0xd7) return static_cast<uint8_t>(c + 32);
    return c;
}

}  // namespace

kest_find_matcher::kest_find_matcher(const std::string& pattern, kest_find_options options) {
    for (int c = 0; c < 256; c++)
        fold_[c] = options.match_case ? static_cast<uint8_t>(c) : lower_latin1(static_cast<uint8_t>(c));
    if (pattern.empty()) return;

    if (options.regex) {
        RE2::Options re_options;
        // With Latin-1 a character is one byte, so the expression's dot takes one byte and bytes
        // above 0x7f need not form UTF-8.
        re_options.set_encoding(RE2::Options::EncodingLatin1);
        re_options.set_case_sensitive(options.match_case);
        re_options.set_log_errors(false);
        regex_ = std::make_unique<RE2>(pattern, re_options);
        if (!regex_->ok()) {
            error_ = regex_->error();
            regex_.reset();
            return;
        }
        usable_ = true;
        return;
    }

    // A plain pattern never spans lines; one holding a line feed matches nothing.
    if (pattern.find('\n') != std::string::npos) return;
    needle_.resize(pattern.size());
    for (size_t i = 0; i < pattern.size(); i++) needle_[i] = static_cast<char>(fold_[static_cast<uint8_t>(pattern[i])]);
    size_t n = needle_.size();
    for (size_t& s : skip_) s = n;
    // Every byte that folds to a needle byte shifts by that byte's distance from the end.
    for (int c = 0; c < 256; c++) {
        // The needle's last byte is left out, or its shift would be 0 and the scan would stand
        // still. A repeated byte keeps its later, smaller shift. For "abca" a shifts 3, b 2, c 1
        // and other bytes 4.
        for (size_t i = 0; i + 1 < n; i++)
            if (fold_[c] == static_cast<uint8_t>(needle_[i])) skip_[c] = n - 1 - i;
    }
    usable_ = true;
}

kest_find_matcher::~kest_find_matcher() = default;

void kest_find_matcher::find_all(std::string_view text, uint64_t base, std::vector<kest_find_match>& found) const {
    if (!usable_) return;
    if (!regex_) {
        find_plain(text, base, found);
        return;
    }
    size_t at = 0;
    while (at < text.size()) {
        const void* feed = memchr(text.data() + at, '\n', text.size() - at);
        size_t end = feed ? static_cast<size_t>(static_cast<const char*>(feed) - text.data()) : text.size();
        find_in_line(text.substr(at, end - at), base + at, found);
        // Steps over the line feed; after a last line without one, this passes the text's end and
        // stops the loop.
        at = end + 1;
    }
}

void kest_find_matcher::find_plain(std::string_view text, uint64_t base, std::vector<kest_find_match>& found) const {
    const size_t n = needle_.size();
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    const auto* needle = reinterpret_cast<const uint8_t*>(needle_.data());
    // Needs a needle of at least one byte, which usable_ vouches for.
    const uint8_t last = needle[n - 1];
    size_t at = 0;
    while (at + n <= text.size()) {
        uint8_t c = fold_[data[at + n - 1]];
        if (c == last) {
            size_t i = 0;
            while (i + 1 < n && fold_[data[at + i]] == needle[i]) i++;
            if (i + 1 >= n) {
                found.push_back({base + at, base + at + n});
                // Going on after the whole needle keeps matches apart: "aa" in "aaaa" is found at
                // 0 and 2, not at 1.
                at += n;
                continue;
            }
        }
        // Indexed by the raw byte, as the table was filled for unfolded bytes.
        at += skip_[data[at + n - 1]];
    }
}

void kest_find_matcher::find_in_line(std::string_view line, uint64_t base, std::vector<kest_find_match>& found) const {
    re2::StringPiece text(line.data(), line.size());
    size_t at = 0;
    re2::StringPiece match;
    // The whole line is passed with a start position, not a shortened line, so ^ and \b still see
    // what comes before it.
    while (at <= line.size() && regex_->Match(text, at, line.size(), RE2::UNANCHORED, &match, 1)) {
        size_t begin = static_cast<size_t>(match.data() - line.data());
        size_t end = begin + match.size();
        if (end > begin) {
            found.push_back({base + begin, base + end});
            at = end;
        } else {
            // An empty match moves on by one byte, or the same spot would match for ever.
            at = begin + 1;
        }
    }
}
