/*
 * Searches a growing text store in slices and keeps the matches sorted by position, with one of
 * them current. After start, run is called repeatedly: each call searches new text at the end,
 * then works back through older text until its budget is spent. The text from lo_ to tail_end_ has
 * been searched, and hi_ is the start of the last, still growing line. The binary searches
 * throughout depend on the sorted order.
 */
#include "display/scrollback_search.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// Gives the position after the last line feed in [floor, position), or floor if there is none; a
// position just after a feed is returned unchanged. The - 1 makes a position on a block boundary
// look into the block before it, and the mask needs block_size to be a power of two.
uint64_t kest_line_start_before(const kest_text_store& text, uint64_t position, uint64_t floor) {
    while (position > floor) {
        // The part of position's block (or of the one before, at a block start) below position.
        uint64_t piece_begin = std::max(floor, (position - 1) & ~(kest_text_store::block_size - 1));
        const char* data = text.piece(piece_begin);
        const void* feed = memrchr(data, '\n', static_cast<size_t>(position - piece_begin));
        if (feed) return piece_begin + static_cast<uint64_t>(static_cast<const char*>(feed) - data) + 1;
        position = piece_begin;
    }
    return floor;
}

namespace {

// The position after the first line feed in [from, to), or to.
uint64_t line_end_after(const kest_text_store& text, uint64_t from, uint64_t to) {
    while (from < to) {
        uint64_t stop = std::min(to, kest_text_store::block_end(from));
        const char* data = text.piece(from);
        const void* feed = memchr(data, '\n', static_cast<size_t>(stop - from));
        if (feed) return from + static_cast<uint64_t>(static_cast<const char*>(feed) - data) + 1;
        from = stop;
    }
    return to;
}

bool begins_before(const kest_find_match& m, uint64_t position) { return m.begin < position; }

}  // namespace

void kest_scrollback_search::start(std::unique_ptr<kest_find_matcher> matcher, uint64_t from) {
    stop();
    matcher_ = std::move(matcher);
    from_ = from;
}

void kest_scrollback_search::stop() {
    matcher_.reset();
    matches_.clear();
    started_ = false;
    has_current_ = false;
    current_chosen_ = false;
}

// Searches [from, to), where from starts a line, a store block at a time:
// whole lines inside one block are matched in place, a line across a block
// seam is copied first.
void kest_scrollback_search::search_range(const kest_text_store& text, uint64_t from, uint64_t to,
                                          std::vector<kest_find_match>& out) const {
    std::string seam;
    while (from < to) {
        uint64_t stop = std::min(to, kest_text_store::block_end(from));
        const char* data = text.piece(from);
        const void* feed = memrchr(data, '\n', static_cast<size_t>(stop - from));
        if (feed) {
            size_t length = static_cast<size_t>(static_cast<const char*>(feed) - data) + 1;
            // Everything up to the block's last feed is whole lines, so one call covers them; what
            // remains of the block has no feed and takes the seam path on the next turn.
            matcher_->find_all(std::string_view(data, length), from, out);
            from += length;
            continue;
        }
        uint64_t end = line_end_after(text, from, to);
        seam = text.copy(from, end);
        matcher_->find_all(seam, from, out);
        from = end;
    }
}

void kest_scrollback_search::drop_before(uint64_t position) {
    while (!matches_.empty() && matches_.front().begin < position) matches_.pop_front();
}

void kest_scrollback_search::drop_from(uint64_t position) {
    auto first = std::partition_point(matches_.begin(), matches_.end(),
                                      [position](const kest_find_match& m) { return begins_before(m, position); });
    matches_.erase(first, matches_.end());
}

