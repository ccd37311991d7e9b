// Keys to commands: keypad walking, function keys with each modifier, the
// Control shortcuts; and the editor's key handling order on a line: history
// keys, caret edges, push-through, auto-repeat, the wheel and password mode.
#include <gtest/gtest.h>

#include <string>

#include "app/command_keys.h"
#include "app/command_test_host.h"
#include "app/zclient_command_line_model.h"
#include "config/zconfig.h"

namespace {

// Tests the path from a key press to its effect in two layers. The lookup functions turn a key
// event and its modifiers into a walking command, an alias or an action, and are checked with
// tables. The editor tests then send events through the command line model, which changes the
// editor state, the history and a recording host. Results are read from the lines sent, the host's
// recorded output and the state. The model remembers held keys, so a press needs its release
// before the next one counts as new, and the configuration is one shared instance that the fixture
// resets.
kest_key_event key(int32_t code, bool control = false, bool alt = false, bool shift = false) {
    kest_key_event event;
    event.key = code;
    event.control = control;
    event.alt = alt;
    event.shift = shift;
    return event;
}

kest_key_event ctrl(int32_t code, bool shift = false) { return key(code, true, false, shift); }

}  // namespace

// The table order is the code order, so northwest is 1, "scan -zc" is 9 and "up" is 11. Reordering
// the rows breaks the test, since expected_code just counts along.
TEST(command_keys, keypad_keys_walk_in_every_direction) {
    const std::pair<int32_t, const char*> table[] = {
        {KEST_KEY_PAD_HOME, "northwest"}, {KEST_KEY_PAD_UP, "north"},          {KEST_KEY_PAD_PAGE_UP, "northeast"},
        {KEST_KEY_PAD_LEFT, "west"},      {KEST_KEY_PAD_RIGHT, "east"},        {KEST_KEY_PAD_END, "southwest"},
        {KEST_KEY_PAD_DOWN, "south"},     {KEST_KEY_PAD_PAGE_DOWN, "southeast"}, {KEST_KEY_PAD_BEGIN, "scan -zc"},
        {KEST_KEY_PAD_MINUS, "down"},     {KEST_KEY_PAD_PLUS, "up"},
    };
    int32_t expected_code = 1;
    for (const auto& [pad_key, command] : table) {
        EXPECT_EQ(keypad_walk_code(pad_key), expected_code);
        EXPECT_STREQ(keypad_walk_command(expected_code), command);
        ++expected_code;
    }
    EXPECT_EQ(keypad_walk_code(KEST_KEY_UP), 0) << "the arrow keys do not walk";
    EXPECT_EQ(keypad_walk_code('8'), 0);
    // Code 0 is what keypad_walk_code gives for a key that does not walk, so it must have no
    // command; 12 is one past the last code.
    EXPECT_EQ(keypad_walk_command(0), nullptr);
    EXPECT_EQ(keypad_walk_command(12), nullptr);
}

TEST(command_keys, function_keys_with_each_modifier) {
    struct row {
        kest_key_event event;
        const char* alias;
    };
    // Control is decided first, then Shift. Alt alone suppresses the alias, yet Alt with Shift on
    // F12 still gives "sf12". The F1 + 9 row relies on consecutive key codes, and the number is
    // padded to two digits.
    const row rows[] = {
        {key(KEST_KEY_F1), "f01"},
        {key(KEST_KEY_F1, false, false, true), "sf01"},
        {key(KEST_KEY_F1, true), "cf01"},
        {key(KEST_KEY_F1, true, false, true), "cf01"},  // Control wins
        {key(KEST_KEY_F1, false, true), ""},            // Alt alone sends nothing
        {key(KEST_KEY_F1, true, true), "cf01"},
        {key(KEST_KEY_F12, false, true, true), "sf12"},
        {key(KEST_KEY_F1 + 9), "f10"},
        {key('A'), ""},
    };
    for (const row& r : rows) EXPECT_EQ(function_key_alias(r.event), r.alias) << r.alias;

    EXPECT_EQ(special_key_action(key(KEST_KEY_F1, false, false, true), true).alias, "sf01");
    EXPECT_EQ(special_key_action(key(KEST_KEY_F1), false).action, kest_special_action::none)
        << "function keys fall through while not logged in";
    EXPECT_EQ(special_key_action(key(KEST_KEY_F1, false, true), true).action, kest_special_action::none);
}

