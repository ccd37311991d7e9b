/*
 * Runs a counted GUI timer whose ticks switch the phase and ask the owner to repaint; paint() then
 * draws the matching frame.
 */
#include "panels/button_flash.h"

#include "core/gui_timer.h"

kest_button_flash::~kest_button_flash() {
    if (timer_) timer_->release();
}

void kest_button_flash::start() {
    if (!timer_) {
        timer_ = kest_gui_timers().create();
        timer_->set_callback(&kest_button_flash::on_tick, this);
    }
    timer_->start_counted(firings, period_ms);
}

void kest_button_flash::on_tick(void* self_pointer, kest_gui_timer* timer) {
    auto* self = static_cast<kest_button_flash*>(self_pointer);
    if (timer->fire_count + 1 >= firings) {
        self->phase_ = 0;
        timer->release();
        // The timer has been given back, so the pointer must go too: the destructor would release
        // it again, and start() would reuse it.
        self->timer_ = nullptr;
    } else {
        self->phase_ = timer->fire_count % 2 == 0 ? 1 : 2;
    }
    if (self->repaint_) self->repaint_();
}

void kest_button_flash::paint(kest_bitmap& bitmap) const {
    if (phase_ == 1) bitmap.DrawHighlightFrame({255, 255, 255});
    if (phase_ == 2) bitmap.DrawHighlightFrame({0, 0, 0});
}
