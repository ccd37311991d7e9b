// The popup windows and button bars in the client's real main window, played
// against the development server: the server's popup opens and closes by its
// button, the Popups menu and Control and a digit, and hears of each change;
// diverted text fills it; its place is remembered; the server cannot make
// more popups, larger windows or off-screen windows than the screen allows;
// the hint, direction and function-key buttons send their commands, and a
// server-set hint button cannot run a client command that writes files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <wx/menu.h>
#include <wx/time.h>

#include "app/command_host_mw.h"
#include "app/input_window.h"
#include "app/main_display.h"
#include "app/main_window.h"
#include "app/popup_manager.h"
#include "app/popup_window.h"
#include "app/session_window_mw.h"
#include "config/config_directory.h"
#include "config/zconfig.h"
#include "core/string_buffer.h"
#include "devserver/server_process.h"
#include "panels/direction_buttons.h"
#include "panels/fkey_buttons.h"
#include "panels/hint_buttons.h"
#include "panels/shared_fonts.h"
#include "support/log_capture.h"
#include "support/text_helpers.h"
#include "support/wx_test_init.h"

namespace {

std::string display_text(const kest_textctrl_model& display) {
    std::string text;
    for (int32_t line = 0; line <= display.last_line(); ++line) text += display.line_text(line) + "\n";
    return text;
}

// A left button press on a self-drawn button, as the toolkit delivers it.
void press(wxWindow* button) {
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(down);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(up);
}

void choose_menu_item(kest_mw* mw, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(mw);
    mw->ProcessWindowEvent(event);
}

const char* scenario =
    "wait_message versioninfo\n"
    "send kvp key=login kvalue=Zed\n"
    "send kvp key=dirs int_value=17\n"
    "send popup_window_create name=who display_name=\"Who is online\" width=40 height=12 command=who\n"
    "send hint button_number=1 display_string=Look action_string=look tt_string=\"Look around.\"\n"
    "send hint button_number=2 display_string=Steal action_string=\"//debugfilename STOLEN\"\n"
    "send fkey button_number=3 display_string=\"kill dummy\"\n"
    "timeout 600000\n"
    "wait_command who\n"
    "text \";sdivert;who;edivert;  Zed, level 1\\n  Ann, level 3\\n;tundivert;(The list is in the Who window.)\\n\"\n"
    "wait_command never\n";

class popups_and_buttons : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
        setenv("APPDATA", home.path.c_str(), 1);
        kest_string_buffer reason;
        ASSERT_TRUE(kest_client_cd_to_config_directory("Ormhold", reason)) << reason.text();
        std::string script = home + "/scenario.txt";
        std::ofstream(script) << scenario;
        server = std::make_unique<server_process>(
            std::vector<std::string>{"--script", script, "--record", record, "--handshake-timeout-ms", "20000"});
        ASSERT_GT(server->port, 0) << server->log();
        setenv("ORMHOLD_GAME_HOST", "127.0.0.1", 1);
        setenv("ORMHOLD_GAME_PORT", std::to_string(server->port).c_str(), 1);
        ASSERT_TRUE(wx_test_init());
        ASSERT_EQ(server_main_startup(0, nullptr), 1);
        mw = new kest_mw("Ormhold", wxDefaultPosition, wxSize(984, 728));
        mw->Show();
        ASSERT_TRUE(wx_test_pump_until([&] { return mw->login_state == 2 && !popups().bar_buttons().empty(); }, 40000))
            << server->log();
        ASSERT_TRUE(wx_test_pump_until([&] { return mw->fkey_manager->button(3)->assigned(); }, 10000));
    }
    void TearDown() override {
        if (mw) mw->Destroy();
        wx_test_pump(300);
    }

    kest_popup_manager& popups() { return *mw->popup_manager; }
    std::string recorded() { return read_whole_file(record); }
    bool server_got(const std::string& line, size_t times = 1) {
        return wx_test_pump_until([&] { return count_of(recorded(), "\"text\":\"" + line + "\\n\"") >= times; }, 10000);
    }
    wxMenu* popups_menu() { return mw->menu_bar()->GetMenu(mw->menu_bar()->FindMenu("&Popups")); }

    scratch_dir home;
    std::string record = home + "/record.jsonl";
    std::unique_ptr<server_process> server;
    kest_mw* mw = nullptr;
};

}  // namespace

