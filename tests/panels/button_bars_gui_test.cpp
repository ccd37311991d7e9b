// The button bars on real windows: the keypad lights the room's exits, hint
// buttons follow the server's messages, function keys show their bindings,
// and a flash alternates white and black frames for 20 firings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "core/gui_timer.h"
#include "panels/direction_buttons.h"
#include "panels/fkey_buttons.h"
#include "panels/hint_buttons.h"
#include "support/log_capture.h"
#include "support/wx_test_init.h"

namespace {

// Takes the place of the program behind the buttons. Commands are kept in the order they arrive,
// with their echo and origin flags, and finished clicks are counted separately, because a press
// can end without sending anything.
class recording_host : public kest_button_host {
public:
    void run_command(const char* command, int32_t echo, bool from_server) override {
        commands.push_back({command, echo, from_server});
    }
    void after_button_click() override { ++clicks_handled; }
    void focus_input() override {}
    bool logged_in() const override { return logged; }

    struct sent {
        std::string command;
        int32_t echo;
        bool from_server;
    };
    std::vector<sent> commands;
    int clicks_handled = 0;
    // Tests switch this off to see what a press does before login.
    bool logged = true;
};

// Hands a left-button press straight to the button's event handler, without the real mouse.
// ProcessEvent() runs the handlers before it returns, so the host's records can be checked on the
// next line.
void press(wxWindow* button) {
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(down);
}

class button_bars : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(wx_test_init());
        frame = new wxFrame(nullptr, wxID_ANY, "button bars", wxPoint(0, 0), wxSize(600, 600));
        frame->Show();
    }
    // Destroying the frame takes its child windows with it. The button bars are locals of the test
    // body, so they are already gone when this runs.
    void TearDown() override { frame->Destroy(); }
    wxFrame* frame = nullptr;
    recording_host host;
};

}  // namespace

TEST_F(button_bars, the_keypad_lights_the_exits_of_the_room) {
    kest_direction_buttons keypad(frame, host);
    struct exits_case {
        int32_t mask;
        std::vector<int32_t> lit;  // besides "Out", which is always lit
    };
    // Each exit has its own bit: 0x81 is bits 0 and 7 for N and NW, 0x10 is bit 4 for S, and 0x300
    // is bits 8 and 9 for Up and Down. One keypad serves all cases, so each mask must also put out
    // the lights of the one before, and the final 0 leaves just "Out".
    const exits_case cases[] = {
        {0x10, {KEST_DIR_S}},
        {0x300, {KEST_DIR_UP, KEST_DIR_DOWN}},
        {0x81, {KEST_DIR_N, KEST_DIR_NW}},
        {0, {}},
    };
    for (const exits_case& c : cases) {
        keypad.set_exits(c.mask);
        for (int32_t i = 0; i < KEST_DIR_COUNT; ++i) {
            bool expected = i == KEST_DIR_OUT || std::find(c.lit.begin(), c.lit.end(), i) != c.lit.end();
            EXPECT_EQ(keypad.button(i)->lit(), expected) << "mask 0x" << std::hex << c.mask << " button " << i;
        }
    }
    // Disabled until the connection enables them: a press does nothing.
    press(keypad.button(KEST_DIR_S));
    EXPECT_TRUE(host.commands.empty());
    EXPECT_EQ(host.clicks_handled, 0);
    keypad.enable_all(true);
    press(keypad.button(KEST_DIR_S));
    // Exactly one command: the earlier press on the disabled button was dropped, not kept until
    // enable_all().
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0].command, "south");
    EXPECT_EQ(host.commands[0].echo, 1);
    EXPECT_FALSE(host.commands[0].from_server);
    EXPECT_EQ(host.clicks_handled, 1);
}

