// The automap in the real main window under Xvfb: where it is placed for each
// layout and docking, the Maps menu's switches and sizes, the "automap"
// command, and the session's map data reaching it.
#include <gtest/gtest.h>

#include <string>

#include <wx/menu.h>

#include "app/input_window.h"
#include "app/main_display.h"
#include "app/main_window.h"
#include "app/session_window_mw.h"
#include "automap/automap_display.h"
#include "automap/automap_frame.h"
#include "config/zconfig.h"
#include "net/main_loop.h"
#include "panels/title_room.h"
#include "support/wx_test_init.h"

namespace {

// Keeps one main window alive for the whole suite and drives it through four entrances: menu
// events, direct settings, typed commands and session calls. Each test then reads the outcome from
// the stored configuration, the map's model and the widgets' parents, positions and sizes. Tests
// leave the map off, undocked or resized, so SetUp puts it back to shown, docked, Left Bottom and
// medium before each one. Layout changes are given a pump before geometry is read.
class main_window_automap_gui : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(wx_test_init());
        // A failed assertion here returns before mw is assigned, which is why TearDownTestSuite
        // checks it for null.
        ASSERT_EQ(server_main_startup(0, nullptr), 1);
        mw = new kest_mw("Ormhold", wxDefaultPosition, wxSize(984, 728));
        mw->Show();
        wx_test_pump(400);
    }
    static void TearDownTestSuite() {
        if (mw) mw->Destroy();
        wx_test_pump(50);
    }
    // The configuration is a singleton that outlives each test, so the starting state has to be
    // set in full here.
    void SetUp() override {
        config().set_automap_display(true);
        config().set_automap_docked(true);
        config().set_current_layout(KEST_LAYOUT_LEFT_BOTTOM);
        choose("Medium Map");
        wx_test_pump(100);
    }

    static ZConfig& config() { return ZConfig::instance(); }
    static kest_automap_display* map() { return mw->automap_display; }
    static int menu_id(const char* label) {
        return mw->menu_bar()->FindMenuItem(wxString::FromUTF8("&Maps"), wxString::FromUTF8(label));
    }
    // The event is handled before this returns, so settings can be read at once. The item's
    // enabled state is not looked at. A label that is not found ends only this helper; the calling
    // test goes on.
    static void choose(const char* label) {
        int id = menu_id(label);
        ASSERT_NE(id, wxNOT_FOUND) << label;
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(mw);
        mw->ProcessWindowEvent(event);
    }

    static kest_mw* mw;
};

kest_mw* main_window_automap_gui::mw = nullptr;

TEST_F(main_window_automap_gui, map_sizes_from_the_menu_are_odd_bounded_and_stored) {
    struct size_step {
        const char* item;
        int cell_size;
    };
    // The steps form a chain, each starting from the size before it: 13 + 2 = 15, then 7 - 2 = 5.
    // The second decrease stays at 5, the lower bound, so reordering the rows changes the expected
    // sizes.
    const size_step steps[] = {{"Big Map", 13},         {"Increase Map Size", 15}, {"Small Map", 7},
                               {"Decrease Map Size", 5}, {"Decrease Map Size", 5},  {"Medium Map", 9}};
    for (const size_step& step : steps) {
        choose(step.item);
        wx_test_pump(60);
        EXPECT_EQ(map()->model().cell_size(), step.cell_size) << step.item;
        EXPECT_EQ(config().get_automap_size(), step.cell_size) << step.item;
        // At cell size 9 the side is 18 * 9 + 3 = 165, so the renderer is 165 x 165 and the whole
        // map 167 x 188. At 13 they are 237 x 237 and 239 x 260.
        int side = 18 * step.cell_size + 3;
        EXPECT_EQ(map()->GetSize(), wxSize(side + 2, side + 23)) << step.item;
        EXPECT_EQ(map()->renderer()->GetSize(), wxSize(side, side)) << step.item;
    }
    // A size from a hand-edited file or a command cannot make a huge map.
    mw->set_automap_size(400);
    // Both the model and the stored setting must hold the bounded size; storing 400 would bring
    // the huge number back from the configuration.
    EXPECT_EQ(map()->model().cell_size(), kest_automap_model::max_cell_size);
    EXPECT_EQ(config().get_automap_size(), kest_automap_model::max_cell_size);
}

