/*
 * Works out where the ping, time, padlock and sky bar go, counting from the right edge, then
 * paints and hit-tests from that one geometry. layout() has to run first, and again when the size
 * or font changes, since render() and the pointer tests read the stored positions. The status
 * icons have fixed places at the left and take no part in the layout.
 */
#include "panels/status_bar_model.h"

#include <cstdio>

namespace {

constexpr int32_t min_space_left_of_time = 121;  // room for the icons and a little sky
constexpr int32_t icon_pitch = 18;
constexpr int32_t icon_left = 2;
constexpr int32_t icon_width = 17;

constexpr const char* icon_tooltips[kest_status_bar_model::icon_count] = {
    "You are not wielding anything.", "You are asleep.", "Spell 'burning hands'", "Spell 'shocking grasp'",
    "Spell 'sickening touch'",
};

// Measuring is a bitmap method, so a 1 x 1 scratch bitmap serves; height may be null.
int32_t text_extent(const kest_glyph_table& font, const char* text, int32_t* height) {
    kest_bitmap measure(1, 1);
    int32_t w = 0, h = 0;
    measure.GetTextExtent(font, text, &w, &h);
    if (height) *height = h;
    return w;
}

}  // namespace

void kest_status_bar_model::set_time_text(const std::string& text) {
    time_text_ = text.size() > max_time_text ? text.substr(0, max_time_text) : text;
}

void kest_status_bar_model::set_icons(const int32_t flags[icon_count]) {
    for (int32_t i = 0; i < icon_count; ++i) icons_[i] = flags[i] != 0;
}

void kest_status_bar_model::reset() {
    ping_ms_ = 0;
    time_text_.clear();
    for (bool& on : icons_) on = false;
}

void kest_status_bar_model::layout(int32_t width, int32_t height, const kest_glyph_table& font) {
    kest_status_bar_layout& g = layout_;
    int32_t text_height = 0;
    int32_t ping_width = text_extent(font, "00000 ms", &text_height);
    int32_t time_width = text_extent(font, "00:00 pm", nullptr);
    g.right = width;
    g.lock_x = width - lock_size;
    g.ping_right = g.lock_x - 10;
    g.ping_x = g.ping_right - ping_width;
    g.time_right = g.ping_x - 10;
    g.time_x = g.time_right - time_width;
    int32_t space = g.time_x - 10;
    // In a narrow bar everything right of the sky moves past the window's edge instead of over the
    // icons. With 50-pixel texts and width 200, time_x is 59 and space 49, so the shift is 72:
    // time_x becomes 131, lock_x 251 and sky_width 21.
    if (space < min_space_left_of_time) {
        int32_t shift = min_space_left_of_time - space;
        g.lock_x += shift, g.ping_x += shift, g.ping_right += shift, g.time_x += shift, g.time_right += shift;
        g.right += shift;
        space = min_space_left_of_time;
    }
    g.text_y = (height - text_height) / 2;
    g.sky_x = 100;
    g.sky_y = 1;
    g.sky_width = space - 100;
    g.sky_height = height - 2;
}

void kest_status_bar_model::render(kest_bitmap& bitmap, const kest_glyph_table& font,
                                   const kest_status_bar_images& images, bool scroll_locked) const {
    const kest_status_bar_layout& g = layout_;
    bitmap.Clear(kest_rgb(0, 0, 0));
    if (ping_ms_ != 0) {
        char text[32];
        // Padding to five digits keeps the eight characters of the sample that layout() measured:
        // 42 gets three spaces in front.
        snprintf(text, sizeof text, "%5d ms", ping_ms_);
        bitmap.DrawTextTransparent(font, text, g.ping_x, g.text_y, kest_rgb(0, 255, 0));
    }
    // Measured anew so that the text ends at time_right whatever its length; a longer one grows to
    // the left.
    int32_t time_width = text_extent(font, time_text_.c_str(), nullptr);
    bitmap.DrawTextTransparent(font, time_text_.c_str(), g.time_right - time_width, g.text_y, kest_status_time_colour);
    if (scroll_locked && images.lock) bitmap.DrawBitmapUseAlpha(*images.lock, g.lock_x, 0);
    for (int32_t i = 0; i < icon_count; ++i)
        if (icons_[i] && images.icons[i]) bitmap.DrawBitmapUseAlpha(*images.icons[i], icon_left + icon_pitch * i, 2);
}

const char* kest_status_bar_model::tooltip_at(int32_t x, int32_t, bool scroll_locked) const {
    const kest_status_bar_layout& g = layout_;
    for (int32_t i = 0; i < icon_count; ++i) {
        int32_t left = icon_left + icon_pitch * i;
        // Both ends count, so each slot covers 18 columns and meets the next: 2 to 19, then 20 to
        // 37. A slot whose icon is off ends the search with no tooltip.
        if (x >= left && x <= left + icon_width) return icons_[i] ? icon_tooltips[i] : nullptr;
    }
    if (x >= g.ping_x && x <= g.ping_right)
        return "This is the round trip server ping time.\nValues above 500 ms indicate network lag.";
    if (x >= g.time_x && x <= g.time_right) return "This is the in-game time of day.";
    if (scroll_locked && x >= g.lock_x && x < g.lock_x + lock_size) return "Scrolling is locked (click to unlock).";
    return nullptr;
}

// Unlike the tooltip, the click also tests y, against the 21 rows from the top.
bool kest_status_bar_model::click_unlocks(int32_t x, int32_t y, bool scroll_locked) const {
    return scroll_locked && x >= layout_.lock_x && x < layout_.lock_x + lock_size && y >= 0 && y < lock_size;
}
