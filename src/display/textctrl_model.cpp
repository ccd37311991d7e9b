/*
 * Keeps the settings that decide how text is measured and painted. Everything that takes width
 * from the text meets in text_area_width(), and set_geometry() compares that with the last wrap
 * width, re-wraps if it differs, then updates the scroll position, the scroll bar and the screen.
 * set_font(), set_colors() and set_border() only store their values, so their callers must see to
 * the reflow or repaint that makes them show.
 */
#include "display/textctrl_model.h"

#include <algorithm>
#include <atomic>

#include "core/debug_log.h"

namespace {
// One switch for all text controls in the process; atomic, so threads can read and set it without
// a control's lock.
std::atomic<bool> url_detection{true};
const kest_textctrl_border_style default_border_style;
}  // namespace

void kest_textctrl_set_url_detection(bool on) { url_detection = on; }
bool kest_textctrl_url_detection() { return url_detection; }

kest_textctrl_model::kest_textctrl_model() {
    start_line(0, false);
    lines_advanced_ = false;
}

void kest_textctrl_model::set_font(const kest_glyph_table* font) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    font_ = font;
    // Widths are cached by byte value for measuring text. Without a font they are all 0 and the
    // line height is 1.
    for (int c = 0; c < 256; c++) char_widths_[c] = font ? font->glyph_width(c) : 0;
    int32_t height = font ? font->glyph_height('f') - (font->tight_lines ? 1 : 0) : 1;
    // At least 1, because visible_rows() divides by it.
    line_height_ = std::max(height, 1);
}

void kest_textctrl_model::set_geometry(int32_t client_width, int32_t client_height, int32_t scroll_bar_width) {
    client_width_ = std::max(client_width, 0);
    client_height_ = std::max(client_height, 0);
    scroll_bar_width_ = std::max(scroll_bar_width, 0);
    // A change of height alone, say from 400 to 500, keeps the existing wraps.
    if (text_area_width() != last_wrap_width_) {
        last_wrap_width_ = text_area_width();
        reflow();
    }
    scroll_to_end();
    update_scroll_bar();
    repaint();
}

void kest_textctrl_model::set_covered_right(int32_t width) {
    covered_right_ = std::max(width, 0);
    if (text_area_width() == last_wrap_width_) return;
    set_geometry(client_width_, client_height_, scroll_bar_width_);
}

int32_t kest_textctrl_model::text_area_width() const {
    // The scroll bar and the covered strip share the right edge, so only the wider counts: client
    // 500, bar 16, covered 40, border 2 and no gutter leave 500 - 44 = 456.
    int32_t beside_text = std::max(scroll_bar_width_, covered_right_) + 2 * border_thickness() + gutter_width();
    return std::max(client_width_ - beside_text, 0);
}

int32_t kest_textctrl_model::visible_rows() const { return std::max(scrolled_height() / line_height_, 1); }

int32_t kest_textctrl_model::gutter_width() const {
    if (!timestamps_shown_) return 0;
    // "HH:MM:SS" and a space.
    return 6 * char_widths_[static_cast<uint8_t>('0')] + 2 * char_widths_[static_cast<uint8_t>(':')] +
           char_widths_[static_cast<uint8_t>(' ')];
}

void kest_textctrl_model::set_timestamps_shown(bool on) {
    if (on == timestamps_shown_) return;
    timestamps_shown_ = on;
    // The gutter narrows the text: re-wrap as for a new size.
    set_geometry(client_width_, client_height_, scroll_bar_width_);
}

void kest_textctrl_model::set_split_view(bool on) {
    split_.set_enabled(on);
    update_scroll_bar();
    repaint();
}

kest_split_layout::parts kest_textctrl_model::split_parts() const {
    return split_.compute(client_height_, line_height_, client_height_ - line_height_ - border_thickness() - 1,
                          user_locked_ && !top_down_);
}

// Only the upper part scrolls, so visible_rows() counts the rows there and not those of the whole
// window.
int32_t kest_textctrl_model::scrolled_height() const { return split_parts().upper_height; }

void kest_textctrl_model::set_colors(const kest_rgb& foreground, const kest_rgb& background) {
    foreground_ = foreground;
    background_ = background;
    // Flashes overwrite background_, so the plain colour is kept here as the base for each flash
    // colour.
    base_background_ = background;
}

void kest_textctrl_model::set_decoration(int32_t background, bool bold) {
    // Any negative value means no background; otherwise only the low 24 bits count, so 0x1ff0000
    // becomes 0xff0000.
    decoration_background_ = background < 0 ? kest_text_decoration::no_background : background & 0xffffff;
    decoration_bold_ = bold;
    decorating_ = bold || decoration_background_ != kest_text_decoration::no_background;
}

void kest_textctrl_model::set_line_wrap(bool on) {
    wrap_ = on;
    reflow();
    update_scroll_bar();
    repaint();
}

void kest_textctrl_model::set_border(bool on, bool only_when_locked) {
    border_on_ = on;
    border_only_when_locked_ = only_when_locked;
}

// Only the pointer is kept, so the style must outlive its use here; null selects
// default_border_style.
void kest_textctrl_model::set_border_style(const kest_textctrl_border_style* style) { border_style_ = style; }

int32_t kest_textctrl_model::border_thickness() const {
    if (!border_on_) return 0;
    const kest_textctrl_border_style& style = border_style_ ? *border_style_ : default_border_style;
    // At most half the height, so the top and bottom edges cannot overlap: widths 3 and 2 in a
    // height of 6 give 3, not 5.
    return std::clamp(style.inner_width + style.outer_width, 0, client_height_ / 2);
}

void kest_textctrl_model::handle_url_click(const char* url) {
    if (debug_level >= 2) debug_printf("kest_textctrl::handle_url_click() - no handler.\n");
}

void kest_textctrl_model::handle_middle_mouse_click() {
    if (debug_level >= 2) debug_printf("kest_textctrl::handle_middle_mouse_click() - no handler.\n");
}

void kest_textctrl_model::notify_scroll_lock_change() {
    if (debug_level >= 2)
        debug_printf("kest_textctrl::notify_scroll_lock_change() - state %d, no handler.\n", following_ ? 1 : 0);
}

void kest_textctrl_model::parse_colorflash(const char* args) {
    if (!flashes_.parse(args)) return;
    // The first colour shows at once instead of one timer period later; flash_tick() supplies the
    // rest.
    background_ = flashes_.next_color(base_background_);
    repaint();
    start_flash_timer();
}

bool kest_textctrl_model::flash_tick() {
    // False makes the caller stop the timer; the next successful parse_colorflash() starts it
    // again.
    if (flashes_.empty()) return false;
    background_ = flashes_.next_color(base_background_);
    repaint();
    return true;
}