TEST(command_keys, control_shortcuts) {
    using a = kest_special_action;
    struct row {
        kest_key_event event;
        bool logged_in;
        a action;
        // The digit's number for popups and features, or the line count for line scrolling; 0 for
        // actions that need no number.
        int32_t value;
    };
    // Control+1 gives popup 1 and Control+0 gives popup 10. The popup row is repeated with
    // logged_in false to show that it then yields none, while the feature toggle with Shift is
    // accepted without a login. Shift with 6 or 0 has no action even when logged in.
    const row rows[] = {
        {ctrl('='), false, a::font_bigger, 0},
        {ctrl('+'), false, a::font_bigger, 0},
        {ctrl(KEST_KEY_PAD_PLUS), false, a::font_bigger, 0},
        {ctrl('=', true), false, a::channel_height_up, 0},
        {ctrl('-'), false, a::font_smaller, 0},
        {ctrl('-', true), false, a::channel_height_down, 0},
        {ctrl('1'), true, a::toggle_popup, 1},
        {ctrl('0'), true, a::toggle_popup, 10},
        {ctrl('1'), false, a::none, 0},
        {ctrl('3', true), false, a::toggle_feature, 3},
        {ctrl('6', true), true, a::none, 0},
        {ctrl('0', true), true, a::none, 0},
        {ctrl('C'), false, a::copy_or_break, 0},
        {ctrl('D'), false, a::erase_and_break, 0},
        {ctrl('F'), false, a::find, 0},
        {ctrl('K'), false, a::erase_line, 0},
        {ctrl('M'), false, a::toggle_automap, 0},
        {ctrl('P'), false, a::toggle_hp_bar, 0},
        {ctrl('Q'), false, a::unfreeze, 0},
        {ctrl('S'), false, a::freeze, 0},
        {ctrl('Z'), false, a::freeze, 0},
        {ctrl('V'), false, a::paste, 0},
        {ctrl('['), false, a::automap_smaller, 0},
        {ctrl('[', true), false, a::input_smaller, 0},
        {ctrl(']'), false, a::automap_bigger, 0},
        {ctrl(']', true), false, a::input_bigger, 0},
        {ctrl('\\'), false, a::erase_and_abort, 0},
        {ctrl(KEST_KEY_UP), false, a::page_up, 0},
        {ctrl(KEST_KEY_UP, true), false, a::lines_up, 2},
        {ctrl(KEST_KEY_DOWN, true), false, a::lines_down, 2},
        {key(KEST_KEY_PAGE_UP), false, a::page_up, 0},
        {ctrl(KEST_KEY_PAGE_DOWN, true), false, a::lines_down, 2},
        {key(KEST_KEY_PAGE_DOWN, false, false, true), false, a::page_down, 0},
        {key(KEST_KEY_ESCAPE), false, a::escape, 0},
        {key('C'), false, a::none, 0},
        {ctrl('X'), false, a::none, 0},
    };
    for (const row& r : rows) {
        // All rows share the same two checks, so a failure needs the key code in its message to
        // tell which row it was.
        SCOPED_TRACE(r.event.key);
        kest_special_key_result result = special_key_action(r.event, r.logged_in);
        EXPECT_EQ(result.action, r.action);
        EXPECT_EQ(result.value, r.value);
    }
}

namespace {

class editor_test : public ::testing::Test {
protected:
    // Settings changed by an earlier test would otherwise leak into the next through the single
    // ZConfig instance. Echo, separator and locking scrollback all change what a key press sends
    // or records, so they start switched off.
    void SetUp() override {
        ZConfig& config = ZConfig::instance();
        config.set_local_echo(false);
        config.set_cmd_separator(false);
        config.set_locking_scrollback_enable(false);
        host.session_.connected = true;
        // Function keys send their alias with this value; a later test sets it to 0 to see them
        // fall through.
        host.login = 2;
    }

    // Replaces the whole line and sends no key events, so it neither appends nor exercises the
    // typing path. The caret ends up after the text.
    void type(const std::wstring& text) { state.show(text); }
    // Returns what key_down reported: true when the model used up the key, false when the window
    // or toolkit should still act on it. The release follows at once so that the next press of the
    // same key is not taken for auto-repeat.
    bool press(const kest_key_event& event) {
        bool consumed = editor.key_down(event, state);
        editor.key_up(event.key);
        return consumed;
    }
    // The same press against a state other than the fixture's, while the editor, its history and
    // its held keys stay shared.
    bool press_on(kest_editor_state& other, const kest_key_event& event) {
        bool consumed = editor.key_down(event, other);
        editor.key_up(event.key);
        return consumed;
    }
    bool enter(const std::wstring& text) {
        type(text);
        return press(key(KEST_KEY_ENTER));
    }

