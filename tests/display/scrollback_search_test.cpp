// Finding text in the scrollback: the matcher over the text control's stored
// lines, the highlights it paints, moving between matches, and searching in
// slices while text keeps arriving (test font: 6 x 10 cells, 9 characters a
// line at width 60, ink at x 1..4, y 2..7 of a cell).
#include <gtest/gtest.h>

#include <random>

#include "display/scrollback_search.h"
#include "textctrl_test_support.h"

namespace {

const kest_rgb red(255, 0, 0);
const kest_rgb blue(0, 0, 255);
const kest_rgb black(0, 0, 0);

// Adds text; each "|" switches the foreground between red and blue.
void add_coloured(test_textctrl& t, const std::string& text) {
    bool is_red = true;
    t.set_colors(red, black);
    std::string run;
    for (char c : text) {
        if (c != '|') {
            run += c;
            continue;
        }
        t.add_text(run.c_str());
        run.clear();
        is_red = !is_red;
        t.set_colors(is_red ? red : blue, black);
    }
    t.add_text(run.c_str());
}

void search_all(kest_scrollback_search& search, const test_textctrl& t, const std::string& pattern,
                kest_find_options options = {}) {
    search.start(std::make_unique<kest_find_matcher>(pattern, options), t.view_end_position());
    while (!search.run(t.text_store())) {
    }
}

std::vector<std::string> match_texts(const kest_scrollback_search& search, const test_textctrl& t) {
    std::vector<std::string> out;
    for (const kest_find_match& m : search.matches()) out.push_back(t.text_store().copy(m.begin, m.end));
    return out;
}

struct search_case {
    const char* name;
    const char* text;
    const char* pattern;
    kest_find_options options;
    std::vector<std::string> found;  // oldest first
    const char* status;
};

const search_case search_cases[] = {
    {"plain_ignores_case", "Orc hits\nthe orc\nORCA\n", "orc", {}, {"Orc", "orc", "ORC"}, "1 of 3"},
    {"plain_with_case", "Orc hits\nthe orc\nORCA\n", "orc", {true, false}, {"orc"}, "1 of 1"},
    {"accented_letters_fold", "\xc9T\xc9\n", "\xe9t\xe9", {}, {"\xc9T\xc9"}, "1 of 1"},
    {"regex", "Orc hits\nthe orc\nORCA\n", "h.ts|^the", {false, true}, {"hits", "the"}, "1 of 2"},
    {"regex_with_case", "Orc hits\nthe orc\nORCA\n", "O[a-z]+", {true, true}, {"Orc"}, "1 of 1"},
    {"no_match", "Orc hits\nthe orc\n", "dragon", {}, {}, "No matches"},
    {"bad_regex", "Orc hits\n", "(orc", {false, true}, {}, "missing ): (orc"},
    {"empty_regex_matches_show_nothing", "abc\n", "x*", {false, true}, {}, "No matches"},
    {"across_colour_changes", "a gob|li|n here\n", "goblin", {}, {"goblin"}, "1 of 1"},
    {"at_a_wrapped_edge", "xxxxxxxgoblinxx\n", "goblin", {}, {"goblin"}, "1 of 1"},
    {"never_across_a_line_feed", "a gob\nlin\n", "gob\nlin", {}, {}, "No matches"},
    {"regex_never_across_a_line_feed", "a gob\nlin\n", "gob\\s*lin", {false, true}, {}, "No matches"},
    {"unfinished_last_line", "one\nthe orc", "orc", {}, {"orc"}, "1 of 1"},
};

class search_table : public testing::TestWithParam<search_case> {};

}  // namespace

TEST_P(search_table, finds_what_the_player_asked_for) {
    const search_case& c = GetParam();
    test_textctrl t;
    add_coloured(t, c.text);
    kest_scrollback_search search;
    search_all(search, t, c.pattern, c.options);
    EXPECT_EQ(match_texts(search, t), c.found);
    EXPECT_EQ(search.status(), c.status);
}

