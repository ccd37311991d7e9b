/*
 * Splits each absolute position into a block number (high bits) and an offset (low 16 bits);
 * append() fills the last block and drop_before() frees from the front.
 */
#include "display/text_store.h"

#include <algorithm>
#include <cstring>

void kest_text_store::add_block() {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(block_size));
}

void kest_text_store::append(const char* data, size_t length) {
    while (length > 0) {
        uint64_t used = end_ & (block_size - 1);
        // With first_block_ 0 and one block held, end_ 65536 gives 1 >= 1, so a full block gets
        // its successor only when more bytes come.
        if (end_ >> block_bits >= first_block_ + blocks_.size()) add_block();
        size_t n = std::min<size_t>(length, block_size - used);
        memcpy(blocks_.back().get() + used, data, n);
        end_ += n;
        data += n;
        length -= n;
    }
}

uint64_t kest_text_store::append_in_one_piece(const char* data, size_t length) {
    uint64_t used = end_ & (block_size - 1);
    // With used 65530 and length 10, end_ moves on by 6 to the next block; the skipped bytes hold
    // no text but still count as positions.
    if (used != 0 && used + length > block_size) end_ += block_size - used;
    uint64_t position = end_;
    append(data, length);
    return position;
}

std::string kest_text_store::copy(uint64_t from, uint64_t to) const {
    std::string out;
    out.reserve(to > from ? to - from : 0);
    for_each_piece(from, to, [&](const char* data, size_t length) { out.append(data, length); });
    return out;
}

void kest_text_store::drop_before(uint64_t position) {
    position = std::clamp(position, begin_, end_);
    begin_ = position;
    while (!blocks_.empty() && (first_block_ + 1) << block_bits <= position) {
        blocks_.pop_front();
        first_block_++;
    }
    // A store emptied to a block boundary starts its next block there.
    if (blocks_.empty()) first_block_ = position >> block_bits;
}

void kest_text_store::clear() {
    blocks_.clear();
    first_block_ = 0;
    begin_ = end_ = 0;
    clears_++;
}
