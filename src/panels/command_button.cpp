/*
 * Connects themed buttons to the window around them. A flash phase change refreshes the button,
 * and rendering puts the frame over the finished image. A click passes the stored command to the
 * host, then lets the host restore focus and scrolling.
 */
#include "panels/command_button.h"

#include "core/debug_log.h"

newbie_flashable_button::newbie_flashable_button(wxWindow* parent, wxWindowID id, const std::string& label,
                                                 bool toggle, int32_t align)
    : kest_button(parent, id, label, toggle, align), flash_([this] { refresh(); }) {}

void newbie_flashable_button::render(kest_bitmap& bitmap) {
    kest_button::render(bitmap);
    flash_.paint(bitmap);
}

kest_command_button::kest_command_button(wxWindow* parent, kest_button_host& host)
    : newbie_flashable_button(parent, wxID_ANY, ""), host_(host) {
    set_enabled(false);
    // Disabled buttons report no clicks, so this only runs for enabled ones.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { clicked(); });
}

void kest_command_button::setup(const std::string& label, const std::string& command, bool enabled,
                                bool from_server) {
    set_label(label);
    command_ = command.substr(0, max_command);
    from_server_ = from_server;
    set_enabled(enabled);
    // Clears any tooltip from the previous use, so set a new one after setup(), not before.
    set_tooltip(wxString());
}

void kest_command_button::reset() {
    set_label("");
    command_.clear();
    from_server_ = false;
    set_tooltip(wxString());
    set_enabled(false);
}

void kest_command_button::set_bounded_tooltip(const std::string& text) {
    set_tooltip(wxString::FromUTF8(text.substr(0, max_tooltip)));
}

void kest_command_button::clicked() {
    // Needed because clicked() is public and can be called without a click event.
    if (!enabled()) return;
    if (debug_level >= 2)
        debug_printf("kest_command_button::clicked(), display '%s', cmd '%s'.\n", label().c_str(), command_.c_str());
    // The origin flag travels with the command, so the host can refuse client commands that server
    // text may not run.
    host_.run_command(command_.c_str(), 1, from_server_);
    host_.after_button_click();
}
