// The names the server gives popups, as the Popups menu and the window title
// show them: control characters stay out of menu labels (a tab would make
// the rest an accelerator of the whole window), and a name cut to its limit
// keeps whole UTF-8 characters (a split one turns the whole label empty).
// What the server hears keeps the name as it sent it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/menu.h>

#include "app/popup_manager.h"
#include "app/popup_window.h"
#include "config/zconfig.h"
#include "support/wx_test_init.h"

namespace {

class recording_host : public kest_button_host {
public:
    void run_command(const char* command, int32_t, bool) override { commands.push_back(command); }
    void after_button_click() override {}
    void focus_input() override {}
    bool logged_in() const override { return true; }
    std::vector<std::string> commands;
};

class popup_names_gui : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(wx_test_init());
        ZConfig::instance().use_default_preferences();
        frame = new wxFrame(nullptr, wxID_ANY, "popups", wxPoint(30, 30), wxSize(600, 300));
        menu = new wxMenu();
        auto* bar = new wxMenuBar();
        bar->Append(menu, "&Popups");
        frame->SetMenuBar(bar);
        frame->Show();
        manager = std::make_unique<kest_popup_manager>(frame, host, menu);
    }
    void TearDown() override {
        manager.reset();
        frame->Destroy();
        wx_test_pump(50);
    }

    wxMenuItem* newest_item() { return menu->FindItemByPosition(0); }

    wxFrame* frame = nullptr;
    wxMenu* menu = nullptr;
    recording_host host;
    std::unique_ptr<kest_popup_manager> manager;
};

}  // namespace

TEST_F(popup_names_gui, control_characters_stay_out_of_menu_labels_and_make_no_accelerator) {
    manager->create_window("who\tCtrl+Q", "Who is online", 20, 5, "", "");
    wxMenuItem* item = newest_item();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemLabelText(), "whoCtrl+Q");
    EXPECT_EQ(item->GetAccel(), nullptr) << "no key of the window is taken over";

    manager->create_window("a\x01&b\x7f" "c\xc2\x85" "d", "Odd", 20, 5, "", "");  // C0, DEL and C1 controls
    EXPECT_EQ(newest_item()->GetItemLabelText(), "a&bcd");

    // The item still toggles its popup, and the server hears the name it sent.
    ASSERT_TRUE(manager->handle_menu(item->GetId()));
    ASSERT_FALSE(host.commands.empty());
    EXPECT_EQ(host.commands.front(), "zclwindow open who\tCtrl+Q");
    EXPECT_TRUE(manager->find_window("who\tCtrl+Q")->IsShown());
}

TEST_F(popup_names_gui, names_and_titles_cut_to_their_limits_keep_whole_characters) {
    std::string name = std::string(popup_geometry::max_name - 1, 'n') + "\xc3\xa9";  // the é straddles the limit
    std::string title = std::string(199, 't') + "\xc3\xa9";
    manager->create_window(name, title, 20, 5, "", "");
    EXPECT_EQ(newest_item()->GetItemLabelText(), std::string(popup_geometry::max_name - 1, 'n'));
    kest_popup_window* window = manager->find_window(std::string(popup_geometry::max_name - 1, 'n'));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetTitle(), std::string(199, 't'));
}
