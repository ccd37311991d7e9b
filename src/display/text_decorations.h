// Decorated parts of the scrollback text: a background behind them and bold
// letters, as the player's highlights ask for. Sparse and kept beside the
// colour runs, so text without decoration costs nothing per line.
//
// Ranges are in text positions (kest_text_store's absolute byte positions),
// added as text arrives, so they are in order and never overlap. When the
// oldest text is dropped its ranges go with it. Not thread-safe; the owner locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

struct kest_text_decoration {
    static constexpr int32_t no_background = -1;

    uint64_t begin = 0;  // bytes [begin, end)
    uint64_t end = 0;
    int32_t background = no_background;  // 0xRRGGBB or no_background
    bool bold = false;
};

class kest_text_decorations {
public:
    using const_iterator = std::deque<kest_text_decoration>::const_iterator;

    // Decorates [begin, end), which must not start before the end of the last
    // range. A range that goes on from the last one with the same look extends it.
    // Nothing for an empty range or one without background or bold.
    void add(uint64_t begin, uint64_t end, int32_t background, bool bold);
    // Forgets the decoration of text before first (the text was dropped);
    // a range across first keeps its part from first on.
    void drop_before(uint64_t first);
    void clear() { ranges_.clear(); }

    bool empty() const { return ranges_.empty(); }
    size_t size() const { return ranges_.size(); }
    const kest_text_decoration& operator[](size_t i) const { return ranges_[i]; }
    const_iterator end() const { return ranges_.end(); }
    // The first range that ends after position: the first that can touch text from there on.
    const_iterator first_ending_after(uint64_t position) const;
    size_t memory_bytes() const;

private:
    std::deque<kest_text_decoration> ranges_;
};
