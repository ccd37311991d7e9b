// The input window inside a real main window on the virtual display, typed
// at with xdotool: echo in the main display, history recall, keypad walking
// held down, password mode as the session switches it on, and the frame
// flash of the server's "input_window flash".
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "app/gui_timer.h"
#include "app/input_window.h"
#include "app/main_display.h"
#include "app/main_window.h"
#include "net/main_loop.h"
#include "config/zconfig.h"
#include "support/client_process.h"
#include "support/text_helpers.h"
#include "support/wx_test_init.h"

namespace {

// Does the work (xdotool) on its own thread while this thread keeps the
// toolkit's events flowing. What the keys and clicks do arrives later, through
// the display server: the checks wait for it (wx_test_pump_until).
void run_while_pumping(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    while (!done) wx_test_pump(20);
    worker.join();
}

void run_while_pumping(const std::string& command) {
    run_while_pumping([&] { client_test::run_command(command); });
}

class input_window_gui : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
        // The main window connects at once; on loopback that is refused at once.
        setenv("ORMHOLD_GAME_HOST", "127.0.0.1", 1);
        setenv("ORMHOLD_GAME_PORT", "1", 1);
        ASSERT_TRUE(wx_test_init());
        ZConfig::instance().use_default_preferences();
        // As the client boots: the TLS context exists before the window connects.
        ASSERT_EQ(server_main_startup(0, nullptr), 1);
        mw = new kest_mw("Ormhold", wxDefaultPosition, wxSize(984, 728));
        mw->Show();
        // The refused connection is reported before the test starts, so no notice arrives mid-test.
        ASSERT_TRUE(wx_test_pump_until([&] { return display_text().find("Please check your network connection.") !=
                                                    std::string::npos; }))
            << display_text();
        wx_test_pump(100);
        input = kest_main_input_window();
        ASSERT_NE(input, nullptr);
        run_while_pumping("xdotool search --sync --onlyvisible --name '^Ormhold$' mousemove --window %1 300 300");
    }
    void TearDown() override {
        if (mw) mw->Destroy();
        wx_test_pump(100);
    }

    std::string display_text() const {
        std::string text;
        for (int32_t line = 0; line <= mw->main_display->last_line(); ++line) text += mw->main_display->line_text(line) + "\n";
        return text;
    }
    std::string editor_text() const { return input->editor()->GetValue().utf8_string(); }
    // Handles events until the input line holds the text; false if it never does.
    bool line_becomes(const std::string& text) const {
        return wx_test_pump_until([&] { return editor_text() == text; });
    }
    bool display_shows(const std::string& text) const {
        return wx_test_pump_until([&] { return display_text().find(text) != std::string::npos; });
    }

    kest_mw* mw = nullptr;
    kest_input_window* input = nullptr;
};

}  // namespace

TEST_F(input_window_gui, typed_lines_are_echoed_remembered_and_recalled) {
    run_while_pumping("xdotool type --delay 20 '//echo shown here' && xdotool key Return");
    EXPECT_TRUE(display_shows("\nshown here")) << display_text();

    run_while_pumping(
        "xdotool type --delay 20 'say one' && xdotool key Return && xdotool type --delay 20 'say two' && xdotool key Return");
    EXPECT_TRUE(display_shows(">say two<")) << display_text();
    EXPECT_NE(display_text().find(">say one<"), std::string::npos) << "local echo is on by default";
    EXPECT_EQ(editor_text(), "");

    run_while_pumping("xdotool key Up Up");
    EXPECT_TRUE(line_becomes("say one")) << editor_text();
    run_while_pumping("xdotool key Down");
    EXPECT_TRUE(line_becomes("say two")) << editor_text();
    run_while_pumping("xdotool key Escape");
    EXPECT_TRUE(line_becomes("")) << "Escape erases the line: " << editor_text();

    const kest_history_list& history = input->editor()->model().history.current();
    EXPECT_EQ(history.name(), "disconnected");
    EXPECT_EQ(history.entry(2), L"say two");
    EXPECT_EQ(history.entry(3), L"say one");
    EXPECT_EQ(history.entry(5), L"connect");

    // Held down for a second: auto-repeat must not walk again.
    run_while_pumping("xdotool keydown KP_8 sleep 1 keyup KP_8");
    EXPECT_TRUE(display_shows(">north<"));
    wx_test_pump(200);  // the repeats came before the release: by now they are handled
    EXPECT_EQ(count_of(display_text(), ">north<"), 1u) << display_text();
}

