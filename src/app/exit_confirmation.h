// When the client asks before it quits or disconnects, and what the answers
// do. Leaving carelessly can strand a logged-in character in the game world
// or lose one that is still being created, so:
//
//   closing the window (verify_program_exit)
//     creating a character  -> "Quit Ormhold?"
//     logged in             -> "quit -check" to the server, then "Logoff Warning"
//     otherwise             -> shutdown at once
//   File / Save and Quit (menu_file_save_and_quit)
//     creating -> "Quit Ormhold?", logged in -> "Save and Leave Ormhold?", otherwise shutdown
//   File / Disconnect (menu_file_disconnect)
//     not connected -> "You are not connected to the server."
//     creating -> the newbie "Disconnect Warning", logged in -> "Disconnect Warning",
//     otherwise "//disconnect" at once
//
// Everything is decided on the state at the moment of the call: a button
// pressed after the connection dropped dispatches its lines as the command
// line handles them while disconnected ("quit" then ends the client, the
// other lines are ignored).
//
// No window code here: the dialogs themselves are a kest_confirm_dialog_view
// (confirm_dialogs.h on the main window), the command lines go through the
// command dispatcher, and the connection and login state are read from its host.
#pragma once

#include <cstdint>

class kest_command_dispatcher;

enum class kest_confirm_dialog { disconnect, newbie_disconnect, newbie_quit, pgm_exit, save_quit };
constexpr int32_t kest_confirm_dialog_count = 5;

// The three places of a dialog's button row (the toolkit's OK, No and Cancel).
enum class kest_confirm_button { affirmative, negative, cancel };

// What a dialog looks like; null for a button a dialog does not have.
struct kest_confirm_dialog_texts {
    const char* class_name;  // for the log lines of its handlers
    const char* title;
    const char* text;
    const char* affirmative;
    const char* negative;
    const char* cancel;
    // The button Enter presses when the dialog comes up: the one that neither
    // strands a logged-in character nor loses one being created: the log-off
    // where the dialog offers one ("Logoff", "Save and Quit"), otherwise
    // Cancel. Escape and the close box are always Cancel.
    kest_confirm_button safe_default;
};
const kest_confirm_dialog_texts& kest_confirm_texts(kest_confirm_dialog dialog);

// The windows side: raise shows the dialog centred over the main window
// (again, re-centred, when it is already shown); hide hides it.
class kest_confirm_dialog_view {
public:
    virtual ~kest_confirm_dialog_view() = default;
    virtual void raise_dialog(kest_confirm_dialog dialog) = 0;
    virtual void hide_dialog(kest_confirm_dialog dialog) = 0;
};

class kest_exit_confirmation {
public:
    kest_exit_confirmation(kest_command_dispatcher& dispatcher, kest_confirm_dialog_view& view);

    // The close box of the main window.
    void verify_program_exit();
    // File / "Save and &Quit".
    void menu_file_save_and_quit();
    // File / "&Disconnect".
    void menu_file_disconnect();
    // Raises the disconnect dialog that fits the login state, when connected.
    void verify_disconnect();

    // A button of a dialog; the close box counts as cancel. Every button hides
    // its dialog after doing its work; cancel does nothing else.
    void button_pressed(kest_confirm_dialog dialog, kest_confirm_button button);

private:
    bool connected() const;
    int32_t login_state() const;
    void shutdown();
    void raise(kest_confirm_dialog dialog);
    // An empty line, "recall", quit, "recall", quit; the last quit echoed when asked.
    void log_off(const char* quit, int32_t last_echo);

    kest_command_dispatcher& dispatcher_;
    kest_confirm_dialog_view& view_;
};
