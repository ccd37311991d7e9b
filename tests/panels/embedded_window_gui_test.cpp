/*
 * Exercises the panel windows on a real wxFrame: the shared fonts, the bitmap that follows a
 * window's size, and the announcements of font, theme and tooltip changes. A recording subclass
 * notes each callback, so a test changes a size or a setting and then reads what reached the
 * window. The fonts and the tooltip switch are shared by all windows and outlive a test. One test
 * expects the text font at size 9, so the test that changes that font has to put it back.
 */
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/tooltip.h>

#include "panels/embedded_window.h"
#include "panels/shared_fonts.h"
#include "panels/transparent_window.h"
#include "support/wx_test_init.h"

namespace {

// Counts the announcements and keeps the flag of each on_layout() call, so a test sees how many
// layouts ran and whether each reported a new size. A layout run by the base constructor would not
// appear here, because virtual calls made there do not reach this class.
class recording_window : public kest_embedded_window {
public:
    explicit recording_window(wxWindow* parent) : kest_embedded_window(parent, wxID_ANY, wxPoint(0, 0), wxSize(50, 40)) {}
    void on_layout(bool size_changed) override { layouts.push_back(size_changed); }
    void render(kest_bitmap& bitmap) override { bitmap.Clear(kest_rgb(10, 20, 30)); }
    void on_text_font_changed() override { text_font_changes++; }
    void on_button_font_changed() override { button_font_changes++; }
    void on_button_theme_changed() override { theme_changes++; }

    std::vector<bool> layouts;
    int text_font_changes = 0;
    int button_font_changes = 0;
    int theme_changes = 0;
};

class panels_gui : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(wx_test_init());
        frame = new wxFrame(nullptr, wxID_ANY, "panels test", wxPoint(0, 0), wxSize(300, 200));
    }
    // Child windows go with the frame, which is why the tests create them with new and do not
    // delete them.
    void TearDown() override { frame->Destroy(); }
    wxFrame* frame = nullptr;
};

}  // namespace

TEST_F(panels_gui, shared_font_glyphs) {
    kest_font& font = get_text_font();
    EXPECT_EQ(&font, &get_text_font());
    EXPECT_NE(&font, &get_button_font());
    EXPECT_EQ(font.GetPointSize(), 9);
    EXPECT_TRUE(font.IsFixedWidth());

    int32_t width = font.glyph_width('M');
    int32_t height = font.glyph_height('M');
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_EQ(font.glyph_width('i'), width);  // fixed pitch
    EXPECT_EQ(font.glyph_height('f'), height);
    // 31 and 127 lie just outside the printable range 32 to 126 and have no width.
    EXPECT_EQ(font.glyph_width(31), 0);
    EXPECT_EQ(font.glyph_width(127), 0);
    EXPECT_EQ(font.glyph(200), nullptr);

    // Adds up one colour channel over the glyph: the more ink, the larger the sum, and a blank
    // glyph gives 0.
    auto ink = [](const kest_bitmap* g) {
        int total = 0;
        for (int y = 0; y < g->height(); y++)
            for (int x = 0; x < g->width(); x++) total += g->GetPixel(x, y).green;
        return total;
    };
    EXPECT_GT(ink(font.glyph('M')), ink(font.glyph('.')));
    EXPECT_GT(ink(font.glyph('.')), 0);
    EXPECT_EQ(ink(font.glyph(' ')), 0);

    kest_font big(font);
    big.set_point_size(18);
    EXPECT_GT(big.glyph_height('M'), height);
    EXPECT_EQ(font.glyph_height('M'), height);  // the copy has its own glyphs
}