    // Must stay declared before the editor, which is constructed from it: members are initialised
    // in declaration order.
    recording_host host;
    zclient_command_line_model editor{host};
    kest_editor_state state;
};

}  // namespace

TEST_F(editor_test, enter_sends_remembers_and_clears) {
    editor.history.select_history_list("logged_in");
    EXPECT_TRUE(enter(L"kill rat"));
    EXPECT_EQ(host.session_.sent, std::vector<std::string>{"kill rat"});
    EXPECT_EQ(state.text, L"");
    EXPECT_EQ(editor.history.current().entry(2), L"kill rat");

    EXPECT_TRUE(enter(L""));
    EXPECT_EQ(host.session_.sent.back(), "") << "an empty line is sent too";
    EXPECT_EQ(editor.history.current().size(), 3) << "but not remembered";

    // Exactly 10000 characters, the first length that is refused. The line is still sent; the size
    // stays at 3, two reserved entries plus "kill rat".
    EXPECT_TRUE(enter(std::wstring(10000, L'x')));
    EXPECT_EQ(editor.history.current().size(), 3) << "lines of 10000 bytes or more are not remembered";

    type(L"abc");
    EXPECT_FALSE(press(ctrl(KEST_KEY_ENTER))) << "Control+Enter goes to the toolkit";
}

TEST_F(editor_test, plain_typing_is_passed_on_knowing_only_the_length_of_a_long_line) {
    struct row {
        kest_key_event event;
        bool plain;
    };
    const row rows[] = {
        {key('A'), true},        {key('A', false, false, true), true}, {key(' '), true},  {key('~'), true},
        {ctrl('A'), false},      {key('1', false, true), false},     {key(KEST_KEY_ENTER), false},
        {key(KEST_KEY_UP), false}, {key(KEST_KEY_BACKSPACE), false}, {key(KEST_KEY_F1), false},
        {key(KEST_KEY_PAD_UP), false},
    };
    host.following = false;
    for (const row& r : rows) {
        EXPECT_EQ(editor.is_plain_typing(r.event), r.plain) << r.event.key;
        if (!r.plain) continue;
        kest_editor_state light;
        // Only the length is filled in and the text stays empty, so the model has to decide from
        // the length and caret without reading the line.
        light.text_length = 7000;
        light.caret = light.selection_from = light.selection_to = 7000;
        EXPECT_FALSE(press_on(light, r.event)) << "the window inserts it";
        EXPECT_FALSE(light.changed);
    }
    EXPECT_TRUE(host.following) << "a typed key still ends a look at the scrollback";
    // Hides the fixture's state inside this test, so the switch to hidden input works on an empty
    // line.
    kest_editor_state state;
    editor.set_hidden_input(true, state);
    EXPECT_FALSE(editor.is_plain_typing(key('A'))) << "password characters are kept by the model";
}

TEST_F(editor_test, lines_are_sent_and_remembered_as_ascii) {
    editor.history.select_history_list("logged_in");
    EXPECT_TRUE(enter(L"h\u00e9llo w\u00f6rld \u00bd \u2026"));
    EXPECT_EQ(host.session_.sent, std::vector<std::string>{"hello woerld 1/2 ..."});
    EXPECT_EQ(editor.history.current().entry(2), L"hello woerld 1/2 ...");
}

TEST_F(editor_test, up_and_down_recall_lines_and_the_line_being_edited) {
    editor.history.select_history_list("logged_in");
    enter(L"north");
    enter(L"south");
    // The first Up stores this text in entry 1 before showing "south" from entry 2. The later Down
    // presses pass through entry 1 to the empty entry 0, and the final Up finds the text again.
    type(L"unfinished");
    EXPECT_TRUE(press(key(KEST_KEY_UP)));
    EXPECT_EQ(state.text, L"south");
    EXPECT_EQ(state.caret, 5);
    press(key(KEST_KEY_UP));
    EXPECT_EQ(state.text, L"north");
    press(key(KEST_KEY_DOWN));
    press(key(KEST_KEY_DOWN));
    EXPECT_EQ(state.text, L"unfinished");
    press(key(KEST_KEY_DOWN));
    EXPECT_EQ(state.text, L"");
    press(key(KEST_KEY_UP));
    EXPECT_EQ(state.text, L"unfinished") << "Down emptied the editor but the text stayed in entry 1";
}

