#include "display/rule_prefilter.h"

#include <algorithm>
#include <cstring>

namespace {

struct fold_table {
    unsigned char lower[256];
    fold_table() {
        for (int c = 0; c < 256; ++c) lower[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
};
const fold_table folding;

unsigned char fold(unsigned char c) { return folding.lower[c]; }

// Higher for bytes that are rarer in game text: letters by their English
// frequency, blanks lowest, digits and punctuation in between.
int rarity(unsigned char c) {
    static const char by_frequency[] = "etaoinshrdlcumwfgypbvkjxqz";
    if (c == ' ') return 0;
    if (const char* at = c ? strchr(by_frequency, c) : nullptr) return static_cast<int>(at - by_frequency) + 4;
    if (c >= '0' && c <= '9') return 12;
    return 18;
}

// Windows so common in game text that they would let most lines through.
bool common_window(const unsigned char* w) {
    static const char* const common[] = {"you", "the", "and", "ing", "ion", "ent", "her", "tha", "hat", "his",
                                         "for", "ere", "ter", "was", "our", "are", "ou ", "he ", "rat"};
    for (const char* c : common)
        if (w[0] == c[0] && w[1] == c[1] && w[2] == c[2]) return true;
    return false;
}

}  // namespace

void kest_rule_prefilter::build(const std::vector<std::vector<std::string>>& required) {
    always_ = 0;
    std::fill(std::begin(windows_), std::end(windows_), uint64_t{0});
    rules_of_window_.clear();
    for (size_t rule = 0; rule < required.size() && rule < max_rules; ++rule) {
        uint64_t bit = uint64_t{1} << rule;
        bool usable = !required[rule].empty();
        for (const std::string& text : required[rule]) usable = usable && text.size() >= 3;
        if (!usable) {
            always_ |= bit;
            continue;
        }
        for (const std::string& text : required[rule]) {
            size_t best = 0;
            int best_score = -1000;
            for (size_t i = 0; i + 3 <= text.size(); ++i) {
                unsigned char w[3];
                int score = 0;
                for (size_t k = 0; k < 3; ++k) {
                    w[k] = fold(static_cast<unsigned char>(text[i + k]));
                    score += rarity(w[k]);
                }
                if (common_window(w)) score -= 100;
                if (score > best_score) {
                    best_score = score;
                    best = i;
                }
            }
            uint32_t key = window_key(fold(static_cast<unsigned char>(text[best])),
                                      fold(static_cast<unsigned char>(text[best + 1])),
                                      fold(static_cast<unsigned char>(text[best + 2])));
            uint32_t hash = window_hash(key);
            windows_[hash >> 6] |= uint64_t{1} << (hash & 63);
            rules_of_window_.emplace_back(key, bit);
        }
    }
    std::sort(rules_of_window_.begin(), rules_of_window_.end());
    // One entry per window, its rules together.
    size_t kept = 0;
    for (size_t i = 0; i < rules_of_window_.size(); ++i) {
        if (kept > 0 && rules_of_window_[kept - 1].first == rules_of_window_[i].first) {
            rules_of_window_[kept - 1].second |= rules_of_window_[i].second;
        } else {
            rules_of_window_[kept++] = rules_of_window_[i];
        }
    }
    rules_of_window_.resize(kept);
}

uint64_t kest_rule_prefilter::rules_of(uint32_t key) const {
    // The table is hashed; the list holds the windows themselves, so a collision names no rule.
    auto at = std::lower_bound(rules_of_window_.begin(), rules_of_window_.end(), std::make_pair(key, uint64_t{0}));
    return at != rules_of_window_.end() && at->first == key ? at->second : 0;
}

uint64_t kest_rule_prefilter::candidates(std::string_view line) const {
    uint64_t found = always_;
    if (line.size() < 3 || rules_of_window_.empty()) return found;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(line.data());
    // Every window of the line is looked up in the hashed table: few are in it, so the branch is
    // nearly always the same way, which costs less than testing fewer places on a branch that is not.
    const unsigned char* lower = folding.lower;
    const uint64_t* windows = windows_;
    uint32_t key = (static_cast<uint32_t>(lower[bytes[0]]) << 8) | lower[bytes[1]];
    for (size_t i = 2, n = line.size(); i < n; ++i) {
        key = ((key << 8) | lower[bytes[i]]) & 0xffffff;
        uint32_t hash = window_hash(key);
        if (windows[hash >> 6] >> (hash & 63) & 1) [[unlikely]]
            found |= rules_of(key);
    }
    return found;
}