TEST_F(panels_gui, sizes_keep_the_bitmap_the_window_size) {
    auto* w = new recording_window(frame);
    // A size of zero is raised to 1 by 1, for the window and its bitmap alike, so there is a pixel
    // to draw on.
    w->set_size(0, 0);
    EXPECT_EQ(w->bitmap().width(), 1);
    EXPECT_EQ(w->bitmap().height(), 1);
    EXPECT_EQ(w->GetSize(), wxSize(1, 1));
    w->set_position_and_size(5, 6, 70, 30);
    EXPECT_EQ(w->GetPosition(), wxPoint(5, 6));
    // The address of the pixels tells whether the bitmap was kept or allocated again.
    const uint8_t* pixels = w->bitmap().data();
    w->set_size(70, 30);  // same size: bitmap kept, on_layout(false)
    EXPECT_EQ(w->bitmap().data(), pixels);
    EXPECT_EQ(w->GetPosition(), wxPoint(5, 6));
    EXPECT_EQ(w->layouts, (std::vector<bool>{true, true, false}));
    // relayout() reports a size change although the size is the same, which makes the window do
    // its full layout.
    w->relayout();
    EXPECT_EQ(w->layouts.back(), true);
}

TEST_F(panels_gui, font_and_theme_changes_reach_every_living_window) {
    auto* a = new recording_window(frame);
    auto* b = new recording_window(frame);
    auto* gone = new recording_window(frame);
    // If a destroyed window stayed in the set, the announcements below would call into freed
    // memory.
    delete gone;  // destroyed windows leave the set

    int size = get_text_font().GetPointSize();
    set_text_font_size(size);  // unchanged: no announcement
    EXPECT_EQ(a->text_font_changes, 0);
    set_text_font_size(size + 2);
    set_text_font_tight_lines(true);
    set_text_font_tight_lines(true);
    // Only real changes are announced: the size and the first tight-lines call count, the repeated
    // call does not.
    EXPECT_EQ(a->text_font_changes, 2);
    EXPECT_EQ(b->text_font_changes, 2);
    EXPECT_TRUE(get_text_font().tight_lines);
    set_text_font_size(size);
    set_text_font_tight_lines(false);

    set_button_font_size(get_button_font().GetPointSize() + 1);
    notify_button_theme_changed();
    EXPECT_EQ(b->button_font_changes, 1);
    EXPECT_EQ(b->theme_changes, 1);
    // Two changes and the two calls that undo them make 4; the button font and theme announcements
    // add nothing to this counter.
    EXPECT_EQ(a->text_font_changes, 4);
}

TEST_F(panels_gui, tooltips_follow_the_switch) {
    auto* w = new recording_window(frame);
    set_tooltips_enabled(false);
    w->set_tooltip("Health");
    // The text is kept while tooltips are off, so switching them on can show it.
    EXPECT_EQ(w->tooltip_text(), "Health");
    EXPECT_EQ(w->GetToolTip(), nullptr);
    set_tooltips_enabled(true);  // shown without another set_tooltip
    ASSERT_NE(w->GetToolTip(), nullptr);
    EXPECT_EQ(w->GetToolTip()->GetTip(), "Health");
    // This switch belongs to one window and hides its tooltip even while tooltips are on in
    // general.
    w->set_tooltip_allowed(false);
    EXPECT_EQ(w->GetToolTip(), nullptr);
    w->set_tooltip_allowed(true);
    w->set_tooltip("");
    EXPECT_EQ(w->GetToolTip(), nullptr);
}

TEST_F(panels_gui, transparent_window_places_its_group) {
    struct group : kest_transparent_window {
        using kest_transparent_window::kest_transparent_window;
        void show(bool flag) override { shows.push_back(flag); }
        void layout() override { layouts++; }
        std::vector<bool> shows;
        int layouts = 0;
    } g(frame);
    EXPECT_EQ(g.width(), 10);
    EXPECT_TRUE(g.shown());
    g.set_rect(1, 2, 30, 40);
    // One set_rect() causes one layout, and the constructor caused none.
    EXPECT_EQ(g.layouts, 1);
    EXPECT_EQ(g.height(), 40);
    g.set_shown(false);
    EXPECT_EQ(g.shows, (std::vector<bool>{false}));
}