bool kest_scrollback_search::run(const kest_text_store& text, size_t budget) {
    if (!matcher_) return true;
    if (started_ && (text.clears() != text_clears_ || text.begin() > hi_)) {
        // Cleared, or everything searched was dropped: start again from the new text.
        matches_.clear();
        has_current_ = false;
        started_ = false;
        // Every match in the new text begins before its end, so choose_current will pick the
        // newest one.
        from_ = text.end();
    }
    text_begin_ = text.begin();
    std::vector<kest_find_match> found;
    if (!started_) {
        hi_ = lo_ = kest_line_start_before(text, text.end(), text.begin());
        // Set to the line's start, not the text's end, so that a non-empty last line counts as new
        // below and is searched in this run.
        tail_end_ = hi_;
        text_clears_ = text.clears();
        started_ = true;
    }
    drop_before(text.begin());
    lo_ = std::max(lo_, text.begin());

    // Lines completed since the last run, and the line being filled.
    uint64_t new_hi = kest_line_start_before(text, text.end(), hi_);
    if (new_hi > hi_ || text.end() != tail_end_) {
        // The last line may have grown since it was searched, so its matches are dropped and found
        // again; otherwise they would appear twice. This part is not charged to the budget.
        drop_from(hi_);
        search_range(text, hi_, text.end(), found);
        matches_.insert(matches_.end(), found.begin(), found.end());
        hi_ = new_hi;
        tail_end_ = text.end();
    }

    // Older text, newest first.
    while (lo_ > text.begin() && budget > 0) {
        // The slice is widened back to a line start, so it can exceed the budget: with lo_ 5000,
        // budget 1000 and a line starting at 3970, it covers [3970, 5000), 1030 bytes. The min
        // below then keeps the unsigned budget from wrapping.
        uint64_t target = lo_ - text.begin() > budget ? lo_ - budget : text.begin();
        uint64_t start = kest_line_start_before(text, target, text.begin());
        found.clear();
        search_range(text, start, lo_, found);
        matches_.insert(matches_.begin(), found.begin(), found.end());
        budget -= std::min<uint64_t>(budget, lo_ - start);
        lo_ = start;
        choose_current();
    }
    choose_current();
    return finished();
}

// Picks the nearest match that begins before from_, or the oldest match once the search is
// finished and none does. With matches at 100 and 300, from_ 250 gives 100 at once, while from_ 50
// has to wait for the end.
void kest_scrollback_search::choose_current() {
    if (has_current_ || matches_.empty()) return;
    auto after = std::partition_point(matches_.begin(), matches_.end(),
                                      [this](const kest_find_match& m) { return begins_before(m, from_); });
    if (after != matches_.begin()) {
        current_begin_ = std::prev(after)->begin;
    } else if (finished()) {
        current_begin_ = matches_.front().begin;
    } else {
        return;  // older text may still hold one before from_
    }
    has_current_ = true;
    current_chosen_ = true;
}

// The current match is remembered by position, not index, so older matches inserted in front do
// not shift it. The result is -1 when no match begins there any more.
int64_t kest_scrollback_search::current_index() const {
    if (!has_current_) return -1;
    auto at = std::partition_point(matches_.begin(), matches_.end(),
                                   [this](const kest_find_match& m) { return begins_before(m, current_begin_); });
    if (at == matches_.end() || at->begin != current_begin_) return -1;
    return at - matches_.begin();
}

kest_find_match kest_scrollback_search::current_match() const {
    int64_t index = current_index();
    return index < 0 ? kest_find_match{} : matches_[static_cast<size_t>(index)];
}

bool kest_scrollback_search::step(bool older) {
    if (matches_.empty()) return false;
    auto count = static_cast<int64_t>(matches_.size());
    int64_t index = current_index();
    // Index 0 is the oldest match. Adding count - 1 steps back by one without going negative: of 5
    // matches, older takes 0 to 4, and newer takes 4 to 0.
    if (index < 0) index = older ? count - 1 : 0;
    else index = (index + (older ? count - 1 : 1)) % count;
    current_begin_ = matches_[static_cast<size_t>(index)].begin;
    has_current_ = true;
    current_chosen_ = false;
    return true;
}

// Reports a choice made by choose_current once; step clears the flag, so its own moves are not
// reported.
bool kest_scrollback_search::take_current_chosen() {
    bool chosen = current_chosen_;
    current_chosen_ = false;
    return chosen;
}

std::string kest_scrollback_search::status() const {
    if (!matcher_) return std::string();
    if (!matcher_->error().empty()) return matcher_->error();
    int64_t index = current_index();
    auto count = static_cast<int64_t>(matches_.size());
    // Counts from the newest match: of 5, index 4 shows "1 of 5" and index 0 "5 of 5".
    if (index >= 0) return std::to_string(count - index) + " of " + std::to_string(count);
    if (count == 0 && finished()) return "No matches";
    return std::string();
}
