// The player's rules acting on the text path: received ANSI text through the
// display model with a rule engine attached, to the coloured runs the text
// control receives, the saved log, and the gag and cue reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "display/ansi_display_model.h"
#include "ansi_test_view.h"

namespace {

constexpr uint32_t white = 0xa0a0a0;
constexpr uint32_t red = 0xaa0000;
constexpr uint32_t black = 0;
constexpr uint32_t highlight = 0x00ff00;

struct rule_listener : kest_line_rule_listener {
    std::vector<std::string> events;
    void play_cue_sound(const std::string& sound) override { events.push_back("sound " + sound); }
    void speak_cue(const std::string& text) override { events.push_back("speak " + text); }
    void line_gagged(std::string_view line, bool to_log) override {
        events.push_back(std::string(to_log ? "gag+log " : "gag ") + std::string(line));
    }
};

class rule_display : public ::testing::Test {
protected:
    void SetUp() override {
        kest_player_rule word;
        word.kind = kest_rule_kind::highlight;
        word.pattern = "hits you";
        word.foreground = static_cast<int32_t>(highlight);
        kest_player_rule gag;
        gag.kind = kest_rule_kind::gag;
        gag.pattern = "spam";
        kest_player_rule cue;
        cue.kind = kest_rule_kind::cue;
        cue.pattern = "tells you";
        cue.sound = "tell";
        engine.set_rules({word, gag, cue});
        model.set_line_rules(&engine, &listener);
    }

    std::string saved_log() {
        FILE* file = tmpfile();
        model.write_plain_log(file);
        std::string text(static_cast<size_t>(ftell(file)), '\0');
        rewind(file);
        size_t got = fread(text.data(), 1, text.size(), file);
        fclose(file);
        text.resize(got);
        return text;
    }