TEST_F(input_window_gui, a_password_line_is_masked_never_copied_echoed_or_remembered) {
    kest_command_line_input* editor = input->editor();
    select_history_list("connected");
    editor->set_hidden_input(true);
    std::string before = display_text();

    run_while_pumping("xdotool type --delay 20 'hunter2'");
    EXPECT_TRUE(line_becomes("*******")) << editor_text();
    // Neither the toolkit's select-all nor Shift+Home can select the line (a selection would
    // also become the primary selection of the display server).
    run_while_pumping("xdotool key ctrl+a shift+Home ctrl+c");
    long from = -1, to = -2;
    editor->GetSelection(&from, &to);
    EXPECT_EQ(from, to) << "nothing selected";
    EXPECT_EQ(editor_text(), "*******");

    run_while_pumping("xdotool key Return");
    EXPECT_TRUE(line_becomes("")) << editor_text();
    EXPECT_EQ(display_text(), before) << "a password line is not echoed";
    EXPECT_EQ(editor->model().history.current().size(), 2) << "and not kept in history";

    editor->set_hidden_input(false);
    run_while_pumping("xdotool type --delay 20 'visible'");
    EXPECT_TRUE(line_becomes("visible")) << editor_text();
}

TEST_F(input_window_gui, switching_echo_keeps_what_was_typed_ahead) {
    kest_command_line_input* editor = input->editor();
    run_while_pumping("xdotool type --delay 20 'early'");
    ASSERT_TRUE(line_becomes("early")) << editor_text();
    editor->set_hidden_input(true);
    EXPECT_EQ(editor_text(), "*****");
    run_while_pumping("xdotool type --delay 20 'ahead'");
    ASSERT_TRUE(line_becomes("**********")) << editor_text();
    editor->set_hidden_input(false);
    EXPECT_EQ(editor_text(), "earlyahead");
}