TEST_F(editor_test, up_and_down_move_between_lines_of_a_pasted_block) {
    // The line breaks are at offsets 3 and 7 and the text ends at 13. Up looks for the break
    // before the caret and falls back to 0; Down looks for the next one and falls back to the end.
    state.show(L"one\ntwo\nthree");
    state.place_caret(6);  // in "two"
    press(key(KEST_KEY_UP));
    EXPECT_EQ(state.caret, 3) << "the end of the previous line";
    press(key(KEST_KEY_UP));
    EXPECT_EQ(state.caret, 0);
    press(key(KEST_KEY_DOWN));
    EXPECT_EQ(state.caret, 3);
    press(key(KEST_KEY_DOWN));
    // From caret 3, which is already on a break, a search that included the caret position would
    // find 3 again and never leave the first line.
    EXPECT_EQ(state.caret, 7) << "searching starts after the character at the caret";
    press(key(KEST_KEY_DOWN));
    EXPECT_EQ(state.caret, 13);
    EXPECT_EQ(state.text, L"one\ntwo\nthree") << "no history browsing away from the end";
}

TEST_F(editor_test, push_through_keeps_the_sent_line_selected) {
    editor.history.select_history_list("logged_in");
    editor.pushthrough = true;
    enter(L"older");
    enter(L"kick");
    EXPECT_EQ(state.text, L"kick");
    EXPECT_EQ(state.selection_from, 0);
    EXPECT_EQ(state.selection_to, 4);
    EXPECT_TRUE(press(key(KEST_KEY_ENTER)));
    EXPECT_EQ(host.session_.sent.back(), "kick") << "Enter repeats it";

    // History now holds "kick" at entry 2 and "older" at 3. One step would show the text already
    // in the editor and look as if Up did nothing.
    EXPECT_TRUE(press(key(KEST_KEY_UP)));
    EXPECT_EQ(state.text, L"older") << "two steps back: the selected line is already the newest entry";
    EXPECT_FALSE(state.has_selection());

    state.show(L"kick");
    state.select_all();
    press(key(KEST_KEY_UP, false, false, true));
    EXPECT_EQ(state.text, L"kick") << "Shift+Up steps back once";

    state.select_all();
    EXPECT_TRUE(press(key(KEST_KEY_HOME)));
    EXPECT_EQ(state.caret, 0);
    EXPECT_FALSE(state.has_selection());
}

// A consumed key here means there was nothing for it to do: End and Right at the end of the line,
// Backspace and Home at the start. Keys that can still move or delete are left to the window.
TEST_F(editor_test, keys_at_the_edges_of_the_line_are_swallowed) {
    type(L"ab");
    EXPECT_TRUE(press(key(KEST_KEY_END)));
    EXPECT_TRUE(press(key(KEST_KEY_RIGHT)));
    EXPECT_FALSE(press(key(KEST_KEY_LEFT)));
    state.place_caret(0);
    EXPECT_TRUE(press(key(KEST_KEY_BACKSPACE)));
    EXPECT_TRUE(press(key(KEST_KEY_HOME)));
    EXPECT_FALSE(press(key(KEST_KEY_RIGHT)));
    // The caret is still at the start, where Backspace was swallowed a moment ago; characters
    // being selected are what make the difference.
    state.selection_to = 2;
    EXPECT_FALSE(press(key(KEST_KEY_BACKSPACE))) << "Backspace deletes a selection";
}

TEST_F(editor_test, holding_a_keypad_key_walks_once) {
    editor.keypad_walking = true;
    // key_down is called directly because press would release the key between calls. Repeats
    // without a release are still consumed, so they do not reach the window, but just the first
    // one sends "north".
    EXPECT_TRUE(editor.key_down(key(KEST_KEY_PAD_UP), state));
    EXPECT_TRUE(editor.key_down(key(KEST_KEY_PAD_UP), state));
    EXPECT_TRUE(editor.key_down(key(KEST_KEY_PAD_UP), state));
    editor.key_up(KEST_KEY_PAD_UP);
    EXPECT_TRUE(editor.key_down(key(KEST_KEY_PAD_BEGIN), state));
    EXPECT_EQ(host.session_.sent, (std::vector<std::string>{"north", "scan -zc"}));

    editor.key_down(key(KEST_KEY_PAD_LEFT, false, false, true), state);
    EXPECT_EQ(host.session_.sent.size(), 2u) << "Shift: no walking";
    // With walking off the same keypad keys act as their editing counterparts, so End is swallowed
    // at the end of the line and the sent count stays at 2.
    editor.keypad_walking = false;
    type(L"x");
    EXPECT_TRUE(press(key(KEST_KEY_PAD_END))) << "keypad End at the end of the line, as End";
    EXPECT_EQ(host.session_.sent.size(), 2u);
}