TEST_F(main_window_automap_gui, the_map_is_placed_for_each_layout_and_docking) {
    wxSize client = mw->GetClientSize();
    wxSize own = map()->own_size();  // 167 x 188 at the medium size

    // Left Bottom: in the main window's left column at the bottom; the text starts right of it.
    EXPECT_EQ(map()->GetParent(), mw);
    EXPECT_TRUE(map()->IsShown());
    // The map keeps 2 pixels free at the left and below, so its y is the client height minus 190.
    // The text starts at 167 + 4 = 171, which leaves 2 pixels on each side of the map.
    EXPECT_EQ(map()->GetPosition(), wxPoint(2, client.GetHeight() - own.GetHeight() - 2));
    EXPECT_EQ(mw->main_display->GetPosition().x, own.GetWidth() + 4);

    config().set_current_layout(KEST_LAYOUT_LEFT_TOP);
    wx_test_pump(100);
    EXPECT_EQ(map()->GetParent(), mw);
    EXPECT_EQ(map()->GetPosition(), wxPoint(2, 2));

    // Embedded: in the text display's top-right corner, two cells in.
    config().set_current_layout(KEST_LAYOUT_EMBEDDED);
    wx_test_pump(100);
    // The parent changes with this layout, so the position below is relative to the text display
    // and no longer to the main window.
    EXPECT_EQ(map()->GetParent(), mw->main_display);
    EXPECT_TRUE(map()->IsShown());
    int display_width = mw->main_display->GetClientSize().GetWidth();
    EXPECT_EQ(map()->GetPosition(), wxPoint(display_width - own.GetWidth() - 18, 18));
    EXPECT_EQ(mw->main_display->GetPosition().x, 0);

    // Undocked: alone in the "Ormhold Map" window, which takes its height and
    // is wide enough for its whole title, the map centred across it.
    choose("Docked Map");
    wx_test_pump(100);
    EXPECT_EQ(config().get_automap_docked(), 0);
    EXPECT_EQ(map()->GetParent(), mw->automap_frame);
    EXPECT_TRUE(mw->automap_frame->IsShown());
    EXPECT_EQ(mw->automap_frame->GetTitle(), "Ormhold Map");
    // The size is a parameter because the frame is checked again after the map grows. A long title
    // may make the frame wider than the map; the halved remainder rounds down, so 33 spare pixels
    // put the map at x = 16.
    auto expect_framed = [&](wxSize map_size) {
        wxSize client = mw->automap_frame->GetClientSize();
        EXPECT_EQ(client.GetHeight(), map_size.GetHeight());
        EXPECT_GE(client.GetWidth(), map_size.GetWidth());
        EXPECT_GE(mw->automap_frame->GetSize().GetWidth(), kest_title_bar_width(*mw->automap_frame, "Ormhold Map"));
        EXPECT_EQ(map()->GetPosition(), wxPoint((client.GetWidth() - map_size.GetWidth()) / 2, 0));
    };
    expect_framed(own);
    choose("Big Map");
    wx_test_pump(100);
    // The size is measured anew, since own still holds the medium size.
    expect_framed(map()->own_size());

    // Docked again: the frame goes away.
    choose("Docked Map");
    wx_test_pump(100);
    EXPECT_NE(map()->GetParent(), mw->automap_frame);
    EXPECT_FALSE(mw->automap_frame->IsShown());
}

