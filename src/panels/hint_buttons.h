// kest_hint_buttons: twelve command buttons in a column whose labels,
// commands and tooltips the server sets. Their commands came from the server:
// a click runs them as typed, except client commands that touch files.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "panels/command_button.h"
#include "panels/transparent_window.h"

class kest_hint_buttons : public kest_transparent_window {
public:
    static constexpr int32_t count = 12;

    kest_hint_buttons(wxWindow* parent, kest_button_host& host);

    // One button from the server's message. A number outside 1..12 is logged
    // and ignored; no label and no command clears the button; a label without
    // a command uses the label as the command.
    void setup_button(int32_t number, const std::string& label, const std::string& command,
                      const std::string& tooltip);
    // Button 1 "Connect", button 12 "Quit", with their explaining tooltips.
    void show_disconnected_hints();
    // Every button reset (the group keeps its place).
    void reset_all();
    // Every button reset and hidden.
    void clear_hints();
    void start_flash();

    void show(bool flag) override;
    void layout() override;

    kest_command_button* button(int32_t number) const { return buttons_[number - 1]; }

private:
    std::array<kest_command_button*, count> buttons_{};
};
