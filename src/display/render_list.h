// Every coloured run shown since start-up or the last clear, in arrival
// order: what a saved log contains.
//
// The runs' bytes live in one byte store and each run takes 8 bytes
// besides (its colour is kept as the palette, code and flags it came from),
// so the list costs little more than the text. Like the scrollback
// it keeps at most a number of text lines (see drop_lines_beyond): the
// oldest runs go first, and a run that straddles the cut loses the part
// before it, so the kept text always starts at the beginning of a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

#include "display/text_store.h"

// One run as the list hands it out; text points into the list and is valid
// until the list changes.
struct kest_render_list_entry {
    std::string_view text;  // bytes as displayed, line feeds and tabs included
    int32_t red = 0;        // colour of the run, each 0..255
    int32_t green = 0;
    int32_t blue = 0;
    uint8_t flags = 0;      // attribute flags (kest_ansi_flags)
    uint8_t code = 0;       // colour code, 0 or 49..55
};

class kest_render_list {
public:
    // Bytes one run holds at most; longer text is stored as several runs.
    static constexpr int32_t max_run_bytes = 8191;

    // The run's colour is that of code and flags in the palette (kest_ansi_palette_id).
    void append(const char* text, int32_t length, int32_t palette_id, int32_t flags, int32_t code);
    void clear();
    // Drops the oldest text until at most max_lines line feeds are kept;
    // returns how many runs went entirely (a run cut at its front stays).
    size_t drop_lines_beyond(int64_t max_lines);

    size_t size() const { return runs_.size(); }
    bool empty() const { return runs_.empty(); }
    kest_render_list_entry operator[](size_t index) const;
    // Line feeds in the kept text.
    int64_t line_feeds() const { return line_feeds_; }
    // Bytes of memory the text and the runs take.
    size_t memory_bytes() const;

    class iterator {
    public:
        iterator(const kest_render_list* list, size_t index) : list_(list), index_(index) {}
        kest_render_list_entry operator*() const { return (*list_)[index_]; }
        iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator!=(const iterator& other) const { return index_ != other.index_; }

    private:
        const kest_render_list* list_;
        size_t index_;
    };
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, runs_.size()}; }

private:
    struct run {
        uint64_t begin : 38;   // position in store_
        uint64_t length : 13;
        uint64_t flags : 5;    // one of 0, 2, 4, 8, 16
        uint64_t code : 6;     // 0 or 49..55
        uint64_t palette : 2;  // kest_ansi_palette_id
    };
    static_assert(sizeof(run) == 8);

    kest_text_store store_;
    std::deque<run> runs_;
    int64_t line_feeds_ = 0;
};
