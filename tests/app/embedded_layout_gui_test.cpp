// The Embedded layout in the real main window under Xvfb: the map and the
// group display stand in the text display's top-right corner, and the game
// text wraps left of them, so no word of a line hides under a panel in
// whatever row it scrolls to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/main_display.h"
#include "app/main_window.h"
#include "app/session_window_mw.h"
#include "automap/automap_display.h"
#include "config/zconfig.h"
#include "net/main_loop.h"
#include "panels/group_display.h"
#include "support/screen_shot.h"
#include "support/wx_test_init.h"

namespace {

bool shows(kest_main_ansi_display* display, const std::string& text) {
    for (int32_t line = 0; line <= display->last_line(); ++line)
        if (display->line_text(line).find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(embedded_layout_gui, game_text_wraps_left_of_the_map_and_group_panels) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
    // The window connects at once; on loopback that is refused at once.
    setenv("ORMHOLD_GAME_HOST", "127.0.0.1", 1);
    setenv("ORMHOLD_GAME_PORT", "1", 1);
    ASSERT_TRUE(wx_test_init());
    ASSERT_EQ(server_main_startup(0, nullptr), 1);
    ZConfig& config = ZConfig::instance();
    config.use_default_preferences();
    auto* mw = new kest_mw("Ormhold", wxDefaultPosition, wxSize(984, 728));
    mw->Show();
    kest_main_ansi_display* display = mw->main_display;
    // The refused connection ends (and empties the group display) before the group arrives.
    ASSERT_TRUE(wx_test_pump_until([&] { return shows(display, "To log in again"); }));
    config.set_automap_display(true);
    config.set_current_layout(KEST_LAYOUT_EMBEDDED);
    config.set_group_status_display(1);
    mw->session()->update_group_members("100 100 50 50 80 80 Mira\n90 100 40 50 70 80 Tobin\n60 100 20 50 30 80 Pip\n");
    ASSERT_TRUE(wx_test_pump_until([&] {
        return mw->group_display->GetParent() == display && mw->group_display->IsShownOnScreen() &&
               mw->automap_display->GetParent() == display && mw->automap_display->IsShownOnScreen();
    }));

    std::string line;
    for (int i = 0; i < 12; ++i) line += "The quick brown fox jumps over the lazy dog. ";
    line += "\n";
    for (int i = 0; i < 60; ++i) display->xdisplay_ansi_text(line.data(), static_cast<int32_t>(line.size()));
    display->refresh();

    wxRect group = mw->group_display->GetRect();  // within the display
    wxRect map = mw->automap_display->GetRect();
    int32_t panels_left = std::min(group.GetLeft(), map.GetLeft());
    int32_t widest = 0;
    for (int32_t l = 0; l <= display->last_line(); ++l) {
        int32_t width = 0;
        for (char c : display->line_text(l)) width += display->char_width(static_cast<uint8_t>(c));
        widest = std::max(widest, width);
    }
    EXPECT_GT(widest, panels_left / 2) << "the lines are wrapped, not cut short";
    EXPECT_LT(widest, panels_left) << "every line fits left of the panels";

    // On screen: the text beside the panels, and none in their column below them either.
    using namespace screen_test;
    wxPoint origin = display->GetScreenPosition();
    int32_t below = std::max(group.GetBottom(), map.GetBottom()) + 4;
    area beside{origin.x + 4, origin.y + 4, panels_left - 8, below - 8};
    area column{origin.x + panels_left, origin.y + below, std::min(group.GetWidth(), map.GetWidth()),
                display->GetClientSize().GetHeight() - below - 4};
    ASSERT_GT(column.height, 100);
    screen_shot shot;
    ASSERT_TRUE(wx_test_pump_until([&] {
        shot = screen_shot::take();
        return shot.ok() && count_ink(shot, beside, {255, 255, 255}, {0, 0, 0}) > 1000;
    })) << "the text is on screen beside the panels";
    EXPECT_EQ(count_ink(shot, column, {255, 255, 255}, {0, 0, 0}), 0);

    mw->Destroy();
    wx_test_pump(50);
}