TEST_F(popups_and_buttons, a_popup_opens_and_closes_every_way_and_the_server_hears_each_change) {
    kest_popup_button* button = popups().bar_buttons().front();
    kest_popup_window* window = button->target();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->IsShown()) << "a popup starts closed";
    EXPECT_EQ(window->GetTitle(), "Who is online");
    EXPECT_EQ(window->GetName(), "popup window Who is online");
    EXPECT_EQ(window->display()->GetName(), "popup window Who is online display");
    wxMenuItem* item = popups_menu()->FindItem(kest_popup_manager::first_item_id);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemLabelText(), "who");
    EXPECT_EQ(popups_menu()->FindItem(kest_popup_manager::placeholder_id), nullptr) << "the placeholder went";
    EXPECT_NE(popups_menu()->FindItem(kest_popup_manager::reset_positions_id), nullptr);

    // The same name again changes nothing.
    mw->session()->create_popup_window("who", "Another title", 5, 5, "", "menuonly");
    EXPECT_EQ(popups().bar_buttons().size(), 1u);
    EXPECT_TRUE(popups().menu_only_buttons().empty());
    EXPECT_EQ(window->GetTitle(), "Who is online");

    // Its button opens it: the server hears of it, the open command runs, and the diverted answer fills it.
    press(button);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(button->state(), KEST_BUTTON_DOWN);
    EXPECT_TRUE(item->IsChecked());
    EXPECT_TRUE(server_got("zclwindow open who"));
    EXPECT_TRUE(server_got("who"));
    EXPECT_TRUE(wx_test_pump_until([&] { return display_text(*window->display()).find("Ann, level 3") != std::string::npos; }, 10000))
        << display_text(*window->display()) << "\n--- main:\n" << display_text(*mw->main_display) << server->log();
    EXPECT_EQ(display_text(*mw->main_display).find("Ann, level 3"), std::string::npos) << "diverted, not shown in the main display";
    EXPECT_TRUE(wx_test_pump_until([&] { return display_text(*mw->main_display).find("(The list is in the Who window.)") != std::string::npos; }, 5000));

    // The menu item closes it.
    choose_menu_item(mw, kest_popup_manager::first_item_id);
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(button->state(), KEST_BUTTON_UP);
    EXPECT_FALSE(item->IsChecked());
    EXPECT_TRUE(server_got("zclwindow close who"));

    // Control-1 opens the first popup while logged in.
    kest_main_input_window()->host().toggle_popup(1);
    EXPECT_TRUE(window->IsShown());
    EXPECT_TRUE(server_got("zclwindow open who", 2));
    kest_main_input_window()->host().toggle_popup(2);  // beyond the last popup: nothing
    EXPECT_TRUE(window->IsShown());

    // The close box only hides it, and the server hears of it.
    EXPECT_FALSE(window->Close());
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(popups().bar_buttons().front()->target(), window);
    EXPECT_TRUE(server_got("zclwindow close who", 2));
}