INSTANTIATE_TEST_SUITE_P(scrollback_search, search_table, testing::ValuesIn(search_cases),
                         [](const testing::TestParamInfo<search_case>& info) { return info.param.name; });

// Every match gets a background under its cells (the current one its own);
// the text keeps its colours, on and off the highlight, and a match across a
// wrap is highlighted on both rows.
TEST(scrollback_search, highlights_matches_without_recolouring_text) {
    test_textctrl t;
    add_coloured(t, "orc |orc\nxxxxxxxorc\n");
    ASSERT_EQ(t.layout(), "orc orc\nxxxxxxxor/c\n");
    kest_scrollback_search search;
    search_all(search, t, "orc");
    ASSERT_EQ(search.status(), "1 of 3");
    t.set_find_highlights(&search);
    kest_bitmap b(60, 50);
    t.paint_into(b);

    // Rows from the bottom: the empty line at y 39, "c" at 29, "xxxxxxxor" at 19, "orc orc" at 9.
    const kest_rgb match = kest_textctrl_model::find_match_background;
    const kest_rgb current = kest_textctrl_model::find_current_background;
    EXPECT_EQ(b.GetPixel(0, 10), match);            // "orc", first cell's blank corner
    EXPECT_EQ(b.GetPixel(2, 13), kest_rgb(254, 0, 0));  // its ink stays red
    EXPECT_EQ(b.GetPixel(3 * 6, 10), black);        // the space between is not highlighted
    EXPECT_EQ(b.GetPixel(4 * 6, 10), match);        // the blue "orc"
    EXPECT_EQ(b.GetPixel(4 * 6 + 2, 13), kest_rgb(0, 0, 254));
    EXPECT_EQ(b.GetPixel(6 * 6 + 5, 10), match);
    EXPECT_EQ(b.GetPixel(7 * 6, 10), black);
    // The newest, current match across the wrap: "or" at the end of one row, "c" starting the next.
    EXPECT_EQ(b.GetPixel(6 * 6 + 5, 20), black);
    EXPECT_EQ(b.GetPixel(7 * 6, 20), current);
    EXPECT_EQ(b.GetPixel(8 * 6 + 5, 20), current);
    EXPECT_EQ(b.GetPixel(0, 30), current);
    EXPECT_EQ(b.GetPixel(6, 30), black);

    // Closing the search clears every highlight.
    t.set_find_highlights(nullptr);
    t.paint_into(b);
    EXPECT_EQ(b.GetPixel(0, 10), black);
    EXPECT_EQ(b.GetPixel(7 * 6, 20), black);
}

// Going to a match scrolls it into view and locks the view as the player's
// own scrolling does; returning to the end follows again.
TEST(scrollback_search, steps_older_and_newer_and_scrolls_to_each) {
    test_textctrl t;  // 5 rows
    for (int i = 0; i < 100; i++) t.add_text(i % 40 == 10 ? "a goblin\n" : "line\n");  // lines 10, 50 and 90
    kest_scrollback_search search;
    search_all(search, t, "goblin");
    auto shown_line = [&] {
        return t.line_text(t.view_position() - t.visible_rows() / 2);
    };
    ASSERT_EQ(search.status(), "1 of 3");
    t.scroll_to_text(search.current_match().begin);
    EXPECT_TRUE(t.user_locked());
    EXPECT_EQ(shown_line(), "a goblin");
    EXPECT_EQ(t.view_position(), 92);

    ASSERT_TRUE(search.step(true));
    EXPECT_EQ(search.status(), "2 of 3");
    t.scroll_to_text(search.current_match().begin);
    EXPECT_EQ(t.view_position(), 52);
    ASSERT_TRUE(search.step(true));
    ASSERT_TRUE(search.step(true));  // past the oldest: back to the newest
    EXPECT_EQ(search.status(), "1 of 3");
    ASSERT_TRUE(search.step(false));  // past the newest: the oldest
    EXPECT_EQ(search.status(), "3 of 3");
    t.scroll_to_text(search.current_match().begin);
    EXPECT_EQ(t.view_position(), 12);

    // A match already on screen does not move the view.
    t.scroll_to_text(t.text_store().begin());
    int32_t top_view = t.view_position();
    t.scroll_to_text(t.text_store().begin() + 6);
    EXPECT_EQ(t.view_position(), top_view);

    t.scroll_to_end();
    EXPECT_TRUE(t.is_following());
}

