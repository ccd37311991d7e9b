/*
 * Builds the confirmation windows from the texts table and reports their buttons to
 * kest_exit_confirmation, which decides what an answer does and then asks for the window to be
 * hidden through hide_dialog. The windows are created once, so closing one must only hide it.
 * Raising one moves it over the main window, brings it to the front and puts the focus back on its
 * safe button.
 */
#include "app/confirm_dialogs.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "panels/title_room.h"

namespace {

class confirm_dialog_window : public wxDialog {
public:
    confirm_dialog_window(wxWindow* parent, kest_confirm_dialog which, kest_exit_confirmation& answers)
        : wxDialog(parent, wxID_ANY, wxString::FromUTF8(kest_confirm_texts(which).title), wxDefaultPosition,
                   wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog"),
          which_(which),
          answers_(answers) {
        const kest_confirm_dialog_texts& texts = kest_confirm_texts(which);
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(texts.text), wxDefaultPosition, wxDefaultSize,
                                     wxALIGN_CENTRE_HORIZONTAL),
                    0, wxALIGN_CENTER | wxALL, 10);
        auto* row = new wxStdDialogButtonSizer();
        add_button(row, wxID_OK, texts.affirmative, kest_confirm_button::affirmative);
        add_button(row, wxID_NO, texts.negative, kest_confirm_button::negative);
        add_button(row, wxID_CANCEL, texts.cancel, kest_confirm_button::cancel);
        // The row lays out its buttons in Realize, so they must all be added before it.
        // safe_button() likewise reads the array that add_button fills.
        row->Realize();
        safe_button()->SetDefault();
        column->Add(row, 0, wxALIGN_CENTER | wxBOTTOM, 10);
        SetSizerAndFit(column);
        // The window manager cuts a title wider than the dialog ("Save and… Ormhold?").
        int title_width = kest_title_bar_width(*this, GetTitle());
        if (GetSize().GetWidth() < title_width) {
            SetMinSize(wxSize(title_width, GetSize().GetHeight()));
            SetSize(wxSize(title_width, GetSize().GetHeight()));
        }
        // The event is not skipped, so the default close handling does not run; the window is
        // hidden by the cancel answer and its pointer stays good for the next raise.
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { answers_.button_pressed(which_, kest_confirm_button::cancel); });
    }

    // The button Enter presses. The toolkit would focus the first of the row,
    // which on this desktop is the risky "No" place ("Exit Program").
    wxButton* safe_button() const { return buttons_[static_cast<int>(kest_confirm_texts(which_).safe_default)]; }

private:
    void add_button(wxStdDialogButtonSizer* row, int id, const char* label, kest_confirm_button place) {
        // A null label leaves the place null in buttons_, so a dialog's safe_default must name a
        // place that has a label.
        if (!label) return;
        auto* button = new wxButton(this, id, wxString::FromUTF8(label));
        buttons_[static_cast<int>(place)] = button;
        row->AddButton(button);
        // Not skipped: the dialog's own OK/Cancel handling would try to end a modal loop.
        Bind(wxEVT_BUTTON, [this, place](wxCommandEvent&) { answers_.button_pressed(which_, place); }, id);
    }

    kest_confirm_dialog which_;
    kest_exit_confirmation& answers_;
    wxButton* buttons_[3] = {};  // by kest_confirm_button; null where the dialog has none
};

}  // namespace

// The windows hold a reference to confirmation_, so this object must live as long as their buttons
// can be pressed. The loop turns indexes into enum values, so the count must match the enum.
kest_confirm_dialogs::kest_confirm_dialogs(wxWindow* main_window, kest_command_dispatcher& dispatcher)
    : main_window_(main_window), confirmation_(dispatcher, *this) {
    for (int i = 0; i < kest_confirm_dialog_count; ++i) {
        dialogs_[i] = new confirm_dialog_window(main_window, static_cast<kest_confirm_dialog>(i), confirmation_);
    }
}

void kest_confirm_dialogs::raise_dialog(kest_confirm_dialog which) {
    wxDialog* shown = dialog(which);
    wxRect main = main_window_->GetRect();
    wxSize size = shown->GetSize();
    // With the main window at x 100 and 800 wide, a 300 wide dialog lands at 100 + 500 / 2 = 350.
    // A dialog wider than the main window sticks out equally on both sides.
    shown->Move(main.x + (main.width - size.GetWidth()) / 2, main.y + (main.height - size.GetHeight()) / 2);
    if (shown->IsShown()) shown->Hide();
    shown->Show();
    shown->Raise();
    // The cast holds because the constructor fills dialogs_ with this class alone.
    static_cast<confirm_dialog_window*>(shown)->safe_button()->SetFocus();
}

void kest_confirm_dialogs::hide_dialog(kest_confirm_dialog which) { dialog(which)->Hide(); }
