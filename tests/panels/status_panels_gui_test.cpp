// The status panels and buttons as windows: the glue between the toolkit's
// events and the painting models, the flash on the GUI timer, buttons that
// follow the button theme.
#include <gtest/gtest.h>

#include <wx/frame.h>

#include "core/gui_timer.h"
#include "panels/frame.h"
#include "panels/image_button.h"
#include "panels/status_bar.h"
#include "panels/status_display.h"
#include "panels/themes.h"
#include "support/wx_test_init.h"

namespace {

// Each test gets its own shown top-level frame. The panels and buttons that tests create with new
// take this frame as parent, so wxWidgets deletes them along with it and no test deletes them
// itself.
class status_panels_gui : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(wx_test_init());
        frame = new wxFrame(nullptr, wxID_ANY, "status panels test", wxPoint(0, 0), wxSize(900, 200));
        frame->Show();
    }
    void TearDown() override {
        frame->Destroy();
        // Destroy() on a top-level window only queues the deletion, which happens once events are
        // processed. Pumping here lets the frame and its children go before the next test builds
        // its own.
        wx_test_pump(50);
    }
    wxFrame* frame = nullptr;
};

// A bare window that draws black and counts the theme announcements it receives. It is not a
// button, so it shows that the announcement reaches other embedded windows too.
class theme_listener : public kest_embedded_window {
public:
    explicit theme_listener(wxWindow* parent) : kest_embedded_window(parent, wxID_ANY, wxPoint(0, 0), wxSize(5, 5)) {}
    void on_layout(bool) override {}
    void render(kest_bitmap& bitmap) override { bitmap.Clear(kest_rgb(0, 0, 0)); }
    void on_button_theme_changed() override { ++changes; }
    int changes = 0;
};

}  // namespace

// Feeds values through the window's setters and reads the result back as pixels. Positions come
// from the model's own geometry, so the checks follow the layout instead of repeating its numbers.
TEST_F(status_panels_gui, vital_bars_window_paints_what_the_session_stores) {
    auto* display = new kest_status_display(frame, "main status display");
    display->set_position_and_size(0, 0, 800, 42);
    display->set_display_flags(true, true, true);
    display->set_edge_flags(KEST_EDGE_LEFT);
    display->set_vitals(30, 60, 10, 10, 5, 10);
    display->set_enemy("a rat", 100);
    display->set_exp_values({250});
    // Rendering straight into the window's own bitmap needs no paint event, so the pixels can be
    // read at once.
    display->render(display->bitmap());
    const kest_bitmap& b = display->bitmap();
    const kest_vital_bars_layout& g = display->model().geometry();
    EXPECT_EQ(b.GetPixel(0, 30), kest_rgb(255, 255, 255));  // the left edge
    // With 30 of 60 hit points the bar is half full: two pixels from its left end the fill is dark
    // red, and two pixels from its right end it is still black.
    EXPECT_EQ(b.GetPixel(g.hp_x + 2, g.vitals_y + g.bar_height / 2 + 1), kest_rgb(128, 0, 0));
    EXPECT_EQ(b.GetPixel(g.hp_x + g.bar_width - 2, g.vitals_y + g.bar_height / 2 + 1), kest_rgb(0, 0, 0));
    EXPECT_EQ(b.GetPixel(g.hp_x + g.bar_width - 2, g.upper_y + g.bar_height / 2 + 1), kest_rgb(128, 64, 32));
    // The label and the enemy's name are drawn in the real button font.
    int32_t white_text = 0;
    // The columns scanned lie between the end of the hit point bar and the start of the mana bar,
    // where a label belongs. The glyphs of a real font differ between systems, so the test counts
    // bright pixels and asks for more than 20, not for an exact picture.
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = g.hp_x + g.bar_width + 2; x < g.mana_x - 2; ++x) white_text += b.GetPixel(x, y).red > 200;
    EXPECT_GT(white_text, 20);

    display->reset_status_display();
    EXPECT_FALSE(display->IsShown());
    EXPECT_EQ(display->model().enemy_name(), "(no enemy)");
}

// Drives the flash by hand with 25 ticks of 200 and records the phase after each. No real time
// passes, so the sequence is exact.
TEST_F(status_panels_gui, flash_blinks_twenty_times_on_the_gui_timer_and_ends_plain) {
    auto* display = new kest_status_display(frame, "main status display");
    display->set_position_and_size(0, 0, 400, 21);
    display->set_edge_flags(KEST_EDGE_LEFT | KEST_EDGE_RIGHT);
    // Other timers may already be registered, so the count is compared with this baseline and not
    // with zero.
    int32_t timers_before = kest_gui_timers().timer_count();
    display->start_flash();
    std::vector<int32_t> phases;
    for (int i = 0; i < 25; ++i) {
        kest_gui_timers().tick(200);
        phases.push_back(display->flash_phase());
        if (i == 0) {
            display->render(display->bitmap());
            EXPECT_EQ(display->bitmap().GetPixel(200, 0), kest_rgb(255, 255, 255));  // the top edge joins the flash
            EXPECT_EQ(display->bitmap().GetPixel(1, 10), kest_rgb(255, 255, 255));
        }
    }
    std::vector<int32_t> expected;
    // The first 19 ticks alternate, starting and ending with white because indexes 0 and 18 are
    // both even. The twentieth tick ends the flash, and resize() fills the last six entries with
    // the plain phase, which also shows that the flash does not start again.
    for (int i = 0; i < 19; ++i) expected.push_back(i % 2 == 0 ? KEST_FLASH_WHITE : KEST_FLASH_BLACK);
    expected.resize(25, KEST_FLASH_NONE);
    EXPECT_EQ(phases, expected);
    EXPECT_EQ(kest_gui_timers().timer_count(), timers_before);  // the timer was given back
    // The inner pixel of the left edge is grey again, where the first tick had turned it white.
    // The edge flags therefore survive the flash.
    display->render(display->bitmap());
    EXPECT_EQ(display->bitmap().GetPixel(1, 10), kest_rgb(128, 128, 128));
}

