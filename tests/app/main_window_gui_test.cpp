// The real main window under Xvfb: coloured text on screen, the menus with
// every item, notices, saved logs, the layout and the logo link.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include <wx/image.h>
#include <wx/fontenum.h>
#include <wx/menu.h>

#include "app/gui_timer.h"
#include "app/main_display.h"
#include "app/main_window.h"
#include "app/main_window_layout.h"
#include "net/main_loop.h"
#include "app/web_link.h"
#include "automap/automap_display.h"
#include "config/zconfig.h"
#include "display/session_log.h"
#include "panels/shared_fonts.h"
#include "panels/title_room.h"
#include "app/confirm_dialogs.h"
#include "support/log_capture.h"
#include "support/screen_shot.h"
#include "support/text_helpers.h"
#include "support/wx_test_init.h"

namespace {

// Runs its tests against one window built once for the suite, so text, layout and settings carry
// over from test to test unless a test puts them back. Menu choices go to the window as events,
// and their effects are read from the configuration singleton, from the window's parts and from
// the display's plain log, where notices end up. Browser launches land in a list instead of a
// browser. The first test relies on untouched defaults and the last one destroys the window, so
// both must keep their places.
std::vector<std::string> launched;
// Returns true so that the caller sees a successful launch although no browser starts. The address
// is copied into a string, so it can be compared after the caller's buffer is gone.
bool record_launch(const char* address) {
    launched.push_back(address);
    return true;
}

// The window is a static member because the suite-wide set-up and tear-down are static and have no
// test object to keep it in.
class main_window_gui : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(wx_test_init());
        // The recorder goes in before the window exists, so no click can reach a real browser.
        set_browser_launcher(record_launch);
        // As the client boots: the TLS context exists before the window connects.
        ASSERT_EQ(server_main_startup(0, nullptr), 1);
        mw = new kest_mw("Ormhold", wxDefaultPosition, wxSize(984, 728));
        mw->Show();
        wx_test_pump(400);
    }
    static void TearDownTestSuite() {
        // The pointer is null here after the shutdown test, which destroys the window itself, and
        // also when set-up failed before creating it.
        if (mw) mw->Destroy();
        wx_test_pump(50);
        // The recorder is taken out only after the window has been destroyed and the pending
        // events have run.
        set_browser_launcher(nullptr);
    }
    // Emptied for each test so that a count of one launch means one launch in that test.
    void SetUp() override { launched.clear(); }

    // Sends a menu command as choosing the item would.
    static void choose(const char* menu, const char* label) {
        wxMenuBar* bar = mw->menu_bar();
        // The search ignores the "&" marks, so "Timestamps" finds "Ti&mestamps". It also goes into
        // submenus, which is how "Embedded" is found under Layout.
        int id = bar->FindMenuItem(wxString::FromUTF8(menu), wxString::FromUTF8(label));
        // This ends only the helper when the label is not found; the test that called it carries
        // on, and its later checks may fail as a result.
        ASSERT_NE(id, wxNOT_FOUND) << label;
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(mw);
        // The handler runs inside this call, so a test needs a pump only for work that is put off
        // to a tick or a repaint.
        mw->ProcessWindowEvent(event);
    }

    // Returns everything the display holds, as its own log writer puts it out, so tests can look
    // for notices as plain text. The process id in the name keeps test programs running side by
    // side from sharing the file.
    static std::string saved_plain_text() {
        std::string path = std::string("/tmp/ormhold_mw_plain_") + std::to_string(getpid()) + ".txt";
        FILE* file = fopen(path.c_str(), "wb");
        mw->main_display->write_plain_log(file);
        // Closed before reading, because text still in the stdio buffer would be missing from the
        // file.
        fclose(file);
        std::string text = read_whole_file(path);
        unlink(path.c_str());
        return text;
    }

    static kest_mw* mw;
};

kest_mw* main_window_gui::mw = nullptr;

