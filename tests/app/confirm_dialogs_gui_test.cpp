// The confirmation dialogs on the real main window under Xvfb: what each
// shows, its default (Enter) button, where it appears, that raising it again keeps one dialog centred
// over the main window, that its buttons and close box reach the decisions,
// and that closing the window while not connected exits without asking.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include "app/confirm_dialogs.h"
#include "app/main_display.h"
#include "app/main_window.h"
#include "session/game_session.h"
#include "app/session_window_mw.h"
#include "support/text_helpers.h"
#include "support/wx_test_init.h"

namespace {

using dialog = kest_confirm_dialog;

// One main window serves the whole suite, so its position and its dialogs carry over from test to
// test. Each test therefore leaves the dialogs hidden, and the test that closes the window has to
// run last.
class confirm_dialogs_gui : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A failed assertion returns here with mw still null, which the teardown checks for.
        ASSERT_TRUE(wx_test_init());
        mw = new kest_mw("Ormhold", wxPoint(40, 30), wxSize(984, 728));
        mw->Show();
        wx_test_pump(400);
    }
    static void TearDownTestSuite() {
        // wx deletes a top-level window later, from its event loop, hence Destroy instead of
        // delete and the pump after it.
        if (mw) mw->Destroy();
        wx_test_pump(50);
    }

    // Returns the dialog whether or not it is on screen; callers ask IsShown() themselves.
    static wxDialog* shown(dialog which) { return mw->confirm_dialogs()->dialog(which); }

    // Centred over the main window, as the frame and the dialog report their outer rectangles.
    static void expect_centred(wxDialog* box) {
        wxRect main = mw->GetRect();
        wxRect rect = box->GetRect();
        // With the main window at x 40 and 984 wide, a dialog 400 wide belongs at 40 + 584 / 2 =
        // 332. The tolerance of one pixel covers the half lost when the difference is odd.
        EXPECT_NEAR(rect.x, main.x + (main.width - rect.width) / 2, 1) << box->GetTitle();
        EXPECT_NEAR(rect.y, main.y + (main.height - rect.height) / 2, 1) << box->GetTitle();
    }

    // Sends the button the event a click would produce. The handlers run before this returns, and
    // a missing button ends only this helper, not the calling test.
    static void press(wxDialog* box, int id) {
        wxWindow* button = box->FindWindow(id);
        ASSERT_NE(button, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
    }

    static kest_mw* mw;
};

kest_mw* confirm_dialogs_gui::mw = nullptr;

// A missing button gives an empty string, which is how the table below states that a dialog has no
// third button. The label keeps its "&" mnemonic mark.
std::string label_of(wxDialog* box, int id) {
    wxWindow* button = box->FindWindow(id);
    return button ? std::string(button->GetLabel().utf8_str()) : std::string();
}

// Returns the first static text among the direct children, or an empty string if there is none.
std::string text_of(wxDialog* box) {
    for (wxWindow* child : box->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child)) return std::string(text->GetLabel().utf8_str());
    }
    return std::string();
}

}  // namespace

TEST_F(confirm_dialogs_gui, each_dialog_shows_its_title_text_and_buttons_over_the_main_window) {
    struct dialog_case {
        dialog which;
        const char* title;
        const char* text;
        const char* affirmative;
        const char* negative;  // "" when the dialog has none
        int safe;              // the button Enter presses: never the one that leaves the game
    };
    // The affirmative button is wxID_OK and the negative one wxID_NO. Where OK would abandon a new
    // character, as in the two newbie dialogs, Enter must fall on Cancel; where OK logs off
    // properly, it is the default itself.
    const dialog_case cases[] = {
        {dialog::disconnect, "Disconnect Warning",
         "You are currently connected to the game.\n\nIf possible, you should 'recall' and 'quit'\nto log off your "
         "character instead of disconnecting.\nOtherwise, your character may be stranded in\nthe game world without "
         "you controlling it.\n\nTo try to log off the game, click the 'Logoff' button.\nIf you really just want to "
         "disconnect, click 'Disconnect'.",
         "&Logoff", "&Disconnect", wxID_OK},
        {dialog::newbie_disconnect, "Disconnect Warning",
         "If you disconnect now, your new character may be lost!\n\nAre you sure?", "&Disconnect", "", wxID_CANCEL},
        {dialog::newbie_quit, "Quit Ormhold?",
         "Your new character is not yet fully created.\nIf you quit now, your work may be lost.\n\nAre you sure?",
         "&Quit", "", wxID_CANCEL},
        {dialog::pgm_exit, "Logoff Warning", "You are currently connected to the game.\n\nLog off and save your character?",
         "&Logoff", "&Exit Program", wxID_OK},
        {dialog::save_quit, "Save and Leave Ormhold?", "Log off and save your character?", "&Save and Quit", "", wxID_OK},
    };
    for (const dialog_case& c : cases) {
        wxDialog* box = shown(c.which);
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->IsShown()) << "made hidden: " << c.title;
        mw->confirm_dialogs()->raise_dialog(c.which);
        wx_test_pump(200);
        EXPECT_TRUE(box->IsShown()) << c.title;
        // A modal dialog would hold up raise_dialog until it was answered, and the checks here
        // could not run.
        EXPECT_FALSE(box->IsModal()) << c.title;
        EXPECT_EQ(box->GetTitle(), wxString::FromUTF8(c.title));
        EXPECT_EQ(box->GetName(), "dialog");
        EXPECT_EQ(text_of(box), c.text) << c.title;
        EXPECT_EQ(label_of(box, wxID_OK), c.affirmative) << c.title;
        EXPECT_EQ(label_of(box, wxID_NO), c.negative) << c.title;
        EXPECT_EQ(label_of(box, wxID_CANCEL), "&Cancel") << c.title;
        expect_centred(box);
        EXPECT_EQ(box->GetDefaultItem(), box->FindWindow(c.safe)) << c.title;
        // Also clears the screen for the next case.
        press(box, wxID_CANCEL);
        wx_test_pump(100);
        EXPECT_FALSE(box->IsShown()) << "Cancel hides " << c.title;
    }
}

