// Timed background colour flashes of a text control.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "draw/rgb.h"

// Reads the first six characters of text as a hexadecimal colour RRGGBB
// (anything after them is ignored). Short or non-hex text logs a warning at
// debug level 2 and gives black.
kest_rgb kest_color_from_hex_string(const char* text);

struct kest_textctrl_colorflash_segment {
    kest_rgb target;
    int32_t duration = 0;  // ticks; never negative
    int32_t step = 0;
};

// One flash: a start colour fading through its segments in turn.
struct kest_textctrl_colorflash {
    kest_rgb start;
    std::vector<kest_textctrl_colorflash_segment> segments;
    size_t current = 0;  // index of the segment now running
};

// The flashes running on one control. Each tick (60 ms) asks for the colour
// once; every running flash advances one step. Flashes run side by side, each
// to its own end, and the brightest channel of all of them wins.
class kest_textctrl_colorflash_list {
public:
    // "start end duration [colour duration]..." with colours as RRGGBB and
    // durations in ticks (negative counts as 0). A first duration that is not
    // a number logs a warning and starts nothing (false); a later bad one ends
    // the list there.
    bool parse(const char* args);
    bool empty() const { return flashes_.empty(); }
    void clear() { flashes_.clear(); }

    // The colour for this tick, advancing every flash; a flash whose segments
    // are all done is removed. With no flash left it is the base colour.
    //
    // A segment of duration d at step s shows (target * s + start * (d - s)) / d
    // and reaches its target on step d, which it holds for that one tick; a
    // segment of duration 0 shows its target at once.
    kest_rgb next_color(const kest_rgb& base);

private:
    std::vector<kest_textctrl_colorflash> flashes_;  // newest first
};
