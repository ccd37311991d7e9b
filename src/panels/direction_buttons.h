// kest_direction_buttons: the movement keypad of eleven command buttons
// (kest_direction_table). All start disabled; "Out" is always lit, the others
// light up for the exits of the room the player stands in.
#pragma once

#include <array>
#include <cstdint>

#include "panels/button_layout.h"
#include "panels/command_button.h"
#include "panels/transparent_window.h"

class kest_direction_buttons : public kest_transparent_window {
public:
    kest_direction_buttons(wxWindow* parent, kest_button_host& host);

    // Lights each button whose exit bit is set and unlights the others ("Out" unchanged).
    void set_exits(int32_t mask);
    void enable_all(bool flag);
    void start_flash();

    void show(bool flag) override;
    void layout() override;

    kest_command_button* button(int32_t index) const { return buttons_[index]; }

private:
    std::array<kest_command_button*, KEST_DIR_COUNT> buttons_{};
};
