// Finding text in the scrollback: all matches of a kest_find_matcher in a
// text store's kept text, as store positions, which stay valid while the
// text is kept however the lines are wrapped or the oldest text is dropped.
//
// The search runs in slices (run() with a byte budget), newest text first,
// so a window can search 500,000 lines a slice per tick and keep typing
// responsive; text that arrives later is searched on the next run(). The
// line being filled (after the last line feed) is searched again whenever
// it grows. Matches are numbered from the newest: "1 of 12" is the newest.
//
// The current match: the newest one that begins before the position the
// player was looking at when the search started (or, when there is none, the
// oldest after it); step() moves to the next older or newer one, wrapping.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "display/find_matcher.h"
#include "display/text_store.h"

class kest_scrollback_search {
public:
    static constexpr size_t default_slice_bytes = size_t{4} << 20;

    // Forgets earlier matches and searches with matcher from now on; from is
    // the text position the player is looking at (the end of the view).
    void start(std::unique_ptr<kest_find_matcher> matcher, uint64_t from);
    // Forgets everything; run() then does nothing.
    void stop();
    bool active() const { return matcher_ != nullptr; }
    const kest_find_matcher* matcher() const { return matcher_.get(); }

    // Searches text that arrived since the last run, then about budget bytes
    // more of the older text. True when all kept text has been searched.
    bool run(const kest_text_store& text, size_t budget = default_slice_bytes);
    bool finished() const { return active() && started_ && lo_ <= text_begin_; }

    // All matches found so far, oldest first.
    const std::deque<kest_find_match>& matches() const { return matches_; }
    // Index of the current match in matches(), or -1.
    int64_t current_index() const;
    // The current match; {0, 0} when there is none.
    kest_find_match current_match() const;
    // Moves to the next older (or newer) match, wrapping; false when there are no matches.
    bool step(bool older);
    // True once after the current match was chosen by the search itself (not by step()).
    bool take_current_chosen();

    // What the find bar shows: "n of m", "No matches" once the whole text was
    // searched in vain, a bad regular expression's error, or empty.
    std::string status() const;

private:
    void search_range(const kest_text_store& text, uint64_t from, uint64_t to, std::vector<kest_find_match>& out) const;
    void drop_before(uint64_t position);
    void drop_from(uint64_t position);
    void choose_current();

    std::unique_ptr<kest_find_matcher> matcher_;
    std::deque<kest_find_match> matches_;
    uint64_t from_ = 0;           // where the player was looking when the search started
    bool started_ = false;        // lo_ and hi_ are set
    uint64_t lo_ = 0;             // text in [lo_, hi_) is searched; both are line starts
    uint64_t hi_ = 0;
    uint64_t tail_end_ = 0;       // the line being filled was searched up to here
    uint64_t text_begin_ = 0;     // the store's begin at the last run
    uint64_t text_clears_ = 0;    // the store's clear count when lo_ and hi_ were set
    bool has_current_ = false;
    uint64_t current_begin_ = 0;  // the current match's begin position
    bool current_chosen_ = false;
};

// The start of the line holding position: just after the last line feed
// before it, but not before floor.
uint64_t kest_line_start_before(const kest_text_store& text, uint64_t position, uint64_t floor);
