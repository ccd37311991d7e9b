// A byte store that grows at the end and gives back its oldest bytes: the
// scrollback's text and the saved log's runs live in one each.
//
// Bytes are kept in blocks of 64 KiB, so a long text costs its bytes and
// nothing more (no doubling growth, no copying as it grows), and dropping
// the oldest text frees whole blocks. Positions are absolute: a byte keeps
// its position for as long as it is kept, however much is dropped before it.
// Not thread-safe; the owner locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class kest_text_store {
public:
    static constexpr uint64_t block_bits = 16;
    static constexpr uint64_t block_size = uint64_t{1} << block_bits;

    // Position where the block holding position ends.
    static uint64_t block_end(uint64_t position) { return (position | (block_size - 1)) + 1; }

    // Position after the last byte; the next byte appended goes there.
    uint64_t end() const { return end_; }
    // Position of the oldest byte still kept.
    uint64_t begin() const { return begin_; }

    void append(const char* data, size_t length);
    void push_back(char c) { append(&c, 1); }
    // Appends data so that it lies in one block (the rest of the current block
    // is skipped when it does not fit), readable through piece(); returns its
    // position. length must be at most block_size.
    uint64_t append_in_one_piece(const char* data, size_t length);

    // The byte at a kept position.
    char at(uint64_t position) const {
        uint64_t offset = position - (first_block_ << block_bits);
        return blocks_[offset >> block_bits][offset & (block_size - 1)];
    }
    // Pointer to a kept position; valid up to the end of its block.
    const char* piece(uint64_t position) const {
        uint64_t offset = position - (first_block_ << block_bits);
        return blocks_[offset >> block_bits].get() + (offset & (block_size - 1));
    }
    // Calls piece_fn(const char* data, size_t length) for each contiguous part of [from, to), in order.
    template <class F>
    void for_each_piece(uint64_t from, uint64_t to, F&& piece_fn) const {
        while (from < to) {
            uint64_t stop = to < block_end(from) ? to : block_end(from);
            piece_fn(piece(from), static_cast<size_t>(stop - from));
            from = stop;
        }
    }
    std::string copy(uint64_t from, uint64_t to) const;

    // Forgets the bytes before position; the blocks wholly before it are freed.
    void drop_before(uint64_t position);
    // Forgets everything; positions start again at 0.
    void clear();
    // How many times clear() ran: positions from before a clear name other text.
    uint64_t clears() const { return clears_; }
    // Bytes of memory the blocks take.
    size_t memory_bytes() const { return blocks_.size() * block_size; }

private:
    void add_block();

    std::deque<std::unique_ptr<char[]>> blocks_;
    uint64_t first_block_ = 0;  // block number (position >> block_bits) of blocks_.front()
    uint64_t begin_ = 0;
    uint64_t end_ = 0;
    uint64_t clears_ = 0;
};