TEST_F(main_window_gui, coloured_text_on_screen_at_984_by_728) {
    EXPECT_EQ(mw->GetSize(), wxSize(984, 728));
    EXPECT_EQ(mw->GetTitle(), "Ormhold");
    kest_main_ansi_display* display = mw->main_display;
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(mw->output_display, display);
    std::string text;
    // Each line has 20 bold red letters and 18 plain green ones, so twelve lines give 240 and 216.
    // Bold turns red into the bright ff5555 looked for below, while plain green stays at 00aa00.
    for (int i = 0; i < 12; ++i) text += "\x1b[1m\x1b[31mMMMMMMMMMMMMMMMMMMMM \x1b[0m\x1b[32mHHHHHHHHHHHHHHHHHH\x1b[0m\n";
    display->xdisplay_ansi_text(text.data(), static_cast<int32_t>(text.size()));
    display->refresh();
    // The screen shot sees only what has been painted, so the repaint must have run before it is
    // taken.
    wx_test_pump(300);

    // Screen coordinates are needed because the shot is searched at the display's place on the
    // screen, not within the window.
    wxPoint corner = display->GetScreenPosition();
    wxSize size = display->GetClientSize();
    screen_test::area area{corner.x, corner.y, size.GetWidth(), size.GetHeight()};
    screen_test::screen_shot shot = screen_test::screen_shot::take();
    // A display partly off the screen would make the counts below meaningless, so the test stops
    // here.
    ASSERT_TRUE(shot.ok() && shot.contains(area));
    // 240 red and 216 green glyphs on black: at least one inked pixel per glyph.
    const screen_test::colour black{0, 0, 0};
    EXPECT_GT(screen_test::count_ink(shot, area, {0xff, 0x55, 0x55}, black), 240) << "bright red text";
    EXPECT_GT(screen_test::count_ink(shot, area, {0x00, 0xaa, 0x00}, black), 216) << "green text";
    // A colour that was never written must count zero, which shows that the counter tells colours
    // apart and does not accept any lit pixel.
    EXPECT_EQ(screen_test::count_ink(shot, area, {0x55, 0x55, 0xff}, black), 0) << "no blue text";
    // A first start (the defaults: Left Bottom, the map docked and shown) lays
    // out the left column at the docked map's own width at once.
    ZConfig& config = ZConfig::instance();
    // These defaults hold only while no earlier test has changed the layout or the map, so this
    // test has to run first with a fresh configuration.
    ASSERT_EQ(config.get_current_layout(), KEST_LAYOUT_LEFT_BOTTOM);
    ASSERT_TRUE(config.get_automap_docked() && config.get_automap_display());
    ASSERT_NE(mw->automap_display, nullptr);
    EXPECT_GT(mw->automap_display->GetSize().GetWidth(), 40);
    // The text starts 4 pixels further right than the map is wide.
    EXPECT_EQ(display->GetPosition().x, mw->automap_display->GetSize().GetWidth() + 4);
    // In the embedded layout the display starts at the window's top left corner.
    choose("&Preferences", "Embedded");
    wx_test_pump(100);
    // The window is left in the embedded layout for the tests that follow.
    EXPECT_EQ(display->GetPosition(), wxPoint(0, 0));
    EXPECT_GT(display->GetSize().GetHeight(), 400);
}

