// A real text control in a real frame under Xvfb, checked on a screenshot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include <wx/frame.h>
#include <wx/image.h>

#include "display/textctrl.h"
#include "support/wx_test_init.h"

namespace {

// The whole X screen, grabbed the way a person would check it.
wxImage screenshot() {
    char path[] = "/tmp/ormhold_shot_XXXXXX.png";
    int fd = mkstemps(path, 4);
    if (fd < 0) return wxImage();
    close(fd);
    std::string command = std::string("import -window root ") + path;
    wxImage image;
    if (std::system(command.c_str()) == 0) image.LoadFile(path, wxBITMAP_TYPE_PNG);
    unlink(path);
    return image;
}

// Pixels of exactly this colour inside the rectangle.
int count_color(const wxImage& image, const wxRect& rect, unsigned char r, unsigned char g, unsigned char b) {
    int count = 0;
    for (int y = rect.GetTop(); y <= rect.GetBottom(); y++)
        for (int x = rect.GetLeft(); x <= rect.GetRight(); x++)
            if (image.GetRed(x, y) == r && image.GetGreen(x, y) == g && image.GetBlue(x, y) == b) count++;
    return count;
}

}  // namespace

TEST(textctrl_gui, text_and_the_locked_border_on_screen) {
    ASSERT_TRUE(wx_test_init());
    wxImage::AddHandler(new wxPNGHandler);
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
    wx_test_pump(300);

    wxRect area(text->GetScreenPosition(), text->GetClientSize());
    wxImage image = screenshot();
    ASSERT_TRUE(image.IsOk());
    ASSERT_TRUE(wxRect(wxPoint(0, 0), image.GetSize()).Contains(area));
    EXPECT_GT(count_color(image, area, 0, 254, 0), 200);  // glyph ink in the text colour
    EXPECT_EQ(image.GetRed(area.GetLeft(), area.GetTop()), 255);  // white border while following
    EXPECT_EQ(image.GetGreen(area.GetLeft(), area.GetTop()), 255);

    text->scroll_up_lines(5);
    EXPECT_FALSE(text->is_following());
    wx_test_pump(300);
    image = screenshot();
    wxPoint corner = area.GetTopLeft();
    EXPECT_EQ(image.GetRed(corner.x, corner.y + 50), 255);  // left edge, red while locked
    EXPECT_EQ(image.GetGreen(corner.x, corner.y + 50), 0);
    EXPECT_EQ(image.GetBlue(corner.x, corner.y + 50), 0);
    EXPECT_EQ(image.GetRed(corner.x + 1, corner.y + 50), 192);
    EXPECT_EQ(image.GetGreen(corner.x + 1, corner.y + 50), 0);

    text->scroll_to_end();
    wx_test_pump(300);
    image = screenshot();
    EXPECT_EQ(image.GetGreen(corner.x, corner.y + 50), 255);
    frame->Destroy();
    wx_test_pump(50);
}
