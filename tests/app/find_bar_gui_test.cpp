// The find bar in the real main window under Xvfb: File / Find... opens it
// over the main display (not over a channel tab the player has not clicked
// into), and the keys typed into its field by xdotool search and step.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/menu.h>

#include "app/main_display.h"
#include "app/main_window.h"
#include "display/channel_window.h"
#include "display/find_bar.h"
#include "net/main_loop.h"
#include "support/client_process.h"
#include "support/wx_test_init.h"

using namespace client_test;

TEST(find_bar_gui, find_opens_over_the_main_display_and_its_keys_step_through_matches) {
    ASSERT_TRUE(wx_test_init());
    ASSERT_EQ(server_main_startup(0, nullptr), 1);
    auto* mw = new kest_mw("Ormhold", wxDefaultPosition, wxSize(984, 728));
    mw->Show();
    wx_test_pump(400);
    kest_channel_window_panel* tab = mw->channel_window->current_channel();
    ASSERT_TRUE(tab && tab->display());

    auto choose_find = [&] {
        int id = mw->menu_bar()->FindMenuItem("File", "Find...");
        ASSERT_NE(id, wxNOT_FOUND);
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(mw);
        mw->ProcessWindowEvent(event);
        wx_test_pump(50);
    };

    mw->main_display->add_text("an orc\nanother orc\n");
    choose_find();
    kest_find_bar* main_bar = kest_find_bar::of(mw->main_display);
    EXPECT_TRUE(main_bar->is_open());
    EXPECT_FALSE(kest_find_bar::of(tab->display())->is_open());

    // Keys in the bar's field, as the player types them.
    run_command("xdotool type --delay 20 orc");
    EXPECT_TRUE(wx_test_pump_until([&] { return main_bar->status_text() == "1 of 2"; })) << main_bar->status_text();
    run_command("xdotool key Return");
    EXPECT_TRUE(wx_test_pump_until([&] { return main_bar->status_text() == "2 of 2"; })) << main_bar->status_text();
    run_command("xdotool key shift+Return");
    EXPECT_TRUE(wx_test_pump_until([&] { return main_bar->status_text() == "1 of 2"; })) << main_bar->status_text();
    EXPECT_FALSE(mw->main_display->is_following() && mw->main_display->view_position() == 0);

    // As a regular expression, an unfinished group shows RE2's error in the bar.
    auto* regex = dynamic_cast<wxCheckBox*>(main_bar->FindWindow("findRegex"));
    ASSERT_NE(regex, nullptr);
    regex->SetValue(true);
    wxCommandEvent ticked(wxEVT_CHECKBOX, regex->GetId());
    ticked.SetEventObject(regex);
    regex->ProcessWindowEvent(ticked);
    wx_test_pump(50);
    run_command("xdotool type --delay 20 '('");
    EXPECT_TRUE(wx_test_pump_until([&] { return main_bar->status_text() == "missing ): orc("; }))
        << main_bar->status_text();

    // Escape closes the bar, and the display follows the newest text again.
    run_command("xdotool key Escape");
    EXPECT_TRUE(wx_test_pump_until([&] { return !main_bar->is_open(); }));
    EXPECT_TRUE(mw->main_display->is_following());

    mw->Destroy();
    wx_test_pump(50);
}
