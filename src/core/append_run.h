// Copying a run of plain text bytes into a parser's fixed collection buffer at
// once, handing the buffer on each time it fills: the fast path of the text
// parsers, which see long runs of bytes that need no look each.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

// Appends `length` bytes to `buffer`, which holds `used` of its `capacity`
// bytes, and calls hand_over() whenever it is full; hand_over() must empty it
// (set `used` back to 0). The buffer may be left partly filled.
template <typename hand_over_fn>
void kest_append_run(char* buffer, int32_t& used, int32_t capacity, const char* text, int32_t length,
                     hand_over_fn hand_over) {
    while (length > 0) {
        int32_t n = std::min(length, capacity - used);
        memcpy(buffer + used, text, static_cast<size_t>(n));
        used += n;
        text += n;
        length -= n;
        if (used >= capacity) hand_over();
    }
}
