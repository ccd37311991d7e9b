// The five confirmation dialogs of the main window (exit_confirmation.h says
// when each appears and what its buttons do). They are made hidden with the
// main window and reused; they are modeless, so the game goes on while one
// is open. Each is a "dialog" with one centred text above a standard button
// row (OK, No and Cancel places); its close box and Escape count as Cancel,
// and Enter presses its safe button (kest_confirm_dialog_texts::safe_default),
// which has the focus each time the dialog comes up.
#pragma once

#include <wx/dialog.h>

#include "app/exit_confirmation.h"

class kest_command_dispatcher;

class kest_confirm_dialogs : public kest_confirm_dialog_view {
public:
    // The dialogs become children of the main window and go with it.
    kest_confirm_dialogs(wxWindow* main_window, kest_command_dispatcher& dispatcher);

    kest_exit_confirmation& confirmation() { return confirmation_; }

    // Centres the dialog over the main window and shows it (hidden first when
    // it is already shown, so it comes back over the main window).
    void raise_dialog(kest_confirm_dialog dialog) override;
    void hide_dialog(kest_confirm_dialog dialog) override;

    wxDialog* dialog(kest_confirm_dialog which) const { return dialogs_[static_cast<int>(which)]; }

private:
    wxWindow* main_window_;
    wxDialog* dialogs_[kest_confirm_dialog_count] = {};
    kest_exit_confirmation confirmation_;
};
