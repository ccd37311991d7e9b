// A real text control in a real frame under Xvfb, checked on a screenshot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include <wx/frame.h>

#include "display/textctrl.h"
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
