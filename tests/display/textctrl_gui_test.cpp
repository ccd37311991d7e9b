// A real text control in a real frame under Xvfb: checked on a screenshot,
// and selected from with the mouse as a person would (xdotool), the
// selections read back by another X client (xclip).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>

#include <wx/frame.h>

#include "display/find_bar.h"
#include "display/textctrl.h"
#include "support/client_process.h"
#include "support/screen_shot.h"
#include "support/wx_test_init.h"


TEST(textctrl_gui, text_and_the_locked_border_on_screen) {
    ASSERT_TRUE(wx_test_init());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "text control", wxPoint(40, 40), wxSize(420, 300));
    auto* text = new kest_textctrl(frame, wxID_ANY, wxSize(400, 260));
    frame->Show();
    wx_test_pump(300);
    wxSize client = frame->GetClientSize();
    text->set_size(client.GetWidth(), client.GetHeight());

    text->set_border(true, false);
    text->set_colors(kest_rgb(0, 255, 0), kest_rgb(0, 0, 0));
    for (int i = 0; i < 60; i++)
        text->add_text(("line " + std::to_string(i) + " of green text that is long enough to wrap in the window\n").c_str());
    EXPECT_GT(text->last_line(), 60);  // wrapped
    text->refresh();

    using namespace screen_test;
    wxPoint corner = text->GetScreenPosition();
    wxSize size = text->GetClientSize();
    area inside{corner.x, corner.y, size.GetWidth(), size.GetHeight()};
    // The screen as soon as it shows what is checked (painting takes its time on a busy machine).
    screen_shot shot;
    auto shown = [&](auto check) {
        return wx_test_pump_until([&] {
            shot = screen_shot::take();
            return shot.ok() && shot.contains(inside) && check();
        });
    };
    shown([&] {
        return count_ink(shot, inside, {0, 255, 0}, {0, 0, 0}) > 400 &&
               near(shot.at(corner.x, corner.y), {255, 255, 255}, 0);
    });
    ASSERT_TRUE(shot.ok() && shot.contains(inside));
    // A window full of green text on black: hundreds of glyphs, each with inked pixels.
    EXPECT_GT(count_ink(shot, inside, {0, 255, 0}, {0, 0, 0}), 400);
    EXPECT_TRUE(near(shot.at(corner.x, corner.y), {255, 255, 255}, 0)) << "white border while following";

    text->scroll_up_lines(5);
    EXPECT_FALSE(text->is_following());
    shown([&] { return near(shot.at(corner.x, corner.y + 50), {255, 0, 0}, 0); });
    EXPECT_TRUE(near(shot.at(corner.x, corner.y + 50), {255, 0, 0}, 0)) << "left edge, red while locked";
    EXPECT_TRUE(near(shot.at(corner.x + 1, corner.y + 50), {192, 0, 0}, 0));

    text->scroll_to_end();
    shown([&] { return near(shot.at(corner.x, corner.y + 50), {255, 255, 255}, 0); });
    EXPECT_TRUE(near(shot.at(corner.x, corner.y + 50), {255, 255, 255}, 0)) << "white again when following";
    frame->Destroy();
    wx_test_pump(50);
}

namespace {

using namespace client_test;

// Runs the steps on a thread of their own while this thread keeps the
// toolkit's events flowing: xclip asks this process for the selections it
// owns, and a context menu runs its own loop until a key chooses an item.
void run_while_pumping(const std::function<void()>& steps) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        steps();
        done = true;
    });
    while (!done) wx_test_pump(20);
    worker.join();
}

std::string selection(const char* which) {
    std::string text;
    run_while_pumping([&] { text = run_command(std::string("xclip -o -selection ") + which + " 2>/dev/null"); });
    return text;
}

}  // namespace

TEST(textctrl_gui, selections_go_to_the_clipboard_and_the_primary_selection_and_the_menu_copies_and_selects_all) {
    ASSERT_TRUE(wx_test_init());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "selecting text", wxPoint(40, 40), wxSize(420, 300));
    auto* text = new kest_textctrl(frame, wxID_ANY, wxSize(400, 260));
    frame->Show();
    run_while_pumping([] { run_command("xdotool search --sync --onlyvisible --name '^selecting text$'"); });
    wxSize client = frame->GetClientSize();
    text->set_size(client.GetWidth(), client.GetHeight());
    std::atomic<int> menus_opened{0};
    text->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        ++menus_opened;
        event.Skip();
    });

    text->add_text("first line\nalpha bravo charlie");
    text->refresh();
    // Inside the "r" of "bravo", in the bottom row.
    int32_t x = 2;
    for (char c : std::string("alpha b")) x += text->char_width(static_cast<uint8_t>(c));
    int32_t y = text->GetClientSize().GetHeight() - text->line_height();
    ASSERT_EQ(text->translate_xy_to_line_and_offset(x, y), (kest_textctrl_position{1, 7}));
    wxPoint at = text->GetScreenPosition() + wxPoint(x, y);
    std::string move = "xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y);

    // A double click selects the word: it is on the clipboard and is the primary selection.
    run_while_pumping([&] { run_command(move + " click --repeat 2 --delay 80 1"); });
    ASSERT_TRUE(wx_test_pump_until([&] { return text->has_selection(); }));
    EXPECT_EQ(selection("primary"), "bravo");
    EXPECT_EQ(selection("clipboard"), "bravo");

    // Another program takes the clipboard; the menu's Copy takes it back.
    run_while_pumping([] { run_command("printf elsewhere | xclip -selection clipboard >/dev/null 2>&1"); });
    ASSERT_EQ(selection("clipboard"), "elsewhere");
    auto choose_from_menu = [&](const char* key) {
        int before = menus_opened;
        run_while_pumping([&] {
            run_command(move + " click 3");
            // Only an open menu takes the key.
            for (int i = 0; i < 200 * wait_scale && menus_opened == before; ++i) std::this_thread::sleep_for(50ms);
            run_command(std::string("xdotool key ") + key);
        });
        return menus_opened > before;
    };
    ASSERT_TRUE(choose_from_menu("c")) << "the right button opens the menu";
    EXPECT_EQ(selection("clipboard"), "bravo");

    // Select All: the whole text, with its line end as the desktop writes it.
    ASSERT_TRUE(choose_from_menu("a"));
    EXPECT_EQ(selection("primary"), "first line\r\nalpha bravo charlie");
    EXPECT_EQ(selection("clipboard"), "first line\r\nalpha bravo charlie");

    // Find... opens the find bar over this display.
    ASSERT_TRUE(choose_from_menu("f"));
    EXPECT_TRUE(wx_test_pump_until([&] { return kest_find_bar::of(text)->is_open(); }));
    frame->Destroy();
    wx_test_pump(50);
}
