/*
 * Decides which question, if any, stands between the user and leaving, and carries out the answer.
 * The entry methods read the connection and login state afresh from the dispatcher's host, then
 * raise a dialog, send a command line or shut down. A dialog's answer comes back through
 * button_pressed, which looks the pair of dialog and button up in a table, acts on it and hides
 * the dialog.
 */
#include "app/exit_confirmation.h"

#include "app/client_commands.h"
#include "app/command_host.h"
#include "app/session_commands.h"
#include "core/debug_log.h"

namespace {

// Login states that put a character at stake. They count only while connected, and any other value
// is handled as having nothing to lose.
constexpr int32_t creating_character = 1;
constexpr int32_t logged_in = 2;

// Indexed by the enum value, so the rows must keep the order of kest_confirm_dialog. The safe
// button of a row must be one with a label.
const kest_confirm_dialog_texts dialog_texts[kest_confirm_dialog_count] = {
    {"kest_disconnect_dialog", "Disconnect Warning",
     "You are currently connected to the game.\n\nIf possible, you should 'recall' and 'quit'\nto log off your "
     "character instead of disconnecting.\nOtherwise, your character may be stranded in\nthe game world without you "
     "controlling it.\n\nTo try to log off the game, click the 'Logoff' button.\nIf you really just want to "
     "disconnect, click 'Disconnect'.",
     "&Logoff", "&Disconnect", "&Cancel", kest_confirm_button::affirmative},
    {"kest_newbie_disconnect_dialog", "Disconnect Warning",
     "If you disconnect now, your new character may be lost!\n\nAre you sure?", "&Disconnect", nullptr, "&Cancel",
     kest_confirm_button::cancel},
    {"kest_newbie_quit_dialog", "Quit Ormhold?",
     "Your new character is not yet fully created.\nIf you quit now, your work may be lost.\n\nAre you sure?", "&Quit",
     nullptr, "&Cancel", kest_confirm_button::cancel},
    {"kest_pgm_exit_dialog", "Logoff Warning", "You are currently connected to the game.\n\nLog off and save your character?",
     "&Logoff", "&Exit Program", "&Cancel", kest_confirm_button::affirmative},
    {"kest_save_quit_dialog", "Save and Leave Ormhold?", "Log off and save your character?", "&Save and Quit", nullptr,
     "&Cancel", kest_confirm_button::affirmative},
};

// What each button does.
enum class action { none, log_off, log_off_force, disconnect, shutdown };

struct button_entry {
    kest_confirm_dialog dialog;
    kest_confirm_button button;
    const char* handler;
    action what;
};

// Cancel has no row for any dialog: a pair not listed here only hides the dialog. Each pair may
// appear once, since the search in button_pressed would let a later duplicate win.
const button_entry buttons[] = {
    {kest_confirm_dialog::disconnect, kest_confirm_button::affirmative, "logoff_handler", action::log_off},
    {kest_confirm_dialog::disconnect, kest_confirm_button::negative, "disconnect_handler", action::disconnect},
    {kest_confirm_dialog::newbie_disconnect, kest_confirm_button::affirmative, "disconnect_handler", action::disconnect},
    {kest_confirm_dialog::newbie_quit, kest_confirm_button::affirmative, "quit_handler", action::shutdown},
    {kest_confirm_dialog::pgm_exit, kest_confirm_button::affirmative, "logoff_handler", action::log_off_force},
    {kest_confirm_dialog::pgm_exit, kest_confirm_button::negative, "quit_handler", action::shutdown},
    {kest_confirm_dialog::save_quit, kest_confirm_button::affirmative, "logoff_handler", action::log_off_force},
};

}  // namespace

const kest_confirm_dialog_texts& kest_confirm_texts(kest_confirm_dialog dialog) {
    return dialog_texts[static_cast<int32_t>(dialog)];
}

// Both references are only stored here, so an owner can pass itself as the view while it is still
// being constructed. Both must outlive this object.
kest_exit_confirmation::kest_exit_confirmation(kest_command_dispatcher& dispatcher, kest_confirm_dialog_view& view)
    : dispatcher_(dispatcher), view_(view) {}

