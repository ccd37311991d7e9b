// newbie_flashable_button: a themed text button that can flash.
// kest_command_button: a flashable button that runs a command when clicked,
// exactly as if the player had typed it (the direction and hint buttons).
#pragma once

#include <cstdint>
#include <string>

#include "panels/button_flash.h"
#include "panels/image_button.h"

// What a clicked button asks of the window around it (the main window implements it).
class kest_button_host {
public:
    virtual ~kest_button_host() = default;
    // Through the client command processor; echo 1 as if typed, 0 quietly.
    // from_server: the text came from the server, so client commands that
    // touch files or start processes are refused.
    virtual void run_command(const char* command, int32_t echo, bool from_server) = 0;
    // After every click: the keyboard focus returns to the input line and the
    // main display scrolls to its end.
    virtual void after_button_click() = 0;
    // Only the keyboard focus back to the input line (popup buttons).
    virtual void focus_input() = 0;
    virtual bool logged_in() const = 0;
};

class newbie_flashable_button : public kest_button {
public:
    newbie_flashable_button(wxWindow* parent, wxWindowID id, const std::string& label, bool toggle = false,
                            int32_t align = 0);

    void start_flash() { flash_.start(); }
    int32_t flash_phase() const { return flash_.phase(); }
    void render(kest_bitmap& bitmap) override;

private:
    kest_button_flash flash_;
};

class kest_command_button : public newbie_flashable_button {
public:
    static constexpr size_t max_command = 399;  // characters
    static constexpr size_t max_tooltip = 1000;  // characters

    // Empty label, no command, disabled.
    kest_command_button(wxWindow* parent, kest_button_host& host);

    // Label, command (cut to 399 characters) and enabled state; the tooltip is cleared.
    void setup(const std::string& label, const std::string& command, bool enabled, bool from_server = false);
    // Empty label, no command, no tooltip, disabled.
    void reset();
    // Cut to 1000 characters; empty removes it.
    void set_bounded_tooltip(const std::string& text);

    const std::string& command() const { return command_; }
    bool enabled() const { return state() != KEST_BUTTON_DISABLED; }
    // What a left click does (also called by the click event).
    void clicked();

private:
    kest_button_host& host_;
    std::string command_;
    bool from_server_ = false;
};