TEST_F(input_window_gui, typing_after_a_click_elsewhere_in_the_window_goes_to_the_input_line) {
    wxPoint display_at = mw->main_display->GetScreenPosition();
    wxSize display_size = mw->main_display->GetSize();
    int band_top = display_at.y + display_size.GetHeight();
    int input_top = input->GetScreenPosition().y;
    ASSERT_GT(input_top - band_top, 4) << "the vital bars' band lies between the display and the input line";
    auto click = [&](int x, int y) {
        run_while_pumping("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    };
    click(display_at.x + display_size.GetWidth() / 2, display_at.y + display_size.GetHeight() / 2);
    run_while_pumping("xdotool type --delay 20 'one'");
    EXPECT_TRUE(line_becomes("one")) << editor_text();
    click(display_at.x + display_size.GetWidth() / 2, (band_top + input_top) / 2);
    run_while_pumping("xdotool type --delay 20 'two'");
    EXPECT_TRUE(line_becomes("onetwo")) << editor_text();
}

TEST_F(input_window_gui, paste_by_control_v_shift_insert_the_context_menu_and_the_middle_button) {
    // Another X client owns the clipboard: xclip serves it from the background.
    run_while_pumping("printf 'h\\303\\251llo' | xclip -selection clipboard >/dev/null 2>&1");
    run_while_pumping("xdotool key ctrl+v");
    EXPECT_TRUE(line_becomes("h\u00e9llo")) << editor_text();
    run_while_pumping("xdotool key shift+Insert");
    EXPECT_TRUE(line_becomes("h\u00e9lloh\u00e9llo")) << editor_text();

    // The context menu's Paste, chosen by its mnemonic once the menu is open
    // (it runs its own loop inside this thread's pumping).
    run_while_pumping("xdotool key Escape");
    ASSERT_TRUE(line_becomes("")) << editor_text();
    wxPoint at = input->editor()->GetScreenPosition() + wxPoint(5, 5);
    bool menu_used = false;
    run_while_pumping([&] {
        client_test::menu_walk menu;
        menu_used = menu.open("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 3") &&
                    menu.choose("key p");
    });
    EXPECT_TRUE(menu_used) << "the context menu opened and closed";
    EXPECT_TRUE(line_becomes("h\u00e9llo")) << editor_text();

    // The client's own copy: the selected part of the line, pasted back.
    run_while_pumping("xdotool key Escape");
    run_while_pumping("xdotool type --delay 20 'own text' && xdotool key shift+Home ctrl+c End ctrl+v");
    EXPECT_TRUE(line_becomes("own textown text")) << editor_text();

    // The middle button pastes another client's primary selection where it clicks.
    run_while_pumping("xdotool key Escape && printf 'north' | xclip -selection primary >/dev/null 2>&1");
    run_while_pumping("xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 2");
    EXPECT_TRUE(line_becomes("north")) << editor_text();
    // Selecting the word takes the primary selection back, so xclip, no longer its owner, ends.
    run_while_pumping("xdotool click --repeat 2 --delay 80 1");
    long from = 0, to = 0;
    EXPECT_TRUE(wx_test_pump_until([&] {
        input->editor()->GetSelection(&from, &to);
        return from == 0 && to == 5;
    })) << from << ".." << to;
}

TEST_F(input_window_gui, input_window_flash_alternates_the_frame_then_restores_it) {
    kest_bitmap& bitmap = input->bitmap();
    auto corner = [&] {
        input->render(bitmap);
        return bitmap.GetPixel(0, 0);
    };
    kest_rgb normal = corner();
    config_cmd_process("input_window flash");
    kest_gui_timers().tick(200);
    EXPECT_EQ(input->flash_state(), 1);
    EXPECT_EQ(corner(), kest_rgb(255, 255, 255));
    kest_gui_timers().tick(200);
    EXPECT_EQ(input->flash_state(), 2);
    EXPECT_EQ(corner(), kest_rgb(0, 0, 0));
    for (int i = 2; i < kest_input_window::flash_firings - 1; ++i) kest_gui_timers().tick(200);
    EXPECT_NE(input->flash_state(), 0) << "still flashing before the 20th firing";
    kest_gui_timers().tick(200);
    EXPECT_EQ(input->flash_state(), 0);
    EXPECT_EQ(corner(), normal);
}

TEST_F(input_window_gui, a_long_line_wraps_into_view_the_mouse_selects_a_word_and_control_enter_breaks_the_line) {
    kest_command_line_input* editor = input->editor();
    std::string line;
    for (int i = 0; i < 3000; ++i) line += (i % 8 == 7) ? ' ' : 'a';
    editor->ChangeValue(line);
    EXPECT_TRUE(wx_test_pump_until([&] { return editor->first_shown_row() > 0; }))
        << "the caret at the end of the line is in view";
    run_while_pumping("xdotool key Home");
    EXPECT_TRUE(wx_test_pump_until([&] { return editor->GetInsertionPoint() == 0; }));
    EXPECT_EQ(editor->first_shown_row(), 0);

    editor->ChangeValue("");
    run_while_pumping("xdotool type --delay 20 'cast fire ball'");
    ASSERT_TRUE(line_becomes("cast fire ball")) << editor_text();
    int before_word = 0, word = 0, row_height = 0;
    editor->GetTextExtent("cast ", &before_word, &row_height);
    editor->GetTextExtent("fi", &word, nullptr);
    wxPoint at = editor->GetScreenPosition() + wxPoint(1 + before_word + word, row_height / 2);
    run_while_pumping("xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) +
                      " click --repeat 2 --delay 80 1");
    long from = 0, to = 0;
    EXPECT_TRUE(wx_test_pump_until([&] {
        editor->GetSelection(&from, &to);
        return from == 5 && to == 9;
    })) << from << ".." << to;

    // The display server asks this process for its selections, so they are read while it keeps pumping.
    std::string out = testing::TempDir() + "input_window_selection.txt";
    auto read_selection = [&](const char* which) {
        run_while_pumping(std::string("xclip -o -selection ") + which + " > " + out + " 2>/dev/null");
        std::ifstream in(out);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read_selection("primary"), "fire");
    run_while_pumping("xdotool key ctrl+x");
    EXPECT_TRUE(line_becomes("cast  ball")) << editor_text();
    EXPECT_EQ(read_selection("clipboard"), "fire");

    // Control-Enter breaks the line instead of sending it.
    run_while_pumping("xdotool key End ctrl+Return && xdotool type --delay 20 'next'");
    EXPECT_TRUE(line_becomes("cast  ball\nnext")) << editor_text();
}