TEST_F(main_window_gui, every_menu_item_is_present_with_its_label) {
    // The table fixes the order, the "&" marks, the separators and the shortcut text as well as
    // the words. A new or moved menu item must be entered here in its exact place.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"&File", {"&Connect", "&Disconnect", "-", "&Save Logfile", "Log Session to File...", "-",
                      "C&lear Scrollback", "&Find...\tCtrl+F", "-", "Save and &Quit"}},
        {"&Preferences",
         {"Layout>", "Embedded", "Left Top", "Left Bottom", "<", "-", "Group Display>", "Off", "Vertical", "Horizontal",
          "Bar Invert", "<", "&Status Bar", "S&ky Bar", "HP Bar", "Enemy HP Bar", "E&xp Bar",
          "Show &Color Flash Events", "&Reconnect Automatically", "-", "Tabbed &Channel Window", "D&uplicate Channel Sends in Main Window", "-",
          "&Popup Buttons", "&Function Key Buttons", "&Direction Buttons", "&Hint Buttons", "&Tooltips", "-",
          "Select &Last Command", "&Enable Local Echo", "Command Separator", "Move Using &Number Pad", "-",
          "Main Scrollbar", "Locking Scrollback", "Enable URL Linking", "Ti&mestamps",
          "Split View When Scrolled Back", "-", "Enable Sounds", "Enable Music", "-",
          "Screen Reader Support", "-", "Rules...", "Use Default Preferences"}},
        {"&Themes",
         {"Button Colors>", "Red", "Brown", "Yellow", "YGreen", "Green", "Cyan", "Blue", "Purple", "Grey", "<",
          "Background Colors>", "Red", "Brown", "Yellow", "YGreen", "Green", "Cyan", "Blue", "Purple", "Grey", "<",
          "Background Styles>", "None", "Solid", "Maze1", "Maze2", "Maze3", "Bubbles", "<", "Default Color/Background",
          "-", "Font Colors>", "Default", "ZMud Font Colors", "GMud Font Colors", "Bright Font Colors", "<",
          "Bigger Font", "Smaller Font", "Compact Font", "-", "Change &Font", "Change &Button/UI Font"}},
        {"&Popups", {"Not Connected"}},
        {"&Maps",
         {"&Online Maps", "-", "&Automap", "Docked Map", "-", "Big Map", "Medium Map", "Small Map", "-",
          "Increase Map Size", "Decrease Map Size"}},
        {"Online &Info",
         {"Ormhold &Web Site", "Player &Forums", "&Help Search", "-", "&Maps", "&Quests", "S&pells and Skills",
          "&Shops and Stores", "-", "Game &Rules", "All &Commands", "S&ocials", "F.A.&Q.", "-", "Recent &Changes"}},
        {"&Help", {"&Keyboard Shortcuts", "&Basic Commands", "&More Commands", "-", "&About"}},
    };
    // Flattens a menu: submenus as "Label>" ... "<", separators as "-".
    std::function<void(wxMenu*, std::vector<std::string>&)> flatten = [&](wxMenu* menu, std::vector<std::string>& out) {
        for (wxMenuItem* item : menu->GetMenuItems()) {
            if (item->IsSeparator()) {
                out.push_back("-");
            } else if (item->IsSubMenu()) {
                out.push_back(std::string(item->GetItemLabel().utf8_str()) + ">");
                // The call to itself is why flatten is a std::function captured by reference; a
                // lambda held in an auto variable could not name itself here.
                flatten(item->GetSubMenu(), out);
                out.push_back("<");
            } else {
                // The full label is taken, with its "&" and any shortcut after the tab, so
                // "&Find...\tCtrl+F" is compared whole.
                out.push_back(std::string(item->GetItemLabel().utf8_str()));
            }
        }
    };
    wxMenuBar* bar = mw->menu_bar();
    // This has to stop the test, because the loop uses one index for both the menu bar and the
    // table.
    ASSERT_EQ(bar->GetMenuCount(), expected.size());
    for (size_t m = 0; m < expected.size(); ++m) {
        EXPECT_EQ(std::string(bar->GetMenuLabel(m).utf8_str()), expected[m].first);
        std::vector<std::string> items;
        flatten(bar->GetMenu(m), items);
        // Whole lists are compared, so a missing, extra or swapped item fails and both lists are
        // printed.
        EXPECT_EQ(items, expected[m].second) << expected[m].first;
    }
    // Items of parts not built yet are there but disabled; built ones work.
    EXPECT_FALSE(bar->IsEnabled(bar->FindMenuItem("&Popups", "Not Connected")));
    EXPECT_TRUE(bar->IsEnabled(bar->FindMenuItem("&File", "&Save Logfile")));
    EXPECT_TRUE(bar->IsEnabled(bar->FindMenuItem("&Themes", "Bigger Font")));
}

