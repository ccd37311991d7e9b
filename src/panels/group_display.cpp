/*
 * Shows the group list as a panel that fits its own height to the rows. New text goes through
 * update_members() into members_, then fit_height() resizes the window and a repaint hands list
 * and settings to kest_paint_group(). Row heights come from measure_font(), which therefore has to
 * run before fit_height().
 */
#include "panels/group_display.h"

#include "panels/shared_fonts.h"
#include "panels/themes.h"

kest_group_display::kest_group_display(wxWindow* parent, const wxString& name)
    : kest_embedded_window(parent, wxID_ANY, wxDefaultPosition, wxSize(20, 20), wxBORDER_NONE, name) {
    Hide();
    Bind(wxEVT_MOTION, &kest_group_display::on_motion, this);
    measure_font();
    // With no members the preferred height is 1, so the panel goes from 20 pixels to 1.
    fit_height();
}

void kest_group_display::set_alignment(int32_t alignment) {
    if (alignment != 1 && alignment != 2) return;
    if (alignment == alignment_) return;
    alignment_ = alignment;
    refresh();
}

void kest_group_display::set_display_mode(int32_t mode) {
    if (mode == display_mode_) return;
    display_mode_ = mode;
    // Mode 0 hides at once; leaving it does not show the panel, which waits for the next
    // update_members().
    if (mode == 0) Hide();
    refresh();
}

void kest_group_display::set_inverted_bars(bool on) {
    if (on == inverted_) return;
    inverted_ = on;
    refresh();
}

bool kest_group_display::update_members(const char* text) {
    if (!members_.update_members(text)) {
        Hide();
        return fit_height();
    }
    bool changed = fit_height();
    Show(display_mode_ != 0);
    refresh();
    return changed;
}

void kest_group_display::clear_members() {
    Hide();
    members_.clear_members();
}

bool kest_group_display::fit_height() {
    wxRect now = GetRect();
    int32_t wanted = preferred_height();
    if (now.GetHeight() == wanted) return false;
    // GetBottom() is the last pixel row inside the window. With y 100 and height 50 it is 149, so
    // a wanted height of 30 gives y = 120 and the bottom stays at 149.
    int32_t y = grows_upwards_ ? now.GetBottom() + 1 - wanted : now.GetY();
    set_position_and_size(now.GetX(), y, now.GetWidth(), wanted);
    return true;
}

void kest_group_display::render(kest_bitmap& bitmap) {
    kest_group_paint_settings settings;
    settings.alignment = alignment_;
    settings.arrangement = display_mode_ == 2 ? 2 : 1;
    settings.inverted = inverted_;
    settings.frame = current_button_theme().frame;
    settings.rows = rows_;
    kest_paint_group(bitmap, members_, get_button_font(), settings);
}

void kest_group_display::measure_font() {
    int32_t w = 0, h = 0;
    kest_bitmap measure(1, 1);
    measure.GetTextExtent(get_button_font(), "Abcdefg", &w, &h);
    if (h <= 0) return;
    rows_.tall = 2 * h - 6;
    rows_.short_row = h - 2;
}

void kest_group_display::on_button_font_changed() {
    measure_font();
    fit_height();
    refresh();
}

void kest_group_display::on_motion(wxMouseEvent& event) {
    event.Skip();
    int32_t index = members_.member_at(event.GetY(), rows_);
    // Stays empty when the pointer is below the last row, which removes the tooltip. An unchanged
    // text is not set again while the pointer moves.
    wxString wanted;
    if (index >= 0) {
        const std::string& name = members_.members()[static_cast<size_t>(index)].name;
        wanted = "Status for group member '" + wxString::FromUTF8(name.empty() ? "(null)" : name.c_str()) + "'.";
    }
    if (wanted != tooltip_text()) set_tooltip(wanted);
}