bool kest_exit_confirmation::connected() const { return dispatcher_.host().session().is_connected(); }
int32_t kest_exit_confirmation::login_state() const { return dispatcher_.host().login_state(); }
void kest_exit_confirmation::shutdown() { dispatcher_.host().system_shutdown(); }
void kest_exit_confirmation::raise(kest_confirm_dialog dialog) { view_.raise_dialog(dialog); }

// The connection is tested along with the login state, so a state left at logged_in after the
// connection dropped still leads to an immediate shutdown.
void kest_exit_confirmation::verify_program_exit() {
    if (debug_level >= 2) debug_printf("kest_mw::verify_program_exit()\n");
    if (connected() && login_state() == creating_character) {
        if (debug_level >= 2) debug_printf("kest_mw::verify_program_exit() - raising dialog for newbie create mode\n");
        raise(kest_confirm_dialog::newbie_quit);
    } else if (connected() && login_state() == logged_in) {
        // Sent before the user has answered, so it reaches the dispatcher even if the answer is
        // Cancel.
        dispatcher_.process_command_line("quit -check", 0);
        raise(kest_confirm_dialog::pgm_exit);
    } else {
        shutdown();
    }
}

// Unlike verify_program_exit, this sends nothing before the answer, and its dialog offers no way
// to leave without logging off.
void kest_exit_confirmation::menu_file_save_and_quit() {
    if (debug_level >= 2) debug_printf("kest_mw::menu_file_save_and_quit()\n");
    if (connected() && login_state() == creating_character) {
        raise(kest_confirm_dialog::newbie_quit);
    } else if (connected() && login_state() == logged_in) {
        raise(kest_confirm_dialog::save_quit);
    } else {
        shutdown();
    }
}

void kest_exit_confirmation::menu_file_disconnect() {
    if (!connected()) {
        dispatcher_.host().show_notice("You are not connected to the server.");
    } else if (login_state() == creating_character || login_state() == logged_in) {
        // Only the two states with a character at stake are asked about; when connected in another
        // state, such as before login, the line below goes out unasked.
        verify_disconnect();
    } else {
        dispatcher_.process_command_line("//disconnect", 0);
    }
}

void kest_exit_confirmation::verify_disconnect() {
    if (debug_level >= 2) debug_printf("kest_mw::verify_disconnect\n");
    if (!connected()) return;
    // Called directly, this treats any state but creating_character as the ordinary disconnect
    // case, including one before login.
    raise(login_state() == creating_character ? kest_confirm_dialog::newbie_disconnect : kest_confirm_dialog::disconnect);
}

// The Logoff button of the disconnect dialog passes "quit" and 1, giving "", "recall", "quit",
// "recall", "quit", with 1 on the last line alone. The dialogs that end in leaving the program
// pass "quit -f" and 0.
void kest_exit_confirmation::log_off(const char* quit, int32_t last_echo) {
    dispatcher_.process_command_line("", 0);
    dispatcher_.process_command_line("recall", 0);
    dispatcher_.process_command_line(quit, 0);
    dispatcher_.process_command_line("recall", 0);
    dispatcher_.process_command_line(quit, last_echo);
}

void kest_exit_confirmation::button_pressed(kest_confirm_dialog dialog, kest_confirm_button button) {
    const button_entry* entry = nullptr;
    for (const button_entry& candidate : buttons) {
        // For example, pgm_exit with negative finds the shutdown row, while pgm_exit with cancel
        // finds none, so it is logged as cancel_handler and takes action::none.
        if (candidate.dialog == dialog && candidate.button == button) entry = &candidate;
    }
    if (debug_level >= 2) {
        debug_printf("%s::%s()\n", kest_confirm_texts(dialog).class_name, entry ? entry->handler : "cancel_handler");
    }
    switch (entry ? entry->what : action::none) {
    case action::none: break;
    case action::log_off: log_off("quit", 1); break;
    case action::log_off_force: log_off("quit -f", 0); break;
    case action::disconnect: dispatcher_.process_command_line("//disconnect", 0); break;
    case action::shutdown: shutdown(); break;
    }
    // Hiding comes after the action, so this object and the view must still exist when the
    // dispatched lines or shutdown() return.
    view_.hide_dialog(dialog);
}