TEST_F(main_window_gui, check_marks_follow_the_configuration) {
    wxMenuBar* bar = mw->menu_bar();
    int scrollbar = bar->FindMenuItem("&Preferences", "Main Scrollbar");
    // The starting value is read and not assumed, so the test works whichever way the setting
    // stands. Choosing the item twice brings it back.
    bool before = ZConfig::instance().get_mw_scrollbar_enable() != 0;
    EXPECT_EQ(bar->IsChecked(scrollbar), before);
    choose("&Preferences", "Main Scrollbar");
    EXPECT_EQ(ZConfig::instance().get_mw_scrollbar_enable() != 0, !before);
    EXPECT_EQ(bar->IsChecked(scrollbar), !before);
    // The setting, the check mark and the visible scrollbar are three separate places, and one
    // choice must change all of them.
    EXPECT_EQ(mw->main_display->scrollbar_visible(), !before);
    choose("&Preferences", "Main Scrollbar");
    EXPECT_EQ(mw->main_display->scrollbar_visible(), before);

    // Reconnecting is on by default; the item switches the setting.
    int reconnect = bar->FindMenuItem("&Preferences", "&Reconnect Automatically");
    // Unlike the scrollbar part, this expects the default, so a test placed earlier must not leave
    // reconnecting off.
    EXPECT_TRUE(bar->IsChecked(reconnect));
    choose("&Preferences", "&Reconnect Automatically");
    EXPECT_EQ(ZConfig::instance().get_auto_reconnect(), 0);
    EXPECT_FALSE(bar->IsChecked(reconnect));
    choose("&Preferences", "&Reconnect Automatically");
    EXPECT_EQ(ZConfig::instance().get_auto_reconnect(), 1);
}

TEST_F(main_window_gui, timestamps_and_the_split_view_follow_their_menu_items) {
    // Each row pairs the stored setting with what the display itself reports. They are functions
    // because both are read again after each choice.
    const struct {
        const char* label;
        std::function<bool()> stored;
        std::function<bool()> in_display;
    } rows[] = {
        {"Timestamps", [] { return ZConfig::instance().get_timestamps() != 0; },
         [] { return mw->main_display->timestamps_shown(); }},
        {"Split View When Scrolled Back", [] { return ZConfig::instance().get_split_scrollback() != 0; },
         [] { return mw->main_display->split_layout().enabled(); }},
    };
    wxMenuBar* bar = mw->menu_bar();
    for (const auto& row : rows) {
        int item = bar->FindMenuItem("&Preferences", row.label);
        bool before = row.stored();
        // The two must agree before anything is chosen; otherwise a display that merely starts out
        // opposite could pass the next checks.
        EXPECT_EQ(row.in_display(), before) << row.label;
        choose("&Preferences", row.label);
        EXPECT_EQ(row.stored(), !before) << row.label;
        EXPECT_EQ(bar->IsChecked(item), !before) << row.label;
        EXPECT_EQ(row.in_display(), !before) << row.label;
        choose("&Preferences", row.label);
        // The second choice restores the setting and shows that the display follows in both
        // directions.
        EXPECT_EQ(row.in_display(), before) << row.label;
    }
}

