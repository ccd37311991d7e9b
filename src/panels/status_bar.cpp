/*
 * Setters store their value in the model or the sky bar and call refresh(); render() later paints
 * from what was stored. Layout takes its size from the bitmap and has the model compute the
 * geometry, from which the child sky bar is placed. Pointer events are tested against that same
 * geometry, with the lock state asked afresh through the callback on each event.
 */
#include "panels/status_bar.h"

#include "panels/shared_fonts.h"

kest_status_bar::kest_status_bar(wxWindow* parent, const wxString& name, const kest_status_bar_images& images,
                                 scroll_lock_access scroll_lock)
    : kest_status_display_base(parent, name), images_(images), scroll_lock_(std::move(scroll_lock)) {
    set_edge_flags(KEST_EDGE_TOP | KEST_EDGE_RIGHT | KEST_EDGE_BOTTOM | KEST_EDGE_LEFT);
    // Has to exist before on_layout() below, which places it through this pointer.
    sky_bar_ = new kest_sky_bar(this);
    Bind(wxEVT_MOTION, &kest_status_bar::on_motion, this);
    Bind(wxEVT_LEFT_DOWN, &kest_status_bar::on_left_down, this);
    on_layout(true);
}

void kest_status_bar::set_ping(int32_t milliseconds) {
    model_.set_ping(milliseconds);
    refresh();
}

void kest_status_bar::set_sky_and_time(const std::string& time_text, bool outdoors, bool sky_visible, bool overcast,
                                       int32_t ignored_value, int32_t minutes) {
    model_.set_time_text(time_text);
    sky_bar_->set_sky(outdoors, sky_visible, overcast, ignored_value, minutes);
    refresh();
}

void kest_status_bar::set_status_icons(const int32_t flags[kest_status_bar_model::icon_count]) {
    model_.set_icons(flags);
    refresh();
}

void kest_status_bar::reset_status_bar(bool sky_bar_wanted) {
    model_.reset();
    Hide();
    sky_bar_->Show(sky_bar_wanted);
    refresh();
}

void kest_status_bar::on_layout(bool) {
    model_.layout(bitmap().width(), bitmap().height(), get_button_font());
    const kest_status_bar_layout& g = model_.geometry();
    sky_bar_->set_position_and_size(g.sky_x, g.sky_y, g.sky_width, g.sky_height);
    sky_bar_->refresh();
}

void kest_status_bar::render(kest_bitmap& bitmap) {
    model_.render(bitmap, get_button_font(), images_, scroll_locked());
    // Comes after the model, whose render clears the whole bitmap and would wipe the edges.
    draw_edges(bitmap);
}

void kest_status_bar::on_button_font_changed() {
    on_layout(true);
    refresh();
}

void kest_status_bar::on_motion(wxMouseEvent& event) {
    event.Skip();
    const char* tip = model_.tooltip_at(event.GetX(), event.GetY(), scroll_locked());
    wxString wanted = tip ? wxString::FromUTF8(tip) : wxString();
    // Motion events arrive in streams, so the tooltip is set again just when its text differs.
    if (wanted != tooltip_text()) set_tooltip(wanted);
}

void kest_status_bar::on_left_down(wxMouseEvent& event) {
    event.Skip();
    // With no is_locked callback the bar counts as unlocked, so the click ends here.
    if (!model_.click_unlocks(event.GetX(), event.GetY(), scroll_locked())) return;
    if (scroll_lock_.unlock) scroll_lock_.unlock();
    refresh();
}