// The first current match is the newest one at or above what the player
// was looking at, not the newest of all.
TEST(scrollback_search, starts_from_the_view) {
    test_textctrl t;
    for (int i = 0; i < 100; i++) t.add_text(i % 40 == 10 ? "a goblin\n" : "line\n");
    t.scroll_bar_moved(60 - t.visible_rows());  // line 60 in the bottom row
    ASSERT_TRUE(t.user_locked());
    kest_scrollback_search search;
    search_all(search, t, "goblin");
    EXPECT_EQ(search.status(), "2 of 3");
}

// Slices of any size, lines across the store's 64 KiB blocks, text arriving
// between slices and the oldest lines dropped by the line limit: the matches
// are always exactly those a plain line-by-line scan finds in the kept lines.
TEST(scrollback_search, slices_and_arriving_text_find_what_a_line_scan_finds) {
    kest_textctrl_set_line_limit(3000);
    test_textctrl t(6000, 50);
    std::mt19937 random(7);
    auto add_lines = [&](int count) {
        for (int i = 0; i < count; i++) {
            std::string line(random() % 150, '.');
            for (int k = 0; k < 3; k++)
                if (random() % 4 == 0) line.insert(random() % (line.size() + 1), k == 0 ? "Orc" : "oRc");
            t.add_text((line + "\n").c_str());
        }
    };
    auto expected = [&] {
        std::vector<std::string> out;
        for (int32_t i = 0; i < t.last_line(); i++) {
            std::string line = t.line_text(i), lower = line;
            for (char& c : lower) c = static_cast<char>(tolower(c));
            for (size_t at = 0; (at = lower.find("orc", at)) != std::string::npos; at += 3)
                out.push_back(line.substr(at, 3));
        }
        return out;
    };

    add_lines(2000);
    for (size_t slice : {size_t{1}, size_t{997}, size_t{1} << 20}) {
        kest_scrollback_search search;
        search.start(std::make_unique<kest_find_matcher>("orc", kest_find_options{}), t.view_end_position());
        int runs = 0;
        while (!search.run(t.text_store(), slice)) {
            if (++runs % 50 == 0) add_lines(3);
        }
        EXPECT_EQ(match_texts(search, t), expected()) << "slice " << slice;
        EXPECT_NE(search.status(), "");

        add_lines(2500);  // past the limit: the oldest lines go
        search.run(t.text_store(), slice);
        while (!search.run(t.text_store(), slice)) {
        }
        EXPECT_EQ(match_texts(search, t), expected()) << "slice " << slice << " after dropping";
    }
}

// Clearing the scrollback forgets every match, even when more text than
// before has arrived by the next run (positions then start again at 0).
TEST(scrollback_search, a_cleared_scrollback_is_searched_afresh) {
    test_textctrl t;
    t.add_text("an orc\n");
    kest_scrollback_search search;
    search_all(search, t, "orc");
    ASSERT_EQ(match_texts(search, t), std::vector<std::string>{"orc"});
    t.clear_text();
    t.add_text("xxxxxxxxxxxx\nsome Orcs\n");
    search.run(t.text_store());
    EXPECT_EQ(match_texts(search, t), std::vector<std::string>{"Orc"});
    EXPECT_EQ(search.status(), "1 of 1");
}
