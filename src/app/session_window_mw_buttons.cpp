// The session's button-bar and popup operations on the main window's panels.
#include "app/main_window.h"
#include "app/popup_manager.h"
#include "app/session_window_mw.h"
#include "app/speech_route.h"
#include "panels/direction_buttons.h"
#include "panels/fkey_buttons.h"
#include "panels/hint_buttons.h"

// The window may lack the hint panel, so the pointer is tested first and the request is dropped
// without an error; the other panel calls below do likewise.
void kest_mw_session::reset_hint_buttons() {
    if (mw_.hint_buttons) mw_.hint_buttons->reset_all();
}

void kest_mw_session::show_disconnected_hints() {
    if (mw_.hint_buttons) mw_.hint_buttons->show_disconnected_hints();
}

void kest_mw_session::clear_hints() {
    if (mw_.hint_buttons) mw_.hint_buttons->clear_hints();
}

void kest_mw_session::setup_hint_button(int32_t number, const std::string& label, const std::string& action,
                                        const std::string& tooltip) {
    if (mw_.hint_buttons) mw_.hint_buttons->setup_button(number, label, action, tooltip);
}

void kest_mw_session::enable_fkey_buttons(bool on) {
    if (mw_.fkey_manager) mw_.fkey_manager->enable_all(on);
}

// The server's binding is only shown; the button sends the key's own command.
void kest_mw_session::setup_fkey_button(int32_t number, const std::string& label, const std::string&,
                                        const std::string& tooltip) {
    // The binding parameter is unnamed because it goes no further: the panel gets just the number,
    // label and tooltip.
    if (mw_.fkey_manager) mw_.fkey_manager->setup_button(number, label, tooltip);
}

void kest_mw_session::enable_direction_buttons(bool on) {
    if (mw_.direction_buttons) mw_.direction_buttons->enable_all(on);
}

// The mask has two receivers, each behind its own null test. The buttons show it and the speech
// route stores it for the exits reading key, so the exits can still be read out when the window
// has no direction buttons.
void kest_mw_session::set_exits(int32_t mask) {
    if (mw_.direction_buttons) mw_.direction_buttons->set_exits(mask);
    if (kest_speech_route* speech = mw_.speech()) speech->exits(mask);
}

void kest_mw_session::create_popup_window(const std::string& name, const std::string& display_name, int32_t width,
                                          int32_t height, const std::string& command, const std::string& options) {
    // Without a popup manager the server's request has no effect, and the caller is not told.
    if (mw_.popup_manager) mw_.popup_manager->create_window(name, display_name, width, height, command, options);
}

void kest_mw_session::destroy_all_popups() {
    if (mw_.popup_manager) mw_.popup_manager->destroy_all();
}