TEST_F(editor_test, auto_repeat_with_control_is_ignored_except_scrolling_keys) {
    ZConfig::instance().set_input_height(48);
    // One step adds 12 to the height, 48 to 60. The second call comes without a release and counts
    // as auto-repeat, so a height above 60 would mean it had been acted on.
    editor.key_down(ctrl('}', false), state);
    editor.key_down(ctrl('}', false), state);
    EXPECT_EQ(ZConfig::instance().get_input_height(), 60) << "the repeat was ignored";
    editor.key_up('}');

    // Empties the recorded output, so the next check sees just the two page-up calls. Holding a
    // scrolling key has to keep scrolling, unlike the resize above.
    host.take();
    editor.key_down(ctrl(KEST_KEY_PAGE_UP), state);
    editor.key_down(ctrl(KEST_KEY_PAGE_UP), state);
    EXPECT_EQ(host.take(), "[lock][page up][lock][page up]");
}

// Local echo is switched on so that an echoed alias would show up in the output. The only thing
// recorded is the jump to the end, since the view was not following.
TEST_F(editor_test, function_keys_send_their_alias_without_echo) {
    ZConfig::instance().set_local_echo(true);
    host.following = false;
    EXPECT_TRUE(press(key(KEST_KEY_F1, false, false, true)));
    EXPECT_EQ(host.session_.sent, std::vector<std::string>{"sf01"});
    EXPECT_EQ(host.take(), "[end]");
    host.login = 0;
    EXPECT_FALSE(press(key(KEST_KEY_F1 + 1)));
}

TEST_F(editor_test, control_keys_erase_break_copy_and_paste) {
    type(L"hello world");
    // Offsets 6 to 11 cover "world". With text selected Control+C copies and drops the selection,
    // and no break is sent.
    state.selection_from = 6;
    state.selection_to = 11;
    EXPECT_TRUE(press(ctrl('C')));
    EXPECT_EQ(host.clipboard, "world");
    EXPECT_EQ(state.text, L"hello world");
    EXPECT_FALSE(state.has_selection());
    EXPECT_TRUE(host.session_.sent.empty());

    state.place_caret(5);
    host.clipboard = ",";
    EXPECT_TRUE(press(ctrl('V')));
    EXPECT_EQ(state.text, L"hello, world");

    EXPECT_TRUE(press(ctrl('K')));
    EXPECT_EQ(state.text, L"");

    host.main_selection = true;
    press(ctrl('C'));
    EXPECT_FALSE(host.main_selection) << "an empty line first hides the display's selection";
    EXPECT_TRUE(host.session_.sent.empty());
    press(ctrl('C'));
    type(L"typed");
    press(ctrl('\\'));
    EXPECT_EQ(state.text, L"");
    EXPECT_EQ(host.session_.sent, (std::vector<std::string>{"\x03", "\x1a"}));
}

TEST_F(editor_test, escape_and_other_keys_return_to_the_end_of_the_scrollback) {
    type(L"abc");
    host.following = false;
    EXPECT_TRUE(press(key(KEST_KEY_ESCAPE)));
    EXPECT_EQ(state.text, L"abc") << "first Escape only follows the display again";
    EXPECT_TRUE(press(key(KEST_KEY_ESCAPE)));
    EXPECT_EQ(state.text, L"");
    EXPECT_EQ(host.session_.reconnect_cancels, 2) << "every Escape also stops a reconnect";

    host.following = false;
    host.take();
    // The key is still passed on for the window to insert, but it also brings the view back to the
    // end on the way.
    EXPECT_FALSE(press(key('A')));
    EXPECT_EQ(host.take(), "[end]");
    host.following = false;
    EXPECT_FALSE(press(key(KEST_KEY_MODIFIER)));
    EXPECT_EQ(host.take(), "") << "a modifier key alone leaves the view where it is";
    ZConfig::instance().set_locking_scrollback_enable(true);
    EXPECT_FALSE(press(key('A')));
    EXPECT_EQ(host.take(), "") << "locking scrollback stays until asked";
    ZConfig::instance().set_locking_scrollback_enable(false);
}

