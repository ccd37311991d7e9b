/*
 * Draws the function-key buttons and routes clicks to the host. A button's look is prepared in
 * rebuild_images(), which runs after a change of text, assignment, size, font or theme; render()
 * then shows a prepared image and lays the flash over it. Text is drawn in one small font derived
 * from the button font and shared by the buttons. The manager creates the buttons, numbers them
 * from 1 and forwards layout, visibility and state to them.
 */
#include "panels/fkey_buttons.h"

#include <algorithm>
#include <cstdio>

#include "core/debug_log.h"
#include "panels/shared_fonts.h"
#include "panels/themes.h"

const kest_font& kest_fkey_small_font() {
    // Kept for the life of the process, like the fonts it is derived from.
    static kest_font* small = nullptr;
    static int derived_from = -1;
    int points = get_button_font().GetPointSize();
    if (!small) small = new kest_font(get_button_font());
    if (derived_from != points) {
        // Integer arithmetic rounds down: 10 points give 30 / 4 = 7, and 1 point would give 0
        // without the lower limit.
        small->set_point_size(std::max(points * 3 / 4, 1));
        derived_from = points;
    }
    return *small;
}

kest_fkey_button::kest_fkey_button(wxWindow* parent, kest_button_host& host, int32_t number)
    : kest_image_button(parent, wxID_ANY), host_(host), number_(number), flash_([this] { refresh(); }) {
    char text[16];
    snprintf(text, sizeof text, "f%02d", number);
    command_ = text;
    snprintf(text, sizeof text, "F%d", number);
    caption_ = text;
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { clicked(); });
    rebuild_images();
}

void kest_fkey_button::set_text(const std::string& text) {
    text_ = text.substr(0, max_text);
    assigned_ = !text_.empty();
    rebuild_images();
}

// Leaves text_ alone, so clearing the flag hides the bound text and setting it again brings the
// same text back.
void kest_fkey_button::set_assigned(bool assigned) {
    assigned_ = assigned;
    rebuild_images();
}

// Only the key's own command goes out, so the server runs the player's binding.
void kest_fkey_button::clicked() {
    // Without a login nothing is sent, but the host still gets its after-click call.
    if (host_.logged_in()) host_.run_command(command_.c_str(), 1, false);
    host_.after_button_click();
}

namespace {
constexpr int32_t text_margin = 2;  // pixels left of the caption and the lines
}  // namespace

// Draws a full set of state images at the bitmap's current size. resize() has replaced the bitmap
// by the time on_layout() gets here, so the new size is picked up.
void kest_fkey_button::rebuild_images() {
    const kest_button_theme& theme = current_button_theme();
    const kest_font& small = kest_fkey_small_font();
    kest_button_look look;
    look.width = bitmap().width();
    look.height = bitmap().height();
    look.lit = assigned_;
    kest_button_images images = build_button_images(theme, small, look);
    // The lines are drawn from x = 2, with as much room kept on the right.
    lines_ = assigned_ ? kest_split_fkey_text(small, text_, look.width - 2 * text_margin) : kest_fkey_lines{};

    // Stacks the caption and up to two lines by measured height. With a caption and line height of
    // 10, they start at y = 0, 10 and 18; the 2 pixels taken off tighten the gap between the two
    // lines.
    auto write = [&](kest_bitmap& image, const kest_rgb& colour) {
        int32_t caption_width = 0, caption_height = 0;
        image.GetTextExtent(small, caption_.c_str(), &caption_width, &caption_height);
        image.DrawTextTransparent(small, caption_.c_str(), text_margin, 0, colour);
        if (!assigned_) return;
        int32_t line_width = 0, line_height = 0;
        image.GetTextExtent(small, lines_.first.c_str(), &line_width, &line_height);
        image.DrawTextTransparent(small, lines_.first.c_str(), text_margin, caption_height, colour);
        if (!lines_.second.empty())
            image.DrawTextTransparent(small, lines_.second.c_str(), text_margin, caption_height + line_height - 2,
                                      colour);
    };
    write(images.up, assigned_ ? theme.lit_up_text : theme.unlit_up_text);
    write(images.up_hover, assigned_ ? theme.lit_hover_text : theme.unlit_hover_text);
    write(images.down, theme.push_down_text);
    write(images.down_hover, theme.push_down_text);
    write(images.disabled, theme.disabled_text);
    images_ = std::move(images);
    has_up_hover_ = true;
    has_down_hover_ = true;
    refresh();
}

void kest_fkey_button::render(kest_bitmap& bitmap) {
    kest_image_button::render(bitmap);
    flash_.paint(bitmap);
}

void kest_fkey_button::on_layout(bool) { rebuild_images(); }

kest_fkey_manager::kest_fkey_manager(wxWindow* parent, kest_button_host& host) : kest_transparent_window(parent) {
    // Enabled at login, disabled again when the connection ends.
    for (int32_t n = 1; n <= count; ++n) {
        // Buttons are created on parent, not on the manager, which is why show() and layout() have
        // to address each one.
        buttons_[n - 1] = new kest_fkey_button(parent, host, n);
        buttons_[n - 1]->set_enabled(false);
    }
}

void kest_fkey_manager::setup_button(int32_t number, const std::string& text, const std::string& tooltip) {
    if (number < 1 || number > count) {
        if (debug_level >= 1)
            debug_printf("Warning in kest_fkey_manager::setup_button(), requested button number %d is bogus.  Ignoring.\n",
                         number);
        return;
    }
    kest_fkey_button* button = buttons_[number - 1];
    button->set_text(text);
    button->set_tooltip(wxString::FromUTF8(tooltip.substr(0, kest_command_button::max_tooltip)));
}

void kest_fkey_manager::set_assigned_all(bool flag) {
    for (kest_fkey_button* button : buttons_) button->set_assigned(flag);
}

void kest_fkey_manager::enable_all(bool flag) {
    for (kest_fkey_button* button : buttons_) {
        // Compared first so that a button already in the wanted state is left alone.
        if ((button->state() != KEST_BUTTON_DISABLED) != flag) button->set_enabled(flag);
    }
}

void kest_fkey_manager::start_flash() {
    for (kest_fkey_button* button : buttons_) button->start_flash();
}

void kest_fkey_manager::show(bool flag) {
    for (kest_fkey_button* button : buttons_) button->Show(flag);
}

void kest_fkey_manager::layout() {
    for (int32_t n = 1; n <= count; ++n) {
        kest_button_rect r = kest_fkey_button_rect(n, x(), y(), height());
        buttons_[n - 1]->set_position_and_size(r.x, r.y, r.width, r.height);
    }
}