TEST_F(main_window_gui, log_session_menu_item_stops_a_running_log) {
    std::string path = std::string("/tmp/ormhold_mw_session_") + std::to_string(getpid()) + ".txt";
    mw->start_session_log(path, false);
    ASSERT_TRUE(mw->session_log().active());
    mw->write_notice_text("\nlogged line\n");
    choose("&File", "Log Session to File...");  // while logging it stops the log, without a dialog
    EXPECT_FALSE(mw->session_log().active());
    // The closing notice is looked for on screen here and must be absent from the file below:
    // logging has ended by the time it is written. The opening notice, in contrast, belongs in the
    // file.
    EXPECT_NE(saved_plain_text().find("Session log " + path + " closed."), std::string::npos);
    // Read only after logging has stopped, when the file is complete.
    std::string log = read_whole_file(path);
    unlink(path.c_str());
    EXPECT_NE(log.find("Logging the session to " + path + ".\n"), std::string::npos) << log;
    EXPECT_NE(log.find("logged line\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("closed"), std::string::npos) << log;
}

TEST_F(main_window_gui, font_colours_switch_the_palette_with_a_notice) {
    choose("&Themes", "GMud Font Colors");
    EXPECT_EQ(ZConfig::instance().get_font_colors_setting(), 3);
    EXPECT_TRUE(mw->menu_bar()->IsChecked(mw->menu_bar()->FindMenuItem("&Themes", "GMud Font Colors")));
    EXPECT_NE(saved_plain_text().find("\n\nFuture text will now use GMud-style ansi colors.\n"), std::string::npos);
    // The new palette applies to text written after the switch, so a character is written before
    // the current colour is read.
    mw->main_display->xdisplay_ansi_text("x", 1);
    EXPECT_EQ(mw->main_display->model().current_color(), 0xffffffu) << "GMud normal white";
    // Goes back to the default palette, so that later tests do not write their text in the other
    // colours.
    choose("&Themes", "Default");
    EXPECT_NE(saved_plain_text().find("Future text will now use default ansi colors."), std::string::npos);
}

TEST_F(main_window_gui, queued_notices_appear_on_the_next_tick) {
    // The two pieces must come out as one notice, joined in the order they were queued, with a
    // single line break in front and none between them.
    mw->queue_notice("first part, ");
    mw->queue_notice("second part");
    EXPECT_EQ(saved_plain_text().find("second part"), std::string::npos) << "not before the tick";
    wx_test_pump(100);
    EXPECT_NE(saved_plain_text().find("\nfirst part, second part"), std::string::npos);
}

TEST_F(main_window_gui, clear_scrollback_leaves_only_its_notice) {
    mw->main_display->xdisplay_ansi_text("old text\n", 9);
    choose("&File", "C&lear Scrollback");
    // The whole text is compared and not searched, so any line that survived the clearing makes
    // this fail.
    EXPECT_EQ(saved_plain_text(), "\n\nScrollback cleared.\n");
}

TEST_F(main_window_gui, saving_the_log_writes_both_formats_and_reports_it) {
    // Starts from an almost empty display, so the saved files hold little beyond this test's own
    // text.
    choose("&File", "C&lear Scrollback");
    mw->main_display->xdisplay_ansi_text("\x1b[31mred <b>\n", 14);
    std::string base = std::string("/tmp/ormhold_mw_log_") + std::to_string(getpid());
    std::string html_path = base + ".html", text_path = base + ".txt";
    // The HTML file is saved first, because its success notice has to be on the display when the
    // plain log is written; the check on the text file looks for it there.
    ASSERT_TRUE(mw->save_log_to_file(html_path.c_str(), false));
    std::string html = read_whole_file(html_path);
    // A reverse search limited to position 0 succeeds only if the file begins with this text.
    EXPECT_EQ(html.rfind("<!DOCTYPE HTML PUBLIC", 0), 0u);
    // The angle brackets must be escaped in the HTML file, while the plain file below keeps "<b>"
    // as it was typed. The line break stays inside the coloured span.
    EXPECT_NE(html.find("<span class=\"red\">red &lt;b&gt;\n</span>"), std::string::npos);
    ASSERT_TRUE(mw->save_log_to_file(text_path.c_str(), true));
    std::string text = read_whole_file(text_path);
    EXPECT_NE(text.find("red <b>\n"), std::string::npos);
    EXPECT_NE(text.find("HTML log saved to file '" + html_path + "'."), std::string::npos);
    // A directory that does not exist makes opening fail; the call must return false and also tell
    // the user on the display.
    EXPECT_FALSE(mw->save_log_to_file("/nonexistent-dir/log.txt", true));
    EXPECT_NE(saved_plain_text().find("Error - unable to open file '/nonexistent-dir/log.txt'.\nLogfile was not saved!"),
              std::string::npos);
    unlink(html_path.c_str());
    unlink(text_path.c_str());
}

TEST_F(main_window_gui, a_repeated_size_is_laid_out_once) {
    log_capture log;
    debug_level = 2;
    // No real width equals -1, so the first call has to lay out the window and only the second
    // finds the size unchanged.
    mw->saved_width = -1;
    mw->notify_of_resize();
    mw->notify_of_resize();
    std::string text = log.text();
    size_t first = text.find("kest_mw::notify_of_resize() - ignoring double resize.\n");
    ASSERT_NE(first, std::string::npos);
    // The message is 54 characters long, so starting 60 after its beginning skips the first one
    // but would still find a second, whose matching words start at least 84 after it.
    EXPECT_EQ(text.find("ignoring double resize.", first + 60), std::string::npos);
}

TEST_F(main_window_gui, focus_transfer) {
    log_capture log;
    debug_level = 2;
    // A null window is refused with 0 and a log line, and must not crash.
    EXPECT_EQ(mw->transfer_focus_main(nullptr), 0);
    EXPECT_NE(log.text().find("Error in transfer_focus_main() - null w?"), std::string::npos);
    EXPECT_EQ(mw->transfer_focus_main(mw->main_display), 1);
    // The popup is itself a child of the main window, so a window inside it also descends from the
    // main window. Ancestry alone must therefore not be enough to move the focus.
    auto* popup = new wxFrame(mw, wxID_ANY, "popup", wxDefaultPosition, wxSize(100, 100),
                              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT);
    auto* inside = new wxWindow(popup, wxID_ANY);
    EXPECT_EQ(mw->transfer_focus_main(inside), 0) << "a click in a popup window keeps the focus there";
    // Destroying the frame also deletes the window inside it.
    popup->Destroy();
}

TEST_F(main_window_gui, logo_click_opens_the_web_site_once) {
    const kest_mw_logo_placement& logo = mw->logo_rect();
    // The drag below goes one pixel right of the centre. With a width of 3 the centre is at offset
    // 1 and the drag at 2, still inside; a narrower logo would put it outside.
    ASSERT_GT(logo.rect_width, 2);
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetEventObject(mw);
    down.m_x = logo.rect_x + logo.rect_width / 2;
    down.m_y = logo.rect_y + logo.rect_height / 2;
    // An event built by hand knows nothing of the real mouse, so the held button has to be set on
    // it.
    down.m_leftDown = true;
    mw->ProcessWindowEvent(down);
    // A small movement with the button still down must not count as a second click; the single
    // launch checked below depends on it.
    wxMouseEvent drag(wxEVT_MOTION);
    drag.SetEventObject(mw);
    drag.m_x = down.m_x + 1;
    drag.m_y = down.m_y;
    drag.m_leftDown = true;
    mw->ProcessWindowEvent(drag);
    EXPECT_TRUE(launched.empty()) << "the browser starts on the next tick, not inside the click";
    wx_test_pump(100);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], std::string("http://") + kest_web_host() + "/?zc");
    EXPECT_NE(saved_plain_text().find("Opening the main Ormhold web page in your browser..."), std::string::npos);
}

