/*
 * Creates the keypad's buttons from kest_direction_table and passes visibility, layout, enabling
 * and flashing on to them. The index into buttons_ is the table index throughout, so the table's
 * order also decides each button's place in layout().
 */
#include "panels/direction_buttons.h"

kest_direction_buttons::kest_direction_buttons(wxWindow* parent, kest_button_host& host)
    : kest_transparent_window(parent) {
    for (int32_t i = 0; i < KEST_DIR_COUNT; ++i) {
        const kest_direction_entry& entry = kest_direction_table[i];
        buttons_[i] = new kest_command_button(parent, host);
        buttons_[i]->setup(entry.label, entry.command, false);
        // An entry with exit bit 0 belongs to no exit: it is lit here once, and set_exits() skips
        // it so that no mask turns it off.
        buttons_[i]->set_lit(entry.exit_bit == 0);
    }
}

void kest_direction_buttons::set_exits(int32_t mask) {
    for (int32_t i = 0; i < KEST_DIR_COUNT; ++i) {
        int32_t bit = kest_direction_table[i].exit_bit;
        if (bit == 0) continue;
        bool lit = (mask & bit) != 0;
        if (buttons_[i]->lit() != lit) buttons_[i]->set_lit(lit);
    }
}

void kest_direction_buttons::enable_all(bool flag) {
    for (kest_command_button* button : buttons_) {
        if (button->enabled() != flag) button->set_enabled(flag);
    }
}

void kest_direction_buttons::start_flash() {
    for (kest_command_button* button : buttons_) button->start_flash();
}

void kest_direction_buttons::show(bool flag) {
    for (kest_command_button* button : buttons_) button->Show(flag);
}

void kest_direction_buttons::layout() {
    for (int32_t i = 0; i < KEST_DIR_COUNT; ++i) {
        kest_button_rect r = kest_direction_button_rect(i, x(), y());
        buttons_[i]->set_position_and_size(r.x, r.y, r.width, r.height);
    }
}
