// ANSI and tilde text through the interpreter to the coloured runs a text
// control receives, with the default palette unless a case says otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "display/ansi_display_model.h"
#include "support/log_capture.h"
#include "ansi_test_view.h"

namespace {

// The default foreground is a mid grey. In the default palette 0xffffff is what bright default
// text gives, so a white that comes out as 0xffffff means the bright attribute is still on.
constexpr uint32_t white = 0xa0a0a0;
constexpr uint32_t black = 0x000000;

enum class markup { ansi, tilde };

struct markup_case {
    const char* name;
    markup kind;
    std::string input;
    // May hold empty runs and neighbours of equal colour, because the tests pass it through
    // visible() before comparing.
    std::vector<recorded_run> expected;
    // Looked for as a substring of the log. Null is the stricter case: the log must then be empty.
    const char* log_line;  // expected in the debug log at level 2, or null
};

const std::vector<markup_case>& markup_cases() {
    // The malformed rows pin down how parsing recovers. In "\x1b[1;31mword" the sequence is given
    // up at ';' (59): the 1 already read brightens nothing, and "31mword" is printed in the red
    // still in force. In the row of unshown bytes, \r, \x7f, \x01 and \x1a vanish, \x80 and \xff
    // each become a dot, and tab and \x1c pass through. Some literals are split in two because a
    // hex escape swallows every hex digit after it, so "\x1a" followed directly by c would be read
    // as one number.
    static const std::vector<markup_case> cases = {
        {"plain", markup::ansi, "plain text\n", {{white, black, "plain text\n"}}, nullptr},
        {"red", markup::ansi, "\x1b[31mred", {{0xaa0000, black, "red"}}, nullptr},
        {"green", markup::ansi, "\x1b[32mg", {{0x00aa00, black, "g"}}, nullptr},
        {"yellow", markup::ansi, "\x1b[33my", {{0xaa8800, black, "y"}}, nullptr},
        {"blue", markup::ansi, "\x1b[34mb", {{0x0000cc, black, "b"}}, nullptr},
        {"purple", markup::ansi, "\x1b[35mp", {{0xaa00cc, black, "p"}}, nullptr},
        {"cyan", markup::ansi, "\x1b[36mc", {{0x0080aa, black, "c"}}, nullptr},
        {"white", markup::ansi, "\x1b[31mr\x1b[37mw", {{0xaa0000, black, "r"}, {white, black, "w"}}, nullptr},
        {"bright then red", markup::ansi, "\x1b[1m\x1b[31mword", {{0xff5555, black, "word"}}, nullptr},
        {"dim green", markup::ansi, "\x1b[2m\x1b[32mx", {{0x005500, black, "x"}}, nullptr},
        {"bright default, then normal", markup::ansi, "\x1b[1mA\x1b[22mB",
         {{0xffffff, black, "A"}, {white, black, "B"}}, nullptr},
        {"reset to default", markup::ansi, "\x1b[1m\x1b[31mA\x1b[0mB\x1b[36m\x1b[mC",
         {{0xff5555, black, "A"}, {white, black, "B"}, {0x0080aa, black, ""}, {white, black, "C"}}, nullptr},
        {"blink has no visible effect", markup::ansi, "\x1b[5mA", {{white, black, "A"}}, nullptr},
        {"reverse greys the background", markup::ansi, "\x1b[7mA\x1b[0mB",
         {{white, 0x404040, "A"}, {white, black, "B"}}, nullptr},
        {"no parameter separator", markup::ansi, "\x1b[31mA\x1b[1;31mword", {{0xaa0000, black, "A31mword"}},
         "xdisplay_ansi_text() - ignoring unhandled ansi code 59.\n"},
        {"no black foreground", markup::ansi, "\x1b[32mA\x1b[30mB", {{0x00aa00, black, "AB"}},
         "error in kest_ansi_display::process_ansi_m_code() - bad value '48'.\n"},
        {"no background colours", markup::ansi, "\x1b[41mA", {{white, black, "A"}},
         "error in kest_ansi_display::process_ansi_m_code() - bad value '65'.\n"},
        {"unbracketed code", markup::ansi, "\x1bxY", {{white, black, "Y"}},
         "process_nonbracket_ansi_code() - got unhandled code 120.\n"},
        {"bytes that are not shown", markup::ansi, "a\rb\x7f\x01\x1a" "c\x80\xff" "d\te~\x1c",
         {{white, black, "abc..d\te~\x1c"}}, nullptr},
        {"tilde codes", markup::tilde, "~Rword ~Gsecond~~ ~x",
         {{0xaa0000, black, "word "}, {0x00aa00, black, "second~ ~x"}}, nullptr},
        {"tilde colours", markup::tilde, "~Bb~Cc~Yy~Pp~Ww",
         {{0x0000cc, black, "b"}, {0x0080aa, black, "c"}, {0xaa8800, black, "y"}, {0xaa00cc, black, "p"},
          {white, black, "w"}}, nullptr},
        {"tilde attributes", markup::tilde, "~R~Hb~Fd~Oo",
         {{0xff5555, black, "b"}, {0x550000, black, "d"}, {white, black, "o"}}, nullptr},
        {"tilde lower case is text", markup::tilde, "~r\x1b[31m", {{white, black, "~r[31m"}}, nullptr},
    };
    return cases;
}

// What a reader sees: empty runs dropped (a colour applied with no text after
// it draws nothing) and neighbours of the same colours joined.
std::vector<recorded_run> visible(const std::vector<recorded_run>& runs) {
    std::vector<recorded_run> out;
    for (const recorded_run& run : runs) {
        // Empty runs must go before the comparison with the last kept run, or they would keep
        // equal neighbours apart. In "reset to default" the empty cyan run sits between B and C;
        // once it is skipped, C meets B in white and the four runs become two, "A" and "BC".
        if (run.text.empty()) continue;
        // Only the two colours decide whether runs join. Decoration and boldness are taken from
        // the first run of a joined group, though the equality of recorded_run still compares them
        // afterwards.
        if (!out.empty() && out.back().foreground == run.foreground && out.back().background == run.background) {
            out.back().text += run.text;
        } else {
            out.push_back(run);
        }
    }
    return out;
}

// The length is passed explicitly, so pieces cut from the middle of an input need no terminator at
// the cut.
void feed(kest_ansi_display_model& model, markup kind, const std::string& text) {
    if (kind == markup::ansi) {
        model.xdisplay_ansi_text(text.data(), static_cast<int32_t>(text.size()));
    } else {
        model.display_tilde_text(text.data(), static_cast<int32_t>(text.size()));
    }
}

// Measures with strlen, so it suits literals only: text after an embedded null character would be
// left out. Inputs from the table go through feed() instead.
void ansi(kest_ansi_display_model& model, const char* text) {
    model.xdisplay_ansi_text(text, static_cast<int32_t>(strlen(text)));
}

class markup_table : public ::testing::TestWithParam<markup_case> {};

// The interpreter has to remember a half-read code between calls, since input may be divided
// anywhere. The same case is therefore fed whole, in two pieces, and byte by byte, and must look
// the same each time.
TEST_P(markup_table, whole_and_split_at_every_byte_give_the_same_runs) {
    const markup_case& c = GetParam();
    // Both sides are normalised by the same function, so a split may leave extra empty runs in the
    // recording without failing the test.
    std::vector<recorded_run> expected = visible(c.expected);

    {
        ansi_test_view view;
        kest_ansi_display_model model(view);
        feed(model, c.kind, c.input);
        EXPECT_EQ(visible(view.runs), expected) << "whole";
        EXPECT_TRUE(model.new_text);
    }
    // The bounds keep both pieces non-empty. For "\x1b[32mg", six bytes long, the cuts are 1 to 5,
    // which fall after the escape, the bracket, each digit and the final m. A new view and model
    // for each cut keep leftover parser state from reaching the next one.
    for (size_t cut = 1; cut < c.input.size(); ++cut) {
        ansi_test_view view;
        kest_ansi_display_model model(view);
        feed(model, c.kind, c.input.substr(0, cut));
        feed(model, c.kind, c.input.substr(cut));
        EXPECT_EQ(visible(view.runs), expected) << "split at " << cut;
    }
    ansi_test_view view;
    kest_ansi_display_model model(view);
    // Two pieces test one boundary at a time; here the state must survive every boundary of the
    // input in a single pass.
    for (char byte : c.input) feed(model, c.kind, std::string(1, byte));
    EXPECT_EQ(visible(view.runs), expected) << "one byte at a time";
}

TEST_P(markup_table, bad_codes_are_logged_with_their_exact_text) {
    const markup_case& c = GetParam();
    log_capture log;
    // Set before feeding, because the messages are expected at this level. It is a global, so it
    // is not tied to this model.
    debug_level = 2;
    ansi_test_view view;
    kest_ansi_display_model model(view);
    feed(model, c.kind, c.input);
    // Other lines may surround the expected one, but a case without a log line tolerates no
    // output, which shows that well-formed codes and dropped bytes are silent.
    if (c.log_line) {
        EXPECT_NE(log.text().find(c.log_line), std::string::npos) << log.text();
    } else {
        EXPECT_EQ(log.text(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(cases, markup_table, ::testing::ValuesIn(markup_cases()),
                         [](const auto& info) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs unique names. "bright default, then normal" becomes
                             // "bright_default__then_normal", so two case names that differ only
                             // in punctuation would collide. The cast matters because isalnum is
                             // undefined for negative char values.
                             for (char ch : std::string(info.param.name)) name += isalnum((unsigned char)ch) ? ch : '_';
                             return name;
                         });

TEST(ansi_display_model, codes_split_over_calls_are_understood) {
    ansi_test_view view;
    kest_ansi_display_model model(view);
    // The call ends between the two digits of 32, so the first digit has to be kept in the model
    // until the next call supplies the second.
    ansi(model, "\x1b[3");
    ansi(model, "2mgreen");
    EXPECT_EQ(visible(view.runs), (std::vector<recorded_run>{{0x00aa00, black, "green"}}));
}

TEST(ansi_display_model, reset_sequence_restores_white_and_scrolls_old_text_away) {
    ansi_test_view view;
    view.visible_rows = 4;
    kest_ansi_display_model model(view);
    // The literal is broken before "cnew" so that the compiler sees an escape byte followed by the
    // letter c. Written together, c would count as another hex digit of the escape.
    ansi(model, "\x1b[1m\x1b[34mold\x1b" "cnew");
    // The reset pushes old text out of sight with line feeds, twice the visible rows plus one.
    // With 4 rows that is 9, and the text before it stays in the view's history.
    std::string expected = "old" + std::string(2 * 4 + 1, '\n') + "new";
    EXPECT_EQ(view.all_text(), expected);
    EXPECT_EQ(view.runs.back().foreground, white);
    // Makes sure the run whose colour was just checked is the one holding "new".
    EXPECT_EQ(view.runs.back().text.back(), 'w');
}

TEST(ansi_display_model, set_ansi_codes_and_reset_colors) {
    ansi_test_view view;
    kest_ansi_display_model model(view);
    // The second argument is the character '1', the last digit of code 31, not the number 31. With
    // flag 1 it gives the same bright red as "\x1b[1m\x1b[31m", and it reaches the view with no
    // text added.
    model.set_ansi_codes(1, 0x31);
    EXPECT_EQ(view.fg, 0xff5555u);
    model.reset_colors();
    EXPECT_EQ(view.fg, white);
    EXPECT_EQ(model.current_flags(), 0);
    // 55 is the character '7', the last digit of code 37, so the default foreground is stored as
    // the code for white.
    EXPECT_EQ(model.current_code(), 55);
    // White again after white: still applied to the view.
    int calls = view.color_calls;
    model.reset_colors();
    // The colour value is the same before and after, so only the call counter can show that the
    // view was told again.
    EXPECT_GT(view.color_calls, calls);
    EXPECT_EQ(view.fg, white);
}

TEST(ansi_display_model, an_unchanged_colour_is_not_applied_again) {
    ansi_test_view view;
    kest_ansi_display_model model(view);
    ansi(model, "\x1b[31m");
    // Counted after red has been applied once. The repeated red code and the line feeds below must
    // then add no calls, unlike reset_colors(), which calls the view even when the colour is the
    // same.
    int calls = view.color_calls;
    ansi(model, "a\x1b[31mb\nc\n");
    EXPECT_EQ(view.color_calls, calls);
}

TEST(ansi_display_model, palettes_apply_to_text_added_afterwards) {
    struct palette_case {
        int32_t palette;
        const char* input;
        uint32_t color;
    };
    // The row with a bare "x" has no code in it, so the new palette has to reach the current
    // colour by itself. Attribute 1 does not always mean lighter: in the GMud palette plain text
    // is 0xffffff and the same text with attribute 1 is 0x808080.
    const palette_case cases[] = {
        {KEST_PALETTE_BRIGHT, "\x1b[31mx", 0xcc0000},
        {KEST_PALETTE_BRIGHT, "\x1b[2mx", 0x404040},
        {KEST_PALETTE_ZMUD, "\x1b[32mx", 0x00b300},
        {KEST_PALETTE_ZMUD, "\x1b[1m\x1b[36mx", 0x00ffff},
        {KEST_PALETTE_GMUD, "x", 0xffffff},
        {KEST_PALETTE_GMUD, "\x1b[1mx", 0x808080},
        {KEST_PALETTE_GMUD, "\x1b[2m\x1b[35mx", 0x400040},
        {KEST_PALETTE_DEFAULT, "\x1b[2m\x1b[33mx", 0x774000},
        {99, "\x1b[34mx", 0x0000cc},  // unknown number: default palette
    };
    for (const palette_case& c : cases) {
        ansi_test_view view;
        kest_ansi_display_model model(view);
        ansi(model, "before");
        model.set_palette(c.palette);
        model.xdisplay_ansi_text(c.input, static_cast<int32_t>(strlen(c.input)));
        // The view joins text of equal colours, so two runs are seen only if the row's colour
        // differs from the grey of "before". A new row expecting 0xa0a0a0 would fail here.
        ASSERT_EQ(view.runs.size(), 2u) << c.input;
        EXPECT_EQ(view.runs[0].foreground, white) << "text already shown keeps its colour";
        EXPECT_EQ(view.runs[1].foreground, c.color) << "palette " << c.palette << " " << c.input;
    }
}

TEST(ansi_display_model, palette_names_for_notices) {
    EXPECT_STREQ(kest_ansi_palette::name(0), "default");
    EXPECT_STREQ(kest_ansi_palette::name(1), "bright");
    EXPECT_STREQ(kest_ansi_palette::name(2), "ZMud-style");
    EXPECT_STREQ(kest_ansi_palette::name(3), "GMud-style");
}

TEST(ansi_display_model, render_list_merges_runs_of_one_colour) {
    ansi_test_view view;
    kest_ansi_display_model model(view);
    // A code change that keeps the colour value does not start a new run.
    ansi(model, "one\ntwo\x1b[0m three\x1b[31m red\x1b[0m");
    std::string plain;
    FILE* file = tmpfile();
    ASSERT_TRUE(model.write_plain_log(file));
    const kest_render_list& list = model.render_list();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].text, "one\ntwo three");
    // Entries keep the code as a character, 55 for '7' and 49 for '1', beside separate red, green
    // and blue values.
    EXPECT_EQ(list[0].code, 55);
    EXPECT_EQ(list[1].text, " red");
    EXPECT_EQ(list[1].red, 0xaa);
    EXPECT_EQ(list[1].green, 0);
    EXPECT_EQ(list[1].code, 49);
    fclose(file);
}

TEST(ansi_display_model, a_long_run_reaches_the_log_whole) {
    ansi_test_view view;
    kest_ansi_display_model model(view);
    std::string text;
    // The alphabet repeats through 9000 characters, so text lost, doubled or reordered at an inner
    // buffer boundary would normally show as a break in the sequence.
    for (int i = 0; i < 9000; ++i) text += static_cast<char>('a' + i % 26);
    text += '\n';
    model.xdisplay_ansi_text(text.data(), static_cast<int32_t>(text.size()));
    FILE* file = tmpfile();
    ASSERT_TRUE(model.write_plain_log(file));
    // The stream was just written, and C requires repositioning before the same stream is read.
    rewind(file);
    // Ten spare bytes let surplus output show up as a mismatch instead of being cut off. The
    // buffer then shrinks to the number of bytes actually read.
    std::string saved(text.size() + 10, '\0');
    saved.resize(fread(saved.data(), 1, saved.size(), file));
    fclose(file);
    EXPECT_EQ(saved, text);
    EXPECT_EQ(view.all_text(), text);
}

// Suspending and resuming.

TEST(ansi_display_model, text_added_while_suspended_appears_on_resume_in_order_and_colour) {
    ansi_test_view view;
    kest_ansi_display_model model(view);
    ansi(model, "shown\n");
    model.suspend_updates();
    ansi(model, "\x1b[31mred \x1b[32mgreen\n");
    EXPECT_EQ(view.all_text(), "shown\n") << "nothing reaches the view while suspended";
    model.resume_updates();
    // The replay keeps the colour change between "red " and "green\n" and does not repeat
    // "shown\n", which the view had before the suspension.
    EXPECT_EQ(view.runs, (std::vector<recorded_run>{
                             {white, black, "shown\n"}, {0xaa0000, black, "red "}, {0x00aa00, black, "green\n"}}));
    EXPECT_EQ(view.show_last_line_calls, 1);
    EXPECT_EQ(view.clears, 0);
}

TEST(ansi_display_model, text_after_resume_uses_the_current_colour) {
    ansi_test_view view;
    kest_ansi_display_model model(view);
    model.suspend_updates();
    // The colour changes after the last run that will be replayed.
    ansi(model, "\x1b[31mred\x1b[36m");
    model.resume_updates();
    // The replay ends by drawing in red. Unless resuming also hands the view the model's current
    // cyan, this text would be added in the colour of the last replayed run.
    ansi(model, "cyan");
    ASSERT_EQ(view.runs.size(), 2u);
    EXPECT_EQ(view.runs[1], (recorded_run{0x0080aa, black, "cyan"}));
}

TEST(ansi_display_model, reverse_is_replayed_and_kept_after_resume) {
    ansi_test_view view;
    kest_ansi_display_model model(view);
    model.suspend_updates();
    ansi(model, "\x1b[7mrev");
    model.resume_updates();
    ansi(model, "more");
    // A single run proves that the grey background was the same during the replay and after it; a
    // difference in either colour would have started a second run.
    EXPECT_EQ(view.runs, (std::vector<recorded_run>{{white, 0x404040, "revmore"}}));
}

TEST(ansi_display_model, clearing_while_suspended_shows_only_what_came_after) {
    ansi_test_view view;
    kest_ansi_display_model model(view);
    ansi(model, "old\n");
    model.suspend_updates();
    ansi(model, "gone\n");
    model.clear_ansi_text();
    EXPECT_EQ(view.clears, 0) << "the view is left alone while suspended";
    ansi(model, "\x1b[33mnew\n");
    model.resume_updates();
    // The clear is held back until updates resume and then done once, before the replay. It
    // removes "old\n", while "gone\n" never reached the view.
    EXPECT_EQ(view.clears, 1);
    EXPECT_EQ(view.runs, (std::vector<recorded_run>{{0xaa8800, black, "new\n"}}));
    ASSERT_EQ(model.render_list().size(), 1u);
}

TEST(ansi_display_model, clear_empties_view_and_log_and_restores_white) {
    ansi_test_view view;
    kest_ansi_display_model model(view);
    ansi(model, "\x1b[1m\x1b[31mred\n");
    model.clear_ansi_text();
    EXPECT_EQ(view.clears, 1);
    EXPECT_TRUE(model.render_list().empty());
    ansi(model, "after");
    // Bright red was in force when the text was cleared, so white here shows that clearing also
    // resets the attributes and the colour.
    EXPECT_EQ(view.runs, (std::vector<recorded_run>{{white, black, "after"}}));
    FILE* file = tmpfile();
    model.write_plain_log(file);
    // The write position equals the bytes written: 5 for "after", with nothing left from before
    // the clear.
    EXPECT_EQ(ftell(file), 5);
    fclose(file);
}

TEST(ansi_display_model, misuse_of_suspend_and_resume_is_logged) {
    log_capture log;
    ansi_test_view view;
    kest_ansi_display_model model(view);
    model.resume_updates();
    model.suspend_updates();
    model.suspend_updates();
    EXPECT_TRUE(model.is_suspended());
    // The whole log is compared, so the one correct suspend call must log nothing. The second is
    // refused and leaves the model suspended.
    EXPECT_EQ(log.text(),
              "Error in kest_ansi_display::resume_updates(), updates not suspended.\n"
              "Error in kest_ansi_display::suspend_updates(), updates already suspended.\n");
}

TEST(ansi_display_model, debug_fill_bypasses_the_render_list) {
    ansi_test_view view;
    kest_ansi_display_model model(view);
    int64_t written = model.debug_fill_text();
    std::string text = view.all_text();
    int64_t lines = std::count(text.begin(), text.end(), '\n');
    EXPECT_EQ(lines, 20000);
    // The return value leaves out line feeds, so they are added back to match what the view
    // received.
    EXPECT_EQ(written + lines, static_cast<int64_t>(text.size()));
    EXPECT_TRUE(model.render_list().empty());
    // One of the descending words: n = 3 starts at 'd' and stops at 'b'.
    EXPECT_NE(text.find("dcb "), std::string::npos);
    EXPECT_EQ(text.find("a"), std::string::npos) << "words run from 'a'+n down to 'b'";
}

}  // namespace

namespace {

struct line_recorder : kest_line_observer {
    std::vector<std::string> lines;
    // The line arrives as a view of characters owned elsewhere, so it is copied into a string
    // before being kept.
    void line_completed(std::string_view plain_line) override { lines.emplace_back(plain_line); }
};

}  // namespace

// Observers get each completed line once, as read: colour codes gone, split
// runs and calls joined, no line feed, and the open line only when it ends.
TEST(ansi_display_model, line_observers_get_each_completed_line_as_plain_text) {
    ansi_test_view view;
    kest_ansi_display_model model(view);
    line_recorder first, second;
    model.add_line_observer(&first);
    model.add_line_observer(&second);
    // The list of first.lines below would hold every line twice if this second registration
    // counted.
    model.add_line_observer(&first);  // once only

    // The text ends inside an escape sequence on an unfinished line, so both the parser state and
    // the open line must carry over into the next call. The tilde codes are plain text here
    // because the ANSI entry point reads them.
    const std::string text = "a\x1b[31mb\x1b[0mc\n\nsecond\tline\n~Rred~O tilde\x1b";
    for (char c : text) model.xdisplay_ansi_text(&c, 1);
    EXPECT_EQ(first.lines, (std::vector<std::string>{"abc", "", "second\tline"}));
    // Completes the pending escape as a colour code, so only " end" joins the open line. The
    // lengths are counted by hand, 9 here and 14 below, and must change with the literals.
    model.xdisplay_ansi_text("[32m end\n", 9);
    model.display_tilde_text("~Rred~O tilde\n", 14);
    EXPECT_EQ(first.lines, (std::vector<std::string>{"abc", "", "second\tline", "~Rred~O tilde end", "red tilde"}));
    EXPECT_EQ(second.lines, first.lines);

    model.remove_line_observer(&first);
    model.xdisplay_ansi_text("only the second\n", 16);
    // One removal is enough although the observer was added twice; the count stays at the five
    // lines it had.
    EXPECT_EQ(first.lines.size(), 5u);
    EXPECT_EQ(second.lines.back(), "only the second");
}