TEST_F(main_window_automap_gui, switching_the_map_off_hides_it_and_its_size_items) {
    choose("&Automap");
    wx_test_pump(100);
    EXPECT_EQ(config().get_automap_display(), 0);
    EXPECT_FALSE(map()->IsShown());
    EXPECT_FALSE(mw->menu_bar()->IsChecked(menu_id("&Automap")));
    for (const char* item : {"Big Map", "Medium Map", "Small Map", "Increase Map Size", "Decrease Map Size"})
        EXPECT_FALSE(mw->menu_bar()->IsEnabled(menu_id(item))) << item;
    // With the map shown this x was 171, so the column must shrink when the map goes.
    EXPECT_EQ(mw->main_display->GetPosition().x, 164) << "the left column keeps only the group display's width";

    // "Docked Map" while the map is off turns it on and undocks it in one step.
    choose("Docked Map");
    wx_test_pump(100);
    EXPECT_EQ(config().get_automap_display(), 1);
    EXPECT_EQ(config().get_automap_docked(), 0);
    EXPECT_TRUE(mw->automap_frame->IsShown());
    // The size items depend on the map being shown, not on it being docked, so they are enabled
    // for the undocked map too.
    for (const char* item : {"Big Map", "Medium Map", "Small Map", "Increase Map Size", "Decrease Map Size"})
        EXPECT_TRUE(mw->menu_bar()->IsEnabled(menu_id(item))) << item;
    EXPECT_TRUE(mw->menu_bar()->IsChecked(menu_id("&Automap")));
    EXPECT_FALSE(mw->menu_bar()->IsChecked(menu_id("Docked Map")));
}

TEST_F(main_window_automap_gui, the_automap_command_switches_and_flashes_the_map) {
    config_cmd_process("automap disable");
    wx_test_pump(60);
    EXPECT_FALSE(map()->IsShown());
    // "flash" shows a hidden map and flashes its border white and black.
    config_cmd_process("automap flash");
    bool white = false, black = false;
    // One sample can show only one colour, so the two flags gather what is seen over at most 20
    // pumps. The loop ends early once both have appeared, in either order.
    for (int i = 0; i < 20 && !(white && black); ++i) {
        wx_test_pump(60);
        white = white || map()->flash_state() == 1;
        black = black || map()->flash_state() == 2;
    }
    EXPECT_TRUE(map()->IsShown());
    EXPECT_TRUE(white && black);
    config_cmd_process("automap enable");
    EXPECT_EQ(config().get_automap_display(), 1);
}

TEST_F(main_window_automap_gui, session_data_reaches_the_map_and_a_disconnect_resets_it) {
    kest_mw_session* session = mw->session();
    ASSERT_NE(session, nullptr);
    session->set_login_state(2);
    EXPECT_TRUE(map()->model().playing());
    session->set_terrain_colors({0x102030}, {0}, {0}, {0});
    // After the first character come 47 lines of twelve '@' and then 11 lines, of which only the
    // sixth is long. Its 'A', with 22 characters before it, is the only character other than '@'
    // and line ends, and room (11, 11) is expected from it.
    std::string text(1, '@');
    for (int row = 0; row < 47; ++row) text += std::string(12, '@') + "\n";
    for (int row = 0; row < 11; ++row) text += (row == 5 ? std::string(20, '@') + "@@A@" : std::string()) + "@\n";
    session->queue_map_data(text.data(), static_cast<int32_t>(text.size()));
    // There is no pump before this check, so the queued data must be in the grid when the call
    // returns.
    EXPECT_TRUE(map()->model().grid().room_present(11, 11));
    session->show_area_name("Deepway");
    session->set_combat(true);
    EXPECT_TRUE(map()->panel_state().combat);
    session->set_automap_exits(0x4);
    session->show_walk_fail(1);
    // Read without a pump in between, so 6 is the offset that the failed walk itself sets.
    EXPECT_EQ(map()->model().offset_x(), 6) << "the map jolts away from the wall to the east";

    session->reset_automap();
    session->set_login_state(0);
    EXPECT_FALSE(map()->panel_state().combat);
    EXPECT_FALSE(map()->model().grid().room_present(11, 11));
    EXPECT_FALSE(map()->model().playing());
}

}  // namespace
