/*
 * Runs a column of twelve command buttons, filled either from server messages or with the two
 * hints for the disconnected state. Methods change the buttons first and then call layout(), which
 * reads each button's enabled state to decide whether it is placed and shown or hidden. The
 * buttons are created with this window's parent, so showing or hiding the group means going
 * through them one by one.
 */
#include "panels/hint_buttons.h"

#include "core/debug_log.h"
#include "panels/button_layout.h"

kest_hint_buttons::kest_hint_buttons(wxWindow* parent, kest_button_host& host) : kest_transparent_window(parent) {
    for (kest_command_button*& button : buttons_) {
        button = new kest_command_button(parent, host);
        button->Hide();
    }
}

void kest_hint_buttons::setup_button(int32_t number, const std::string& label, const std::string& command,
                                     const std::string& tooltip) {
    if (number < 1 || number > count) {
        if (debug_level >= 1)
            debug_printf("Warning in kest_hint_buttons::setup_button(), requested button number %d is bogus.  Ignoring.\n",
                         number);
        return;
    }
    kest_command_button* button = buttons_[number - 1];
    if (!label.empty() || !command.empty()) {
        // An empty label is passed on as it is; only a missing command is filled in, from the
        // label.
        button->setup(label, command.empty() ? label : command, true, /*from_server=*/true);
        if (!tooltip.empty()) button->set_bounded_tooltip(tooltip);
        button->set_lit(true);
    } else {
        button->reset();
        button->set_lit(false);
    }
    layout();
}

// Touches only the first and last button. The ten between keep what they had, so a caller that
// wants them gone resets them first.
void kest_hint_buttons::show_disconnected_hints() {
    buttons_[0]->setup("Connect", "connect", true);
    buttons_[0]->set_bounded_tooltip(
        "You are currently not connected to the game\nserver.  To connect, press this button or\n"
        "type 'connect' into the command window.");
    buttons_[0]->set_lit(true);
    buttons_[count - 1]->setup("Quit", "quit", true);
    buttons_[count - 1]->set_bounded_tooltip(
        "You are currently not connected to the game\nserver.  To exit this program, you can press this\n"
        "button or type 'quit' into the command window.");
    buttons_[count - 1]->set_lit(true);
    layout();
}

void kest_hint_buttons::reset_all() {
    for (kest_command_button* button : buttons_) button->reset();
    layout();
}

// Hides directly instead of going through layout(), which does nothing while the group isn't
// shown.
void kest_hint_buttons::clear_hints() {
    for (kest_command_button* button : buttons_) {
        button->reset();
        button->Hide();
    }
}

void kest_hint_buttons::start_flash() {
    for (kest_command_button* button : buttons_) button->start_flash();
}

// Showing works only if shown() is already true here, because layout() returns early otherwise.
void kest_hint_buttons::show(bool flag) {
    if (flag) {
        layout();
        return;
    }
    for (kest_command_button* button : buttons_) button->Hide();
}

// A disabled button is hidden but keeps its row, so the buttons never move.
void kest_hint_buttons::layout() {
    if (!shown()) return;
    for (int32_t i = 0; i < count; ++i) {
        kest_command_button* button = buttons_[i];
        if (!button->enabled()) {
            button->Hide();
            continue;
        }
        kest_button_rect r = kest_hint_button_rect(i + 1, x(), y());
        // Placed before it is shown, so it doesn't appear at its old position first.
        button->set_position_and_size(r.x, r.y, r.width, r.height);
        button->Show();
    }
}
