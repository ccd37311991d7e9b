/*
 * Passes new values to the model and repaints when the model's setter returns true. The layout
 * depends on the bitmap size, the button font and the chosen bars, so a change of font or bars
 * lays out before refresh(). Painting hands the edge flags and flash phase to the model instead of
 * calling the base's draw_edges().
 */
#include "panels/status_display.h"

#include "panels/shared_fonts.h"

kest_status_display::kest_status_display(wxWindow* parent, const wxString& name)
    : kest_status_display_base(parent, name) {
    Bind(wxEVT_MOTION, &kest_status_display::on_motion, this);
    on_layout(true);
}

void kest_status_display::set_vitals(int32_t hp, int32_t hp_max, int32_t mana, int32_t mana_max, int32_t move,
                                     int32_t move_max) {
    if (model_.set_vitals(hp, hp_max, mana, mana_max, move, move_max)) refresh();
}

void kest_status_display::set_enemy(const std::string& name, int32_t percent) {
    if (model_.set_enemy(name.c_str(), percent)) refresh();
}

// Unlike set_enemy(), this repaints on every call, even when no enemy was set.
void kest_status_display::clear_enemy() {
    model_.clear_enemy();
    refresh();
}

void kest_status_display::set_exp_values(const std::vector<uint32_t>& values) {
    if (model_.set_exp_values(values)) refresh();
}

void kest_status_display::set_display_flags(bool vitals, bool exp, bool enemy) {
    model_.set_display_flags(vitals, exp, enemy);
    on_layout(true);
    refresh();
}

void kest_status_display::reset_status_display() {
    model_.reset();
    Hide();
}

void kest_status_display::on_layout(bool) { model_.layout(bitmap().width(), bitmap().height(), get_button_font()); }

void kest_status_display::render(kest_bitmap& bitmap) {
    model_.render(bitmap, get_button_font(), edge_flags(), flash_phase());
}

void kest_status_display::on_button_font_changed() {
    on_layout(true);
    refresh();
}

void kest_status_display::on_motion(wxMouseEvent& event) {
    event.Skip();
    const char* tip = model_.tooltip_at(event.GetX(), event.GetY());
    wxString wanted = tip ? wxString::FromUTF8(tip) : wxString();
    // Setting it just on a change leaves the tooltip alone while the pointer moves within one bar.
    if (wanted != tooltip_text()) set_tooltip(wanted);
}
