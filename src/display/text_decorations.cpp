/*
 * Holds the ranges in one ordered deque: add() extends or appends at the back, drop_before() trims
 * the front, and that order lets first_ending_after() use a binary search.
 */
#include "display/text_decorations.h"

#include <algorithm>

void kest_text_decorations::add(uint64_t begin, uint64_t end, int32_t background, bool bold) {
    if (end <= begin || (background == kest_text_decoration::no_background && !bold)) return;
    if (!ranges_.empty()) {
        kest_text_decoration& last = ranges_.back();
        // A start inside the last range is moved up to its end: after 10-20, adding 15-30 keeps
        // 20-30, and adding 12-18 keeps nothing.
        if (begin < last.end) begin = last.end;
        if (end <= begin) return;
        if (last.end == begin && last.background == background && last.bold == bold) {
            last.end = end;
            return;
        }
    }
    ranges_.push_back({begin, end, background, bold});
}

void kest_text_decorations::drop_before(uint64_t first) {
    while (!ranges_.empty() && ranges_.front().end <= first) ranges_.pop_front();
    if (!ranges_.empty() && ranges_.front().begin < first) ranges_.front().begin = first;
}

kest_text_decorations::const_iterator kest_text_decorations::first_ending_after(uint64_t position) const {
    // Ends ascend with the ranges. For 0-5 and 8-12, position 5 finds the second, since end is
    // exclusive.
    return std::partition_point(ranges_.begin(), ranges_.end(),
                                [position](const kest_text_decoration& d) { return d.end <= position; });
}

size_t kest_text_decorations::memory_bytes() const {
    // A deque's 512-byte blocks and their map.
    constexpr size_t per_block = 512 / sizeof(kest_text_decoration);
    return (ranges_.size() + per_block - 1) / per_block * (512 + sizeof(void*));
}