TEST_F(main_window_gui, a_clicked_link_opens_on_the_next_tick) {
    mw->main_display->handle_url_click("www.example.org/page");
    EXPECT_TRUE(launched.empty());
    wx_test_pump(100);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], "http://www.example.org/page");
}

TEST_F(main_window_gui, border_flash_alternates_black_and_white_for_twenty_ticks) {
    kest_main_ansi_display* display = mw->main_display;
    // A point on the left border, 60 pixels below the top; the offset given to border_at then
    // picks the pixel across the border.
    wxPoint edge = display->GetScreenPosition() + wxPoint(0, 60);
    display->start_border_flash();
    // The application's 20 ms tick drives these timers in the client; here the test is the tick.
    auto border_at = [&](int dx) {
        // The tick only changes the state, so the repaint must reach the screen before the shot.
        // The colour is returned as text so that a failure prints its values.
        wx_test_pump(100);
        screen_test::colour c = screen_test::screen_shot::take().at(edge.x + dx, edge.y);
        return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    };
    kest_gui_timers().tick(200);
    EXPECT_EQ(border_at(1), "0,0,0") << "first tick: inner border black, 2 wide";
    kest_gui_timers().tick(200);
    EXPECT_EQ(border_at(0), "255,255,255") << "second tick: white";
    EXPECT_EQ(border_at(1), "255,255,255");
    // Two ticks have already run and this adds 17, for i from 2 to 18, which makes 19. The flash
    // must still be running then, and the twentieth tick ends it.
    for (int i = 2; i < 19; ++i) kest_gui_timers().tick(200);
    EXPECT_TRUE(display->border_flashing());
    kest_gui_timers().tick(200);
    EXPECT_FALSE(display->border_flashing());
    // The normal border is back: grey inside, white outside while following.
    display->scroll_to_end();
    EXPECT_EQ(border_at(1), "128,128,128");
}

// A title wider than its dialog is cut by the window manager ("Save and… Ormhold?").
TEST_F(main_window_gui, confirmation_dialogs_are_wide_enough_for_their_titles) {
    ASSERT_NE(mw->confirm_dialogs(), nullptr);
    // The cast relies on the dialogs being numbered from 0 without gaps up to the count.
    for (int i = 0; i < kest_confirm_dialog_count; ++i) {
        wxDialog* box = mw->confirm_dialogs()->dialog(static_cast<kest_confirm_dialog>(i));
        // Each dialog is measured against its own title, and by its outer width, since the title
        // bar spans the whole frame.
        EXPECT_GE(box->GetSize().GetWidth(), kest_title_bar_width(*box, box->GetTitle())) << box->GetTitle();
    }
}

