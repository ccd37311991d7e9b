// Every coloured run shown since start-up or the last clear, in arrival
// order: what a saved log contains.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

struct kest_render_list_entry {
    std::string text;     // bytes as displayed, line feeds and tabs included
    int32_t red = 0;      // colour of the run, each 0..255
    int32_t green = 0;
    int32_t blue = 0;
    uint8_t flags = 0;    // attribute flags (kest_ansi_flags)
    uint8_t code = 0;     // colour code, 0 or 49..55
};

class kest_render_list {
public:
    // color is 0xRRGGBB.
    void append(const char* text, int32_t length, uint32_t color, int32_t flags, int32_t code);
    void clear() { entries_.clear(); }

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const kest_render_list_entry& operator[](size_t index) const { return entries_[index]; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    // A deque never moves its entries, so a long session's list grows without copying.
    std::deque<kest_render_list_entry> entries_;
};