    ansi_test_view view;
    kest_ansi_display_model model{view};
    kest_rule_engine engine;
    rule_listener listener;
};

TEST_F(rule_display, a_highlight_colours_the_match_and_keeps_the_rest_of_the_run) {
    std::string text = "\x1b[31mThe rat HITS YOU\x1b[0m now.\n";
    model.xdisplay_ansi_text(text.data(), static_cast<int32_t>(text.size()));
    std::vector<recorded_run> expected = {
        {red, black, "The rat "}, {highlight, black, "HITS YOU"}, {white, black, " now.\n"}};
    EXPECT_EQ(view.runs, expected);
    EXPECT_EQ(saved_log(), "The rat HITS YOU now.\n");
}

TEST_F(rule_display, word_highlights_over_a_whole_line_highlight_across_colour_runs) {
    constexpr uint32_t line_colour = 0x0000ff;
    kest_player_rule word;
    word.kind = kest_rule_kind::highlight;
    word.pattern = "hits you";
    word.foreground = static_cast<int32_t>(highlight);
    kest_player_rule in_red = word;
    in_red.pattern = "rat";
    in_red.foreground = static_cast<int32_t>(red);
    kest_player_rule whole = word;
    whole.pattern = "now";
    whole.whole_line = true;
    whole.foreground = static_cast<int32_t>(line_colour);
    engine.set_rules({word, in_red, whole});
    std::string text = "\x1b[31mThe rat hi\x1b[0mts you now, rat.\n";
    model.xdisplay_ansi_text(text.data(), static_cast<int32_t>(text.size()));
    // The line feed is no part of the judged line: it keeps the run's colour.
    std::vector<recorded_run> expected = {
        {line_colour, black, "The "}, {red, black, "rat"},         {line_colour, black, " "},
        {highlight, black, "hits you"}, {line_colour, black, " now, "}, {red, black, "rat"},
        {line_colour, black, "."},     {white, black, "\n"}};
    EXPECT_EQ(view.runs, expected);
}

TEST_F(rule_display, backgrounds_and_bold_reach_the_view_and_end_with_their_match) {
    constexpr int32_t shade = 0x303060;
    constexpr int32_t line_shade = 0x102010;
    kest_player_rule framed;  // a background and bold, the run's own colour kept
    framed.kind = kest_rule_kind::highlight;
    framed.pattern = "rat";
    framed.background = shade;
    framed.bold = true;
    kest_player_rule word;  // a colour over the whole line's background
    word.kind = kest_rule_kind::highlight;
    word.pattern = "hits you";
    word.foreground = static_cast<int32_t>(highlight);
    kest_player_rule whole = word;
    whole.pattern = "now";
    whole.whole_line = true;
    whole.foreground = kest_player_rule::no_color;
    whole.background = line_shade;
    engine.set_rules({framed, word, whole});
    std::string text = "\x1b[31mThe rat hits you now.\nplain\n";
    model.xdisplay_ansi_text(text.data(), static_cast<int32_t>(text.size()));
    std::vector<recorded_run> expected = {
        {red, black, "The ", line_shade},          {red, black, "rat", shade, true},
        {red, black, " ", line_shade},             {highlight, black, "hits you", line_shade},
        {red, black, " now.", line_shade},         {red, black, "\nplain\n"}};
    EXPECT_EQ(view.runs, expected);
}

TEST_F(rule_display, a_gagged_line_is_not_shown_nor_saved_and_is_reported) {
    std::string text = "first\nbuy spam now\nlast\n";
    model.xdisplay_ansi_text(text.data(), static_cast<int32_t>(text.size()));
    EXPECT_EQ(view.all_text(), "first\nlast\n");
    EXPECT_EQ(saved_log(), "first\nlast\n");
    EXPECT_EQ(listener.events, std::vector<std::string>{"gag+log buy spam now"});
}

TEST_F(rule_display, lines_split_over_batches_are_judged_whole) {
    // One byte at a time: every batch but the last ends inside a line.
    std::string text = "Ann tells you: hi\nThe rat hits you.\n";
    for (char c : text) model.xdisplay_ansi_text(&c, 1);
    EXPECT_EQ(view.all_text(), text);
    EXPECT_EQ(listener.events, std::vector<std::string>{"sound tell"});

    // A line sent in two parts: the first is shown at the end of its batch, so
    // the highlight can colour only what came after.
    view.runs.clear();
    model.xdisplay_ansi_text("Ann hits", 8);
    model.xdisplay_ansi_text(" you\n", 5);
    std::vector<recorded_run> expected = {{white, black, "Ann hits"}, {highlight, black, " you"}, {white, black, "\n"}};
    EXPECT_EQ(view.runs, expected);
}

TEST_F(rule_display, a_prompt_is_shown_at_the_end_of_its_batch) {
    model.xdisplay_ansi_text("HP 10> ", 7);
    EXPECT_EQ(view.all_text(), "HP 10> ");
    // A gag on a line already partly shown cannot hide that part; the rest still shows.
    model.xdisplay_ansi_text("spam\n", 5);
    EXPECT_EQ(view.all_text(), "HP 10> spam\n");
}

TEST_F(rule_display, the_clients_own_messages_are_never_judged) {
    model.xdisplay_ansi_text("HP> buy", 7);
    std::string notice = "\nGag spam set.\n";
    model.xdisplay_own_text(notice.data(), static_cast<int32_t>(notice.size()));
    model.xdisplay_ansi_text("spam\nmore spam\nok\n", 18);
    EXPECT_EQ(view.all_text(), "HP> buy\nGag spam set.\nok\n");
    EXPECT_EQ(listener.events, (std::vector<std::string>{"gag+log spam", "gag+log more spam"}));
}

TEST_F(rule_display, without_rules_text_passes_as_before) {
    model.set_line_rules(nullptr, nullptr);
    std::string text = "spam hits you\n";
    model.xdisplay_ansi_text(text.data(), static_cast<int32_t>(text.size()));
    EXPECT_EQ(view.runs, (std::vector<recorded_run>{{white, black, text}}));
    EXPECT_TRUE(listener.events.empty());
}

TEST_F(rule_display, text_held_while_suspended_comes_back_on_resume) {
    model.suspend_updates();
    std::string text = "one hits you\nspam\ntwo\n";
    model.xdisplay_ansi_text(text.data(), static_cast<int32_t>(text.size()));
    EXPECT_TRUE(view.runs.empty());
    model.resume_updates();
    EXPECT_EQ(view.all_text(), "one hits you\ntwo\n");
}

}  // namespace

namespace {

struct reader : kest_line_observer, kest_text_observer {
    std::vector<std::string> lines;
    std::string shown;
    void line_completed(std::string_view plain_line) override { lines.emplace_back(plain_line); }
    void text_shown(std::string_view text, int32_t, int32_t) override { shown.append(text); }
};

struct fixed_clock : kest_wall_clock {
    int64_t seconds = 1000;
    int64_t now_s() const override { return seconds; }
};

}  // namespace

// What reads the game besides the window (speech, the review view, the
// session log, timestamps) sees what the rules let through, as the window does.
TEST_F(rule_display, the_readers_and_the_timestamps_follow_what_the_rules_show) {
    reader r;
    fixed_clock clock;
    model.add_line_observer(&r);
    model.set_text_observer(&r);
    model.set_clock(clock);
    std::string first = "first line\nbuy spam now\n";
    model.xdisplay_ansi_text(first.data(), static_cast<int32_t>(first.size()));
    clock.seconds = 1001;
    std::string second = "The rat hits you.\n";
    model.xdisplay_ansi_text(second.data(), static_cast<int32_t>(second.size()));

    EXPECT_EQ(r.lines, (std::vector<std::string>{"first line", "The rat hits you."}));
    EXPECT_EQ(r.shown, "first line\nThe rat hits you.\n");
    EXPECT_EQ(listener.events, (std::vector<std::string>{"gag+log buy spam now"}));
    model.flush_pending();  // the times are read for the saved log, which holds everything shown
    EXPECT_EQ(model.kept_line_time(0), 1000);
    EXPECT_EQ(model.kept_line_time(1), 1001);
    model.remove_line_observer(&r);
    model.set_text_observer(nullptr);
}
