/*
 * Hands each sky update to the picture, then fetches the tooltip, whose text depends on the data
 * just stored, and asks for a repaint.
 */
#include "panels/sky_bar.h"

kest_sky_bar::kest_sky_bar(wxWindow* parent)
    : kest_embedded_window(parent, wxID_ANY, wxDefaultPosition, wxSize(20, 20), wxBORDER_NONE, "sky bar") {
    set_tooltip(picture_.tooltip());
}

void kest_sky_bar::set_sky(bool outdoors, bool sky_visible, bool overcast, int32_t ignored_value, int32_t minutes) {
    picture_.set_sky(outdoors, sky_visible, overcast, ignored_value, minutes);
    set_tooltip(picture_.tooltip());
    refresh();
}