TEST_F(editor_test, the_wheel_scrolls_three_lines_per_notch) {
    EXPECT_TRUE(editor.wheel(120, 120));
    EXPECT_EQ(host.take(), "[lock][up 3]");
    EXPECT_TRUE(editor.wheel(-120, 120));
    EXPECT_EQ(host.take(), "[lock][down 3]");
    // Turns smaller than a notch are added up: -60 and -60 make one full notch of 120, and the
    // scroll comes with the second call.
    EXPECT_FALSE(editor.wheel(-60, 120)) << "half a notch does nothing yet";
    EXPECT_TRUE(editor.wheel(-60, 120));
    EXPECT_EQ(host.take(), "[lock][down 3]");
    EXPECT_TRUE(editor.wheel(-1200, 120));
    EXPECT_EQ(host.take(), "[lock][down 3]") << "three lines whatever the count";
    EXPECT_FALSE(editor.wheel(0, 0));
}

TEST_F(editor_test, password_lines_are_masked_never_echoed_or_remembered) {
    ZConfig::instance().set_local_echo(true);
    editor.pushthrough = true;
    editor.history.select_history_list("connected");
    editor.set_hidden_input(true, state);
    EXPECT_EQ(state.text, L"");
    // The model keeps the real characters itself and puts one asterisk per character in the state.
    // Returning true stops the window from inserting the character as well.
    for (wchar_t c : std::wstring(L"s3cret")) EXPECT_TRUE(editor.typed_character(c, state));
    EXPECT_EQ(state.text, L"******");
    EXPECT_TRUE(press(key(KEST_KEY_BACKSPACE)));
    EXPECT_EQ(state.text, L"*****");
    // Replaces the "t" that Backspace removed, so the line sent below is "s3cret" again. This
    // shows that Backspace shortened the kept text and not just the mask.
    editor.typed_character(L't', state);

    state.select_all();
    press(ctrl('C'));
    EXPECT_EQ(host.clipboard, "") << "nothing of the hidden line is copied";
    EXPECT_TRUE(press(key(KEST_KEY_UP)));
    EXPECT_TRUE(press(ctrl('A'))) << "the toolkit's select-all never sees the mask";

    // Clears earlier output, so the search for "s3cret" below covers what Enter itself produced.
    host.take();
    EXPECT_TRUE(press(key(KEST_KEY_ENTER)));
    EXPECT_EQ(host.session_.sent, std::vector<std::string>{"s3cret"});
    EXPECT_EQ(host.take().find("s3cret"), std::string::npos) << "not echoed";
    EXPECT_EQ(state.text, L"") << "emptied even with push-through";
    // Two is the size of a list holding just its reserved entries.
    EXPECT_EQ(editor.history.current().size(), 2) << "not kept in history";

    editor.set_hidden_input(false, state);
    EXPECT_FALSE(editor.typed_character(L'x', state));
}

TEST_F(editor_test, text_typed_ahead_survives_echo_going_off_and_on) {
    // Typed before the password prompt arrived: kept, behind the mask.
    type(L"pass");
    editor.set_hidden_input(true, state);
    EXPECT_EQ(state.text, L"****");
    editor.typed_character(L'1', state);
    // line_text gives the line as it will be sent, while state.text holds just the mask.
    EXPECT_EQ(editor.line_text(state), "pass1");

    // The next command typed before echo came back shows once it does.
    EXPECT_TRUE(press(key(KEST_KEY_ENTER)));
    EXPECT_EQ(host.session_.sent.back(), "pass1");
    for (wchar_t c : std::wstring(L"look")) editor.typed_character(c, state);
    editor.set_hidden_input(false, state);
    EXPECT_EQ(state.text, L"look");
    EXPECT_EQ(state.caret, 4);

    // A sent line that push-through left selected is not carried into a password.
    editor.pushthrough = true;
    EXPECT_TRUE(enter(L"say hi"));
    // Makes sure the sent line really is left selected; without that, the empty line below would
    // prove nothing about dropping it. Text that is not selected is carried over, as "pass" was.
    ASSERT_TRUE(state.has_selection());
    editor.set_hidden_input(true, state);
    EXPECT_EQ(state.text, L"");
    EXPECT_EQ(editor.line_text(state), "");
}

