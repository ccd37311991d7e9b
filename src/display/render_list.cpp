/*
 * Keeps runs as positions in a byte store with packed colour fields, next to a running count of
 * line feeds. append() adds at the back; drop_lines_beyond() trims at the front and then lets the
 * store release the bytes before the first kept run. Reading a run looks its colour up in the
 * palette at that moment.
 */
#include "display/render_list.h"

#include <algorithm>
#include <cstring>

#include "display/ansi_palette.h"

void kest_render_list::append(const char* text, int32_t length, int32_t palette_id, int32_t flags, int32_t code) {
    while (length > 0) {
        // 20000 bytes become runs of 8191, 8191 and 3618; 8191 is the most the 13-bit length can
        // hold.
        int32_t n = std::min(length, max_run_bytes);
        run r{};
        // operator[] reads the run as one view from piece(), so its bytes must lie side by side in
        // the store.
        r.begin = store_.append_in_one_piece(text, static_cast<size_t>(n));
        r.length = static_cast<uint64_t>(n);
        // The masks match the widths of the bit fields; higher bits are dropped.
        r.flags = static_cast<uint64_t>(flags) & 0x1f;
        r.code = static_cast<uint64_t>(code) & 0x3f;
        r.palette = static_cast<uint64_t>(palette_id) & 0x3;
        runs_.push_back(r);
        line_feeds_ += std::count(text, text + n, '\n');
        text += n;
        length -= n;
    }
}

void kest_render_list::clear() {
    runs_.clear();
    store_.clear();
    line_feeds_ = 0;
}

kest_render_list_entry kest_render_list::operator[](size_t index) const {
    const run& r = runs_[index];
    kest_render_list_entry entry;
    entry.text = std::string_view(store_.piece(r.begin), r.length);
    uint32_t color = 0;
    kest_ansi_palette::get(static_cast<int32_t>(r.palette)).color_for(static_cast<int32_t>(r.code),
                                                                      static_cast<int32_t>(r.flags), &color);
    // 0xff8000 splits into 255, 128 and 0. Red is not masked, so it relies on the top byte being
    // clear.
    entry.red = static_cast<int32_t>(color >> 16);
    entry.green = static_cast<int32_t>(color >> 8 & 0xff);
    entry.blue = static_cast<int32_t>(color & 0xff);
    entry.flags = static_cast<uint8_t>(r.flags);
    entry.code = static_cast<uint8_t>(r.code);
    return entry;
}

size_t kest_render_list::drop_lines_beyond(int64_t max_lines) {
    size_t dropped_runs = 0;
    while (line_feeds_ > max_lines && !runs_.empty()) {
        run& first = runs_.front();
        const char* text = store_.piece(first.begin);
        int64_t in_run = std::count(text, text + first.length, '\n');
        if (line_feeds_ - in_run > max_lines) {
            // The whole run goes. (When dropping its line feeds would just
            // reach the limit, text after its last line feed begins a kept
            // line: the cut below keeps it.)
            line_feeds_ -= in_run;
            runs_.pop_front();
            dropped_runs++;
            continue;
        }
        // Cut the run just after its (line_feeds_ - max_lines)-th line feed.
        int64_t cut_after = line_feeds_ - max_lines;
        // With a limit of 2 and the runs "a\nb\n" and "c\nd", one of three line feeds must go: the
        // cut lands at 2 and the first run keeps "b\n".
        uint32_t cut = 0;
        for (; cut < first.length && cut_after > 0; cut++)
            if (text[cut] == '\n') cut_after--;
        first.begin += cut;
        first.length -= cut;
        line_feeds_ = max_lines;
        if (first.length == 0) {
            runs_.pop_front();
            dropped_runs++;
        }
    }
    // Done once after the loop, as the loop still reads the runs' bytes from the store.
    store_.drop_before(runs_.empty() ? store_.end() : runs_.front().begin);
    return dropped_runs;
}

size_t kest_render_list::memory_bytes() const {
    // Counts the deque in blocks of 512 bytes with a pointer for each. At 8 bytes a run, 64 fit,
    // so 65 runs count as two blocks.
    constexpr size_t per_block = 512 / sizeof(run);
    return store_.memory_bytes() + (runs_.size() + per_block - 1) / per_block * (512 + sizeof(void*));
}
