/*
 * Passes mouse events to the model and paints what the model draws, refreshing on enter, leave and
 * motion only when the model asks for it. Each handler skips its event so that wxWidgets can go on
 * with its own handling.
 */
#include "automap/automap_renderer.h"

#include "panels/shared_fonts.h"

// view_side_for() clamps the size just as the model does, so the window fits the view even for a
// raw value: 8 counts as 9 in both.
kest_automap_renderer::kest_automap_renderer(wxWindow* parent, const wxString& name, int32_t cell_size)
    : kest_embedded_window(parent, wxID_ANY, wxDefaultPosition,
                           wxSize(kest_automap_model::view_side_for(cell_size), kest_automap_model::view_side_for(cell_size)),
                           0, name),
      model_(cell_size) {
    Bind(wxEVT_ENTER_WINDOW, &kest_automap_renderer::on_enter, this);
    Bind(wxEVT_LEAVE_WINDOW, &kest_automap_renderer::on_leave, this);
    Bind(wxEVT_MOTION, &kest_automap_renderer::on_motion, this);
    Bind(wxEVT_LEFT_DOWN, &kest_automap_renderer::on_left_down, this);
}

void kest_automap_renderer::render(kest_bitmap& bitmap) { model_.draw(bitmap, &get_button_font()); }

void kest_automap_renderer::on_enter(wxMouseEvent& event) {
    event.Skip();
    if (model_.mouse_enter()) refresh();
}

void kest_automap_renderer::on_leave(wxMouseEvent& event) {
    event.Skip();
    if (model_.mouse_leave()) refresh();
}

void kest_automap_renderer::on_motion(wxMouseEvent& event) {
    event.Skip();
    if (model_.mouse_motion(event.GetX(), event.GetY())) refresh();
}

void kest_automap_renderer::on_left_down(wxMouseEvent& event) {
    event.Skip();
    model_.mouse_motion(event.GetX(), event.GetY());
    // Null in the middle of the view and outside the playing state; then no command is sent.
    const char* word = model_.left_down(event.GetX(), event.GetY());
    if (word && walk_) walk_(word);
}