TEST_F(status_panels_gui, status_bar_places_the_sky_bar_and_sets_its_tooltip) {
    kest_bitmap lock(21, 21);
    lock.Clear(kest_rgb(160, 160, 160));
    kest_status_bar_images images;
    images.lock = &lock;
    bool locked = true;
    int unlocks = 0;
    // The bar reaches the scroll lock only through these two callbacks. The first is asked for the
    // current state, the second performs the unlock, and here it also clears the flag that the
    // first one reports.
    kest_status_bar::scroll_lock_access access{[&] { return locked; }, [&] { ++unlocks, locked = false; }};
    auto* bar = new kest_status_bar(frame, "main status bar", images, access);
    bar->set_position_and_size(0, 100, 800, 21);
    EXPECT_EQ(bar->sky_bar()->GetPosition(), wxPoint(100, 1));
    EXPECT_EQ(bar->sky_bar()->GetSize().GetWidth(), bar->model().geometry().sky_width);
    EXPECT_EQ(bar->sky_bar()->tooltip_text(), "The current view of the sky is displayed here.");
    // One call on the bar feeds two places: the time text goes to its own model, and the sky
    // values go to the child sky bar, whose tooltip changes with them.
    bar->set_sky_and_time("12:00 pm", 1, 1, 1, 0, 720);
    EXPECT_EQ(bar->sky_bar()->tooltip_text(), "It is cloudy and overcast.");
    EXPECT_EQ(bar->model().time_text(), "12:00 pm");

    bar->render(bar->bitmap());
    // Drawing with alpha scales each channel by 255 / 256, so the padlock's 160 becomes 159.
    EXPECT_EQ(bar->bitmap().GetPixel(bar->model().geometry().lock_x + 10, 10), kest_rgb(159, 159, 159));

    // A click on the padlock unlocks; the next one finds nothing locked.
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.m_x = bar->model().geometry().lock_x + 5;
    click.m_y = 5;
    bar->GetEventHandler()->ProcessEvent(click);
    bar->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(unlocks, 1);

    bar->reset_status_bar(false);
    EXPECT_FALSE(bar->IsShown());
    EXPECT_FALSE(bar->sky_bar()->IsShown());
    EXPECT_EQ(bar->model().time_text(), "");
}

// Follows one button through theme, lit, pressed and disabled looks, reading the same background
// pixel of the shown image each time.
TEST_F(status_panels_gui, buttons_follow_the_theme_and_send_their_click) {
    auto* listener = new theme_listener(frame);
    set_button_theme_color(90);  // grey is current at start: no announcement
    EXPECT_EQ(listener->changes, 0);

    auto* button = new kest_button(frame, 4711, "North");
    button->set_position_and_size(10, 10, 60, 24);
    EXPECT_EQ(button->shown_image().GetPixel(50, 12), find_button_theme(90)->lit_up_background);
    set_button_theme_color(2);
    EXPECT_EQ(listener->changes, 1);
    EXPECT_EQ(button->shown_image().GetPixel(50, 12), find_button_theme(2)->lit_up_background);
    button->set_lit(false);
    EXPECT_EQ(button->shown_image().GetPixel(50, 12), find_button_theme(2)->unlit_up_background);

    int clicks = 0;
    // Command events travel up from a window to its parents, so a handler on the frame sees the
    // button's click. The id test keeps other buttons out of the count.
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) { clicks += e.GetId() == 4711; });
    wxMouseEvent down(wxEVT_LEFT_DOWN), up(wxEVT_LEFT_UP);
    button->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(button->state(), KEST_BUTTON_DOWN);
    EXPECT_EQ(button->shown_image().GetPixel(50, 12), find_button_theme(2)->push_down_background);
    button->GetEventHandler()->ProcessEvent(up);
    // The count is read after press and release together, so a release that sent a second click
    // would fail here.
    EXPECT_EQ(clicks, 1);

    button->set_enabled(false);
    button->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->shown_image().GetPixel(50, 12), find_button_theme(2)->disabled_background);
    // The button theme is shared by the whole process, and tests here and elsewhere expect grey at
    // their start.
    set_button_theme_color(90);
}

TEST_F(status_panels_gui, frame_is_named_after_its_title) {
    struct resize_counter : kest_frame {
        resize_counter() : kest_frame("Ormhold Map", wxPoint(0, 0), wxSize(200, 100)) {}
        void notify_of_resize() override { ++resizes; }
        int resizes = 0;
    };
    auto* map_frame = new resize_counter();
    EXPECT_EQ(map_frame->GetName(), "kest frame Ormhold Map");
    // The size event may arrive only when events are processed, hence the pump before the check. A
    // system may report one resize several times, so at least one notification is asked for.
    map_frame->SetSize(300, 150);
    wx_test_pump(100);
    EXPECT_GE(map_frame->resizes, 1);
    // This frame is not a child of the fixture's frame and has to be destroyed on its own. The
    // pump in TearDown then completes the deletion.
    map_frame->Destroy();
}