// Control-R as in a shell: each typed character narrows the search, the
// newest line holding the text is shown with it selected, Control-R again
// goes further back; Enter sends, Escape restores, other keys end the search.
TEST_F(editor_test, control_r_searches_the_history_backwards_as_the_player_types) {
    // From newest to oldest the list becomes "say hi", "kill orc", "north", "kill rat". The
    // searches below rely on this order, with two lines starting with "kill" and "north" between
    // them.
    editor.history.select_history_list("logged_in");
    for (const wchar_t* line : {L"kill rat", L"north", L"kill orc", L"say hi"}) enter(line);
    // A character key goes on to the window, whose char event brings the character back.
    auto search_for = [&](const std::wstring& text) {
        for (wchar_t c : text) {
            // The key press must come back unconsumed or the window would produce no character
            // event. The search takes the character in the second step, where true means it was
            // not put into the line.
            EXPECT_FALSE(press(key(towupper(c))));
            EXPECT_TRUE(editor.typed_character(c, state));
        }
    };
    auto selected = [&] { return state.text.substr(state.selection_from, state.selection_to - state.selection_from); };

    type(L"half typed");
    EXPECT_TRUE(press(ctrl('R')));
    EXPECT_TRUE(editor.history_searching());
    EXPECT_FALSE(editor.is_plain_typing(key('K'))) << "characters go to the search";
    EXPECT_EQ(state.text, L"half typed") << "nothing looked for yet";
    search_for(L"kil");
    EXPECT_EQ(state.text, L"kill orc");
    EXPECT_EQ(selected(), L"kil");
    // The search text grows to "kill r", which "kill orc" does not contain, so the search moves
    // back to "kill rat".
    search_for(L"l r");
    EXPECT_EQ(state.text, L"kill rat") << "the newer line no longer holds the text";
    EXPECT_EQ(selected(), L"kill r");
    EXPECT_TRUE(press(ctrl('R')));
    EXPECT_EQ(state.text, L"kill rat") << "nothing older holds it: the line stays";
    // Two presses shorten "kill r" to "kill". Both kill lines hold that, and the newer one is
    // shown because the search starts over from the newest line.
    press(key(KEST_KEY_BACKSPACE));
    press(key(KEST_KEY_BACKSPACE));
    EXPECT_EQ(editor.history_search_text(), L"kill");
    EXPECT_EQ(state.text, L"kill orc") << "a shorter text is looked for from the newest line again";
    EXPECT_TRUE(press(ctrl('R')));
    EXPECT_EQ(state.text, L"kill rat");
    // Sends the line that was found, not the search text "kill", and ends the search.
    EXPECT_TRUE(press(key(KEST_KEY_ENTER)));
    EXPECT_FALSE(editor.history_searching());
    EXPECT_EQ(host.session_.sent.back(), "kill rat");
    EXPECT_EQ(state.text, L"");

    // Escape puts back the line as it was.
    type(L"draft");
    press(ctrl('R'));
    search_for(L"nor");
    EXPECT_EQ(state.text, L"north");
    EXPECT_TRUE(press(key(KEST_KEY_ESCAPE)));
    EXPECT_FALSE(editor.history_searching());
    EXPECT_EQ(state.text, L"draft");
    EXPECT_EQ(host.session_.sent.back(), "kill rat") << "nothing sent";

    // Another key ends the search and acts on the line found, which stays for editing.
    press(ctrl('R'));
    search_for(L"say");
    // Left ends the search but is not consumed, so it still does its normal work on the found
    // line. Unlike Escape, it does not bring the earlier text back.
    EXPECT_FALSE(press(key(KEST_KEY_LEFT))) << "the window moves the caret";
    EXPECT_FALSE(editor.history_searching());
    EXPECT_EQ(state.text, L"say hi");
    EXPECT_FALSE(editor.typed_character(L'x', state)) << "typing edits the line again";

    // Never in password mode: its line is never searched for nor replaced.
    editor.set_hidden_input(true, state);
    press(ctrl('R'));
    EXPECT_FALSE(editor.history_searching());
}

TEST_F(editor_test, control_f_opens_the_find_bar) {
    // The whole output is compared below, so it has to start empty.
    host.out.clear();
    EXPECT_TRUE(press(ctrl('F')));
    EXPECT_EQ(host.out, "[find]");
}