// The chooser dialog itself is the toolkit's; what its OK does is driven here
// with a chosen font: it applies at once and the configuration stores it.
TEST_F(main_window_gui, change_font_items_apply_and_store_the_chosen_font) {
    wxMenuBar* bar = mw->menu_bar();
    EXPECT_TRUE(bar->IsEnabled(bar->FindMenuItem("&Themes", "Change &Font")));
    EXPECT_TRUE(bar->IsEnabled(bar->FindMenuItem("&Themes", "Change &Button/UI Font")));

    // The current fonts are remembered so that the end of the test can put them back.
    wxString text_face = get_text_font().GetFaceName();
    int text_points = get_text_font().GetPointSize();
    wxString other_face;
    // Any face but the current one will do, and the last match is kept. Names starting with "@"
    // are left out, as they are variants for vertical text.
    for (const wxString& face : wxFontEnumerator::GetFacenames())
        if (face != text_face && !face.StartsWith("@")) other_face = face;
    ASSERT_FALSE(other_face.empty()) << "needs a second font face on this machine";

    // Both the face and the size differ from the current font, so a change that applied only one
    // of them is noticed.
    wxFont chosen(wxFontInfo(text_points + 3).FaceName(other_face));
    mw->apply_chosen_text_font(chosen);
    EXPECT_EQ(get_text_font().GetFaceName(), other_face);
    EXPECT_EQ(get_text_font().GetPointSize(), text_points + 3);
    EXPECT_EQ(ZConfig::instance().get_font(), std::string(other_face.utf8_str()));
    EXPECT_EQ(ZConfig::instance().get_font_size(), text_points + 3);

    wxString button_face = get_button_font().GetFaceName();
    int button_points = get_button_font().GetPointSize();
    // The button font has its own settings, so it is changed and checked apart from the text font.
    mw->apply_chosen_button_font(wxFont(wxFontInfo(button_points + 1).FaceName(other_face)));
    EXPECT_EQ(get_button_font().GetFaceName(), other_face);
    EXPECT_EQ(ZConfig::instance().get_button_font(), std::string(other_face.utf8_str()));
    EXPECT_EQ(ZConfig::instance().get_button_font_size(), button_points + 1);

    // A face the system lacks changes only the size; the font stays usable.
    mw->apply_chosen_text_font(wxFont(wxFontInfo(text_points).FaceName(text_face)));
    // This call takes a face name and a size instead of a font, so a name that no font on the
    // system has can be passed. The earlier face must remain, with the size one point larger.
    mw->apply_text_font({"No Such Face At All", text_points + 1});
    EXPECT_TRUE(get_text_font().IsOk());
    EXPECT_EQ(get_text_font().GetFaceName(), text_face);
    EXPECT_EQ(get_text_font().GetPointSize(), text_points + 1);
    // The original fonts are put back for the tests that follow.
    mw->apply_chosen_text_font(wxFont(wxFontInfo(text_points).FaceName(text_face)));
    mw->apply_chosen_button_font(wxFont(wxFontInfo(button_points).FaceName(button_face)));
    EXPECT_EQ(get_button_font().GetFaceName(), button_face);
}

// How many ticks the countdown takes is shutdown_countdown_test's; here the
// window's own timer drives it to its outcome.
TEST_F(main_window_gui, shutdown_countdown_destroys_the_window) {
    mw->system_shutdown_handler();
    EXPECT_TRUE(mw->shutdown_countdown().running());
    EXPECT_NE(kest_main_window(), nullptr) << "counting down, not gone at once";
    // The condition asks the global accessor and not mw, which points to freed memory once the
    // window has been destroyed.
    EXPECT_TRUE(wx_test_pump_until([] { return kest_main_window() == nullptr; })) << "the window was destroyed";
    // Cleared so that TearDownTestSuite does not destroy the window a second time. Tests added
    // after this one would find no window.
    mw = nullptr;
}

}  // namespace
