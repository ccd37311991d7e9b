/*
 * Runs the flash on a GUI timer that start_flash() creates when there is none and the last firing
 * releases, going back to the normal edges.
 */
#include "panels/status_display_base.h"

#include "core/gui_timer.h"

kest_status_display_base::kest_status_display_base(wxWindow* parent, const wxString& name)
    : kest_embedded_window(parent, wxID_ANY, wxDefaultPosition, wxSize(20, 20), wxBORDER_NONE, name) {}

kest_status_display_base::~kest_status_display_base() {
    // The timer's callback holds a raw pointer to this object, so a running flash must not outlive
    // it.
    if (flash_timer_) flash_timer_->release();
}

void kest_status_display_base::start_flash() {
    if (!flash_timer_) {
        flash_timer_ = kest_gui_timers().create();
        flash_timer_->set_callback(&kest_status_display_base::on_flash_tick, this);
    }
    flash_timer_->start_counted(flash_firings, flash_period_ms);
}

void kest_status_display_base::on_flash_tick(void* self_pointer, kest_gui_timer* timer) {
    auto* self = static_cast<kest_status_display_base*>(self_pointer);
    if (timer->fire_count + 1 >= flash_firings) {
        self->flash_phase_ = KEST_FLASH_NONE;
        // Cleared so that the destructor does not release it again and the next flash creates a
        // new timer.
        self->flash_timer_ = nullptr;
        timer->release();
    } else {
        self->flash_phase_ = timer->fire_count % 2 == 0 ? KEST_FLASH_WHITE : KEST_FLASH_BLACK;
    }
    self->refresh();
}