TEST_F(confirm_dialogs_gui, raising_a_shown_dialog_again_keeps_one_centred_over_the_main_window) {
    kest_confirm_dialogs& dialogs = *mw->confirm_dialogs();
    wxDialog* box = shown(dialog::save_quit);
    dialogs.raise_dialog(dialog::save_quit);
    wx_test_pump(200);
    // Both windows are moved, so the old position cannot pass: the second raise has to centre the
    // dialog again, using where the main window is now.
    box->Move(0, 0);
    mw->Move(120, 90);
    wx_test_pump(200);
    dialogs.raise_dialog(dialog::save_quit);
    wx_test_pump(200);
    EXPECT_TRUE(box->IsShown());
    expect_centred(box);
    // wxTopLevelWindows lists every top-level window of the program, so a second dialog made by
    // the repeated raise would be counted too.
    int with_title = 0;
    for (wxWindow* window : wxTopLevelWindows) {
        if (window->IsShown() && window->GetLabel() == "Save and Leave Ormhold?") ++with_title;
    }
    EXPECT_EQ(with_title, 1);
    box->Close();  // the close box
    wx_test_pump(100);
    EXPECT_FALSE(box->IsShown()) << "the close box only hides the dialog";
    // Dismissing the question must not count as agreeing to quit.
    EXPECT_FALSE(mw->shutdown_countdown().running());
}

TEST_F(confirm_dialogs_gui, file_disconnect_while_not_connected_says_so_without_a_dialog) {
    wxMenuBar* bar = mw->menu_bar();
    // The id is looked up by menu and item label, then sent as the event that choosing the item
    // would cause.
    int id = bar->FindMenuItem("&File", "&Disconnect");
    ASSERT_TRUE(bar->IsEnabled(id));
    wxCommandEvent choose(wxEVT_MENU, id);
    choose.SetEventObject(mw);
    mw->ProcessWindowEvent(choose);
    wx_test_pump(100);
    // The cast relies on the dialogs being numbered from 0 up to the count.
    for (int i = 0; i < kest_confirm_dialog_count; ++i) EXPECT_FALSE(shown(static_cast<dialog>(i))->IsShown());
    std::string path = "/tmp/ormhold_confirm_plain_" + std::to_string(getpid()) + ".txt";
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // The message goes to the main display, so its text is written to a file and read back. The
    // file is closed first, because buffered output may not reach it until then.
    mw->main_display->write_plain_log(file);
    fclose(file);
    EXPECT_NE(read_whole_file(path).find("\n\nYou are not connected to the server.\n"), std::string::npos);
    unlink(path.c_str());
}

// Last: the window goes away.
TEST_F(confirm_dialogs_gui, closing_the_window_while_not_connected_exits_without_a_dialog) {
    // The precondition for this path: while connected, closing is a matter for the logoff warning.
    ASSERT_FALSE(mw->session()->is_connected());
    mw->Close();
    // Close() runs its handler before returning, so the countdown can be checked without pumping
    // events.
    EXPECT_TRUE(mw->shutdown_countdown().running());
    for (int i = 0; i < kest_confirm_dialog_count; ++i) EXPECT_FALSE(shown(static_cast<dialog>(i))->IsShown());
    EXPECT_TRUE(wx_test_pump_until([] { return kest_main_window() == nullptr; })) << "the countdown ran out";
    // The window is already deleted, so the pointer is cleared to keep the suite's teardown from
    // calling Destroy on it.
    mw = nullptr;
}
