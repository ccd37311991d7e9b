// The picture of the status bar: five status icons at the left, room for the
// sky bar, the in-game time, the round-trip ping and, while the main display's
// scrolling is locked, a padlock at the right edge. A plain model: the window
// (kest_status_bar) keeps one, lays it out for its size and has it paint.
#pragma once

#include <cstdint>
#include <string>

#include "draw/bitmap.h"
#include "draw/glyph_table.h"

struct kest_status_bar_layout {
    int32_t text_y = 0;
    int32_t ping_x = 0, ping_right = 0;
    int32_t time_x = 0, time_right = 0;
    int32_t lock_x = 0;
    int32_t right = 0;
    // Where the sky bar goes (pixels, inside the status bar).
    int32_t sky_x = 100, sky_y = 1, sky_width = 1, sky_height = 1;
};

// The images the bar draws; any may be null (then it is not drawn).
struct kest_status_bar_images {
    const kest_bitmap* lock = nullptr;      // 21 x 21
    const kest_bitmap* icons[5] = {};       // 17 x 17 each
};

class kest_status_bar_model {
public:
    static constexpr int32_t icon_count = 5;
    static constexpr size_t max_time_text = 5999;  // bytes
    static constexpr int32_t lock_size = 21;

    // Milliseconds; 0 shows no ping.
    void set_ping(int32_t milliseconds) { ping_ms_ = milliseconds; }
    int32_t ping() const { return ping_ms_; }
    // Cut at 5999 bytes.
    void set_time_text(const std::string& text);
    const std::string& time_text() const { return time_text_; }
    void set_icons(const int32_t flags[icon_count]);
    bool icon(int32_t i) const { return icons_[i]; }
    // Ping 0, no time text, no icons.
    void reset();

    void layout(int32_t width, int32_t height, const kest_glyph_table& font);
    const kest_status_bar_layout& geometry() const { return layout_; }
    // Clears to black and draws ping, time, lock (when scroll_locked) and icons; the bevel is the window's.
    void render(kest_bitmap& bitmap, const kest_glyph_table& font, const kest_status_bar_images& images,
                bool scroll_locked) const;
    // The tooltip over a point, or null.
    const char* tooltip_at(int32_t x, int32_t y, bool scroll_locked) const;
    // Whether a left click there unlocks the main display's scrolling.
    bool click_unlocks(int32_t x, int32_t y, bool scroll_locked) const;

private:
    int32_t ping_ms_ = 0;
    std::string time_text_;
    bool icons_[icon_count] = {};
    kest_status_bar_layout layout_;
};

constexpr kest_rgb kest_status_time_colour(192, 192, 192);