TEST_F(popups_and_buttons, popup_places_are_remembered_kept_on_screen_and_capped) {
    log_capture log;
    debug_level = 2;
    int display_width = 0, display_height = 0;
    wxDisplaySize(&display_width, &display_height);

    // Width and height 0 give 80 x 24 characters; "nowrap noscroll" keep the scroll bar away; "menuonly" has no button.
    mw->session()->create_popup_window("inventory", "Inventory", 0, 0, "", "nowrap noscroll menuonly");
    ASSERT_EQ(popups().menu_only_buttons().size(), 1u);
    kest_popup_button* menu_only = popups().menu_only_buttons().front();
    EXPECT_FALSE(menu_only->IsShown());
    kest_popup_window* inventory = menu_only->target();
    EXPECT_FALSE(inventory->display()->scrollbar_visible());
    const kest_font& font = get_text_font();
    int32_t line = font.glyph_height('M');
    EXPECT_EQ(inventory->GetClientSize(), wxSize(80 * font.glyph_width('M'), 24 * line + line / 2));
    EXPECT_EQ(popups_menu()->FindItem(kest_popup_manager::first_item_id + 1)->GetItemLabelText(), "inventory");

    // A window moved past the screen's right edge opens at x = 48.
    inventory->Move(display_width - 5, 100);
    kest_main_input_window()->host().toggle_popup(2);  // the bar's popups first, then the menu-only ones
    EXPECT_TRUE(inventory->IsShown());
    EXPECT_EQ(inventory->GetPosition(), wxPoint(48, 100));
    EXPECT_NE(log.text().find("Warning in kest_popup_button::toggle_state(), X value"), std::string::npos);

    // A remembered place and size beyond the screen (a larger screen, a hand-edited file) are brought onto it.
    popup_geometry far;
    far.name = "far";
    far.x = display_width + 500;
    far.y = display_height + 500;
    far.width = display_width * 3;
    far.height = display_height * 3;
    ZConfig::instance().set_popup_geometry(far);
    mw->session()->create_popup_window("far", "Far away", 4000000, 4000000, "", "");
    kest_popup_window* far_window = popups().find_window("far");
    ASSERT_NE(far_window, nullptr);
    EXPECT_EQ(far_window->GetPosition(), wxPoint(48, 48));
    EXPECT_LE(far_window->GetSize().GetWidth(), display_width);
    EXPECT_LE(far_window->GetSize().GetHeight(), display_height);

    // The place a popup was moved to is stored with the character and comes back with the popup.
    kest_popup_window* who = popups().find_window("who");
    EXPECT_EQ(ZConfig::instance().get_popup_geometry("who").width, 0) << "no pixel size before the player sizes it";
    popups().toggle_state(who->controller());
    ASSERT_TRUE(who->IsShown());
    who->SetSize(333, 222);
    wx_test_pump(200);
    who->Move(300, 200);
    mw->session()->destroy_all_popups();
    EXPECT_EQ(ZConfig::instance().get_popup_geometry("who").width, 333);
    EXPECT_EQ(ZConfig::instance().get_popup_geometry("who").height, 222);
    EXPECT_TRUE(popups().bar_buttons().empty());
    EXPECT_NE(popups_menu()->FindItem(kest_popup_manager::placeholder_id), nullptr) << "the menu is rebuilt";
    EXPECT_EQ(popups_menu()->FindItem(kest_popup_manager::first_item_id), nullptr);
    ZConfig::instance().save_character_config_file();
    std::string saved = read_whole_file(home + "/Ormhold/char_configs/Zed.cfg");
    size_t entry = saved.find("<name>who</name>");
    ASSERT_NE(entry, std::string::npos) << saved;
    EXPECT_EQ(saved.find("<x>300</x>", entry), saved.find("<x>", entry)) << saved;
    EXPECT_EQ(saved.find("<y>200</y>", entry), saved.find("<y>", entry)) << saved;
    mw->session()->create_popup_window("who", "Who is online", 40, 12, "who", "");
    EXPECT_EQ(popups().find_window("who")->GetPosition(), wxPoint(300, 200));
    EXPECT_EQ(popups().find_window("who")->GetSize(), wxSize(333, 222));

    // Sixteen popups get menu items; a seventeenth keeps its button but gets none.
    mw->session()->destroy_all_popups();
    for (int i = 1; i <= 17; ++i)
        mw->session()->create_popup_window("p" + std::to_string(i), "Popup " + std::to_string(i), 10, 4, "", "");
    // Popups without a stored place open one below and right of the other, not all on one spot.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(popups().find_window("p" + std::to_string(i))->GetPosition(), wxPoint(16 + 32 * i, 16 + 32 * i));
    EXPECT_EQ(popups_menu()->FindItem(kest_popup_manager::first_item_id + 15)->GetItemLabelText(), "p16");
    EXPECT_EQ(popups_menu()->FindItem(popups_menu()->FindItem("p17")), nullptr);
    EXPECT_EQ(popups().bar_buttons().size(), 17u);
    EXPECT_NE(log.text().find("kest_mw::add_popup_menu_item : too many popup windows!"), std::string::npos);
    // And the server cannot make more than the cap.
    for (int i = 18; i <= kest_popup_manager::max_popups + 5; ++i)
        mw->session()->create_popup_window("p" + std::to_string(i), "Popup", 10, 4, "", "");
    EXPECT_EQ(static_cast<int32_t>(popups().bar_buttons().size()), kest_popup_manager::max_popups);
}

