/*
 * Draws the title bar and border around a child renderer window and drives that child's model with
 * two timers. The display and the renderer are separate windows, so a change that shows in both
 * refreshes both. The window size follows the model's cell size: a size command changes the model
 * first, then the window, then tells the size handler.
 */
#include "automap/automap_display.h"

#include "panels/shared_fonts.h"
#include "panels/themes.h"

namespace {
// One border pixel on each side gives + 2; the 22 rows above the view and one border row below
// give + 23. Cell size 9 has a view of 165, so the display is 167 x 188.
wxSize display_size(int32_t view_side) { return wxSize(view_side + 2, view_side + 23); }
}  // namespace

kest_automap_display::kest_automap_display(wxWindow* parent, const wxString& name, int32_t cell_size)
    : kest_embedded_window(parent, wxID_ANY, wxDefaultPosition,
                           display_size(kest_automap_model::view_side_for(cell_size)), 0, name),
      animation_timer_(this, wxID_ANY), flash_timer_(this, wxID_ANY) {
    // The renderer must exist before on_layout(), which reads the view side from its model.
    renderer_ = new kest_automap_renderer(this, name + " renderer", cell_size);
    on_layout(true);
    // Owned timers report to this window, told apart by their ids.
    Bind(wxEVT_TIMER, &kest_automap_display::on_animation_timer, this, animation_timer_.GetId());
    Bind(wxEVT_TIMER, &kest_automap_display::on_flash_timer, this, flash_timer_.GetId());
}

kest_automap_display::~kest_automap_display() {
    animation_timer_.Stop();
    flash_timer_.Stop();
}

wxSize kest_automap_display::own_size() const { return display_size(renderer_->model().view_side()); }

void kest_automap_display::on_layout(bool) {
    int32_t side = renderer_->model().view_side();
    renderer_->set_position_and_size(1, 22, side, side);
}

void kest_automap_display::render(kest_bitmap& bitmap) {
    // Taken afresh for each drawing, because assigning to title_ may move its characters.
    state_.title = title_.c_str();
    state_.frame = current_button_theme().frame;
    kest_draw_automap_panel(bitmap, state_, &get_button_font());
}

void kest_automap_display::set_title(const char* text) {
    title_ = text ? text : "";
    refresh();
}

void kest_automap_display::combat_on() {
    state_.combat = true;
    refresh();
}

void kest_automap_display::combat_off() {
    state_.combat = false;
    refresh();
}

void kest_automap_display::set_playing(bool playing) {
    if (playing == state_.playing) return;
    state_.playing = playing;
    model().set_playing(playing);
    refresh();
    renderer_->refresh();
}

void kest_automap_display::flash() {
    // Calling this during a flash starts the count over. The ticks run from 20 (white) down to 1
    // (black), and the 21st stops the timer.
    flashes_left_ = flash_count;
    flash_timer_.Start(flash_period_ms, wxTIMER_CONTINUOUS);
}

// White on even counts, black on odd ones; the tick after the last flash restores the border.
void kest_automap_display::on_flash_timer(wxTimerEvent&) {
    if (flashes_left_ <= 0) {
        flash_timer_.Stop();
        state_.flash = 0;
    } else {
        state_.flash = flashes_left_ % 2 == 0 ? 1 : 2;
        --flashes_left_;
    }
    refresh();
}

void kest_automap_display::disconnect() {
    state_.combat = false;
    title_.clear();
    model().reset();
    refresh();
    renderer_->refresh();
}

void kest_automap_display::animate() {
    // Starting a running timer would begin its interval again, so frequent calls could hold back
    // the tick.
    if (model().animation_active() && !animation_timer_.IsRunning())
        animation_timer_.Start(animation_period_ms, wxTIMER_CONTINUOUS);
}

void kest_automap_display::on_animation_timer(wxTimerEvent&) {
    if (model().animation_tick()) renderer_->refresh();
    // Checked after the tick, since the tick may have started the next queued text and left the
    // animation active.
    if (!model().animation_active()) animation_timer_.Stop();
}

void kest_automap_display::set_cell_size(int32_t cs) { after_size_command(model().set_cell_size(cs)); }
void kest_automap_display::increase_size() { after_size_command(model().increase()); }
void kest_automap_display::decrease_size() { after_size_command(model().decrease()); }

void kest_automap_display::after_size_command(bool changed) {
    if (!changed) return;
    wxSize size = own_size();
    set_size(size.GetWidth(), size.GetHeight());
    refresh();
    renderer_->refresh();
    if (size_changed_) size_changed_(model().cell_size());
}
