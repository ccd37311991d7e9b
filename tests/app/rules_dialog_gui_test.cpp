// Preferences / Rules... under Xvfb: the list shows the character's rules,
// the test field shows what a sample line becomes, the buttons and check
// boxes change the list, and OK stores it in the configuration (Cancel not).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/rules_dialog.h"
#include "config/zconfig.h"
#include "support/wx_test_init.h"

namespace {

// Built afresh on each call, so tests can compare the stored rules with an unchanged original. The
// order matters: list positions 0, 1 and 2 are the alias, the highlight and the gag.
std::vector<kest_player_rule> starting_rules() {
    kest_player_rule alias;
    alias.kind = kest_rule_kind::alias;
    alias.name = alias.pattern = "kd";
    alias.text = "kill $1";
    kest_player_rule rat;
    rat.name = rat.pattern = "rat";
    rat.foreground = 0xff0000;
    kest_player_rule gag;
    gag.kind = kest_rule_kind::gag;
    gag.name = gag.pattern = "spam";
    return {alias, rat, gag};
}

// Each test gets a shown, non-modal dialog filled from the rules stored just before it was made.
// Controls are found by window name, and the helpers send events straight to them, so handlers
// have finished when a helper returns.
class rules_dialog_gui : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(wx_test_init());
        ZConfig::instance().set_player_rules(starting_rules());
        dialog = kest_make_rules_dialog(nullptr);
        dialog->Show();
        wx_test_pump(200);
        list = dynamic_cast<wxCheckListBox*>(dialog->FindWindow("rule list"));
        sample = dynamic_cast<wxTextCtrl*>(dialog->FindWindow("rule test line"));
        result = dynamic_cast<wxStaticText*>(dialog->FindWindow("rule test result"));
        ASSERT_TRUE(list && sample && result);
    }
    void TearDown() override {
        // Destroy() defers deleting a top-level window to idle time, so the events are pumped
        // afterwards to let it go.
        dialog->Destroy();
        wx_test_pump(50);
        ZConfig::instance().set_player_rules({});
    }

    // Searches the dialog's direct children only. The label must match with its mnemonic mark, as
    // in "Move &Up"; a label that is not found fails the test but does not stop it.
    void press(const wxString& label) {
        for (wxWindow* child : dialog->GetChildren()) {
            auto* button = dynamic_cast<wxButton*>(child);
            if (!button || button->GetLabel() != label) continue;
            wxCommandEvent click(wxEVT_BUTTON, button->GetId());
            click.SetEventObject(button);
            button->ProcessWindowEvent(click);
            return;
        }
        ADD_FAILURE() << "no button " << label;
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (unsigned i = 0; i < list->GetCount(); ++i)
            out.push_back((list->IsChecked(i) ? "[x] " : "[ ] ") + std::string(list->GetString(i).utf8_str()));
        return out;
    }
    void toggle(unsigned item) {
        // Check() changes the box without sending an event, so the event a click would cause is
        // sent by hand below.
        list->Check(item, !list->IsChecked(item));
        wxCommandEvent event(wxEVT_CHECKLISTBOX, list->GetId());
        event.SetInt(static_cast<int>(item));
        event.SetEventObject(list);
        list->ProcessWindowEvent(event);
    }

    wxDialog* dialog = nullptr;
    wxCheckListBox* list = nullptr;
    wxTextCtrl* sample = nullptr;
    wxStaticText* result = nullptr;
};

TEST_F(rules_dialog_gui, the_list_the_test_field_and_ok) {
    EXPECT_EQ(lines(), (std::vector<std::string>{"[x] Alias: kd = kill $1", "[x] Highlight: rat  #ff0000", "[x] Gag: spam"}));

    sample->SetValue("kd rat");
    EXPECT_EQ(std::string(result->GetLabel().utf8_str()),
              "Typed: sends \"kill rat\".\nReceived: shown as \"kd [rat](#ff0000)\".");
    // Switching the highlight off shows at once in the test field.
    toggle(1);
    EXPECT_EQ(std::string(result->GetLabel().utf8_str()), "Typed: sends \"kill rat\".\nReceived: shown as \"kd rat\".");

    // The gag moves from position 2 to 1, which pushes the highlight down to 2. Selecting 2 again
    // therefore deletes the highlight and leaves the alias and the gag.
    list->SetSelection(2);
    press("Move &Up");
    list->SetSelection(2);
    press("&Delete");
    EXPECT_EQ(lines(), (std::vector<std::string>{"[x] Alias: kd = kill $1", "[x] Gag: spam"}));
    // Nothing is stored before OK.
    EXPECT_EQ(ZConfig::instance().get_player_rules(), starting_rules());

    wxWindow* ok = dialog->FindWindow(wxID_OK);
    ASSERT_NE(ok, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    click.SetEventObject(ok);
    ok->ProcessWindowEvent(click);
    std::vector<kest_player_rule> stored = ZConfig::instance().get_player_rules();
    // An assertion that stops the test, because the lines below index into the vector.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], starting_rules()[0]);
    EXPECT_EQ(stored[1], starting_rules()[2]);
}

}  // namespace