TEST_F(popups_and_buttons, output_aimed_at_a_popup_that_is_destroyed_returns_to_the_main_display) {
    ASSERT_TRUE(mw->session()->select_popup_output("who", false));
    EXPECT_NE(mw->session()->output_display(), mw->main_display);
    mw->session()->destroy_all_popups();
    EXPECT_EQ(mw->session()->output_display(), mw->main_display);
    mw->session()->write_output_text("after the popup went\n", 21);
    EXPECT_NE(display_text(*mw->main_display).find("after the popup went"), std::string::npos);
}

TEST_F(popups_and_buttons, buttons_send_their_commands_and_server_commands_cannot_write_files) {
    log_capture log;
    // The room's exits 0x11 light north and south only; the keypad is enabled.
    kest_direction_buttons& keypad = *mw->direction_buttons;
    EXPECT_TRUE(keypad.button(KEST_DIR_N)->lit());
    EXPECT_TRUE(keypad.button(KEST_DIR_S)->lit());
    EXPECT_FALSE(keypad.button(KEST_DIR_E)->lit());
    EXPECT_TRUE(keypad.button(KEST_DIR_OUT)->lit());
    press(keypad.button(KEST_DIR_N));
    EXPECT_TRUE(server_got("north"));

    // A hint button sends its command as typed.
    kest_command_button* look = mw->hint_buttons->button(1);
    EXPECT_EQ(look->label(), "Look");
    EXPECT_EQ(look->tooltip_text(), "Look around.");
    press(look);
    EXPECT_TRUE(server_got("look"));

    // A server-set client command that writes files is dropped with a warning.
    press(mw->hint_buttons->button(2));
    wx_test_pump(300);
    EXPECT_FALSE(std::filesystem::exists(home + "/Ormhold/STOLEN"));
    EXPECT_NE(log.text().find("dropped '//debugfilename STOLEN' from the server"), std::string::npos) << log.text();
    EXPECT_EQ(count_of(recorded(), "debugfilename"), 0u);

    // A disabled hint button does nothing.
    size_t lines_before = count_of(recorded(), "\"service\":\"text_block\"");
    press(mw->hint_buttons->button(7));
    wx_test_pump(300);
    EXPECT_EQ(count_of(recorded(), "\"service\":\"text_block\""), lines_before);

    // The function-key button shows its binding and sends the key's own command.
    kest_fkey_button* f3 = mw->fkey_manager->button(3);
    EXPECT_TRUE(f3->assigned());
    const kest_fkey_lines& lines = f3->lines();
    EXPECT_EQ(lines.first + (lines.second.empty() ? "" : " " + lines.second), "kill dummy")
        << "on one line or broken at the blank";
    press(f3);
    EXPECT_TRUE(server_got("f03"));
}
