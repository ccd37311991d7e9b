/*
 * Turns flash descriptions into chains of fading segments and blends the running ones into a
 * single colour per call. parse() builds a flash completely before adding it to flashes_, so a
 * rejected one leaves the running flashes alone. next_color() both reads and advances the position
 * kept in each flash, so an extra call within a tick speeds the fades up.
 */
#include "display/colorflash.h"

#include <algorithm>
#include <cstring>

#include "core/debug_log.h"
#include "core/words.h"

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The next word, or null at the end (also after a missing word).
const char* next_word(const char* text) { return text ? next_arg(text) : nullptr; }

bool read_duration(const char* word, int32_t* duration) {
    if (!parse_int_arg(word, duration)) return false;
    *duration = std::max(*duration, 0);
    return true;
}

}  // namespace

kest_rgb kest_color_from_hex_string(const char* text) {
    // strnlen looks at six bytes at most and so never runs past a short string. A short word with
    // more text behind it, as in "FFF 00FF00", passes here but stops at the space below and gives
    // black as well.
    if (!text || strnlen(text, 6) < 6) {
        if (debug_level >= 2) debug_printf("Warning in kest_textctrl::GetColorFromHexString() - string too short.\n");
        return {};
    }
    int32_t value = 0;
    for (int i = 0; i < 6; i++) {
        int digit = hex_value(text[i]);
        if (digit < 0) {
            if (debug_level >= 2)
                debug_printf("Warning in kest_textctrl::GetColorFromHexString() - string doesn't appear to be hex.\n");
            return {};
        }
        value = value * 16 + digit;
    }
    return {(value >> 16) & 255, (value >> 8) & 255, value & 255};
}

bool kest_textctrl_colorflash_list::parse(const char* args) {
    const char* end_word = next_word(args);
    const char* duration_word = next_word(end_word);
    int32_t duration = 0;
    if (!read_duration(duration_word, &duration)) {
        if (debug_level >= 2) debug_printf("Warning in kest_textctrl::parse_colorflash() - bad duration.\n");
        return false;
    }
    kest_textctrl_colorflash flash;
    flash.start = kest_color_from_hex_string(args);
    flash.segments.push_back({kest_color_from_hex_string(end_word), duration, 0});

    // The body moves duration_word on, so the loop reads pairs. In "000000 FF0000 10 00FF00 x" the
    // bad x drops the green segment, while the fade to red is kept.
    for (const char* color_word = next_word(duration_word); color_word; color_word = next_word(duration_word)) {
        duration_word = next_word(color_word);
        if (!read_duration(duration_word, &duration)) {
            if (debug_level >= 2)
                debug_printf("Warning in kest_textctrl::parse_colorflash() - bad subsequent duration.\n");
            break;
        }
        flash.segments.push_back({kest_color_from_hex_string(color_word), duration, 0});
    }
    flashes_.insert(flashes_.begin(), std::move(flash));
    return true;
}

// A segment of duration 4 from 0 to 100 yields 0, 25, 50, 75 and 100 over five calls. A finished
// flash is erased only by the following call, so empty() turns true one call after its last
// colour.
kest_rgb kest_textctrl_colorflash_list::next_color(const kest_rgb& base) {
    bool any = false;
    kest_rgb result;
    for (auto it = flashes_.begin(); it != flashes_.end();) {
        if (it->current >= it->segments.size()) {
            it = flashes_.erase(it);
            continue;
        }
        kest_textctrl_colorflash_segment& seg = it->segments[it->current];
        int64_t d = seg.duration, s = seg.step, r = d - s;
        auto mix = [&](int32_t target, int32_t start) {
            if (d == 0) return target;
            // 64 bits are needed because a channel of 255 times a long duration overflows 32.
            return static_cast<int32_t>((static_cast<int64_t>(target) * s + static_cast<int64_t>(start) * r) / d);
        };
        kest_rgb color(mix(seg.target.red, it->start.red), mix(seg.target.green, it->start.green),
                       mix(seg.target.blue, it->start.blue));
        if (r > 0) {
            seg.step++;
        } else {
            it->start = seg.target;
            it->current++;
        }
        // Channels are compared separately: (200, 0, 0) and (0, 0, 150) give (200, 0, 150). The
        // base takes no part, so a flash darker than it still shows.
        result = any ? kest_rgb(std::max(result.red, color.red), std::max(result.green, color.green),
                                std::max(result.blue, color.blue))
                     : color;
        any = true;
        ++it;
    }
    return any ? result : base;
}