TEST_F(button_bars, hint_buttons_follow_the_servers_messages) {
    log_capture log;
    kest_hint_buttons hints(frame, host);
    hints.set_rect(400, 0, 97, 500);

    // Button numbers start at 1 and end at 12, so 13 is the first one past the end. The call must
    // log and change nothing rather than index outside the bar.
    hints.setup_button(13, "Nope", "nope", "");
    EXPECT_NE(log.text().find("Warning in kest_hint_buttons::setup_button(), requested button number 13 is bogus.  Ignoring."),
              std::string::npos);

    // A label without a command uses the label; the commands count as the server's.
    hints.setup_button(2, "look", "", "Look around.");
    kest_command_button* two = hints.button(2);
    EXPECT_TRUE(two->IsShown());
    // The first button sits 16 pixels below the top of the bar and each further one 33 lower, so
    // number 2 in a bar at y 0 is at 49.
    EXPECT_EQ(two->GetPosition(), wxPoint(400, 16 + 33));
    EXPECT_EQ(two->tooltip_text(), "Look around.");
    press(two);
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0].command, "look");
    EXPECT_TRUE(host.commands[0].from_server);

    // Labels, commands and tooltips are bounded.
    hints.setup_button(3, std::string(5000, 'L'), std::string(5000, 'c'), std::string(50000, 't'));
    // Text that is too long is cut to the limit; the button is still set up.
    EXPECT_EQ(hints.button(3)->label().size(), kest_button::max_label);
    EXPECT_EQ(hints.button(3)->command().size(), kest_command_button::max_command);
    EXPECT_EQ(hints.button(3)->tooltip_text().size(), kest_command_button::max_tooltip);

    // No label and no command clears the button; a disabled button ignores the mouse.
    hints.setup_button(2, "", "", "");
    EXPECT_FALSE(two->IsShown());
    // Clearing hides the button but does not destroy it, so the pointer taken earlier can still be
    // pressed. The count staying at 1 shows that the old "look" command is not sent.
    press(two);
    EXPECT_EQ(host.commands.size(), 1u);

    hints.show_disconnected_hints();
    EXPECT_EQ(hints.button(1)->label(), "Connect");
    EXPECT_EQ(hints.button(1)->command(), "connect");
    EXPECT_EQ(hints.button(12)->label(), "Quit");
    EXPECT_TRUE(hints.button(12)->IsShown());
    hints.clear_hints();
    // Clearing has to reach the buttons filled by show_disconnected_hints() and also number 3,
    // which was set up by hand above.
    for (int32_t n = 1; n <= kest_hint_buttons::count; ++n) EXPECT_FALSE(hints.button(n)->IsShown()) << n;
}

TEST_F(button_bars, function_keys_show_their_binding_and_send_their_own_command) {
    log_capture log;
    kest_fkey_manager keys(frame, host);
    keys.set_rect(0, 500, kest_fkey_manager::preferred_width(46), 46);
    keys.setup_button(9, "nope", "");
    EXPECT_NE(log.text().find("Warning in kest_fkey_manager::setup_button(), requested button number 9 is bogus.  Ignoring."),
              std::string::npos);

    keys.setup_button(3, "cast 'armor' me", "");
    kest_fkey_button* f3 = keys.button(3);
    EXPECT_EQ(f3->caption(), "F3");
    // The binding text only changes what the key shows. What it sends is built from its number,
    // padded to two digits: key 3 sends "f03".
    EXPECT_EQ(f3->command(), "f03");
    EXPECT_TRUE(f3->assigned());
    EXPECT_FALSE(f3->lines().first.empty());
    // A bar 46 pixels high leaves square buttons of 41.
    EXPECT_EQ(f3->GetSize(), wxSize(41, 41));
    // An empty text removes the binding; the key itself stays in the bar and can still be pressed,
    // as the rest of the test does.
    keys.setup_button(3, "", "");
    EXPECT_FALSE(f3->assigned());

    keys.enable_all(true);
    // Not logged in: no command, but the focus still goes back.
    host.logged = false;
    press(f3);
    EXPECT_TRUE(host.commands.empty());
    EXPECT_EQ(host.clicks_handled, 1);
    host.logged = true;
    press(f3);
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0].command, "f03");
    EXPECT_FALSE(host.commands[0].from_server) << "the key's own command, never the server's binding";
}

TEST_F(button_bars, a_flash_alternates_white_and_black_frames_and_ends) {
    kest_hint_buttons hints(frame, host);
    hints.set_rect(0, 0, 97, 500);
    hints.setup_button(1, "Look", "look", "");
    kest_command_button* button = hints.button(1);
    // Taken before the flash starts, so the check at the end holds whatever other timers are
    // registered.
    int32_t timers_before = kest_gui_timers().timer_count();
    button->start_flash();
    std::vector<int32_t> phases;
    for (int i = 0; i < 25; ++i) {
        // Time is advanced by hand: each tick of 200 makes the flash timer fire once, so the test
        // neither waits nor depends on the clock.
        kest_gui_timers().tick(200);
        phases.push_back(button->flash_phase());
    }
    std::vector<int32_t> expected;
    // Firings 1 to 19 give 1, 2, 1 and so on, ending on 1. The 20th sets the phase back to 0, and
    // resize() fills the last six of the 25 entries with that 0, so a flash that ran on or
    // restarted would show.
    for (int i = 0; i < 19; ++i) expected.push_back(i % 2 == 0 ? 1 : 2);
    expected.resize(25, 0);
    EXPECT_EQ(phases, expected);
    kest_gui_timers().tick(200);
    EXPECT_EQ(kest_gui_timers().timer_count(), timers_before) << "the timer is given back";

    // The frame is painted over the button's image: white on phase 1.
    button->start_flash();
    // One firing brings the new flash to phase 1, the white frame.
    kest_gui_timers().tick(200);
    kest_bitmap picture(button->bitmap().width(), button->bitmap().height());
    button->render(picture);
    // The middle of the top row belongs to the frame. Channels stop at 255, so the sum reaches 765
    // only for pure white.
    kest_rgb edge = picture.GetPixel(picture.width() / 2, 0);
    EXPECT_EQ(edge.red + edge.green + edge.blue, 3 * 255);
}
