// The rule engine on its own: which lines each kind of rule acts on, what a
// typed line becomes through aliases, and the colour names players type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/rule_engine.h"

namespace {

using kind = kest_rule_kind;
using match = kest_rule_match;

// Builds a rule from the parts most tests need; callers set colours, sounds, texts and flags
// afterwards. The name copies the pattern, so an empty pattern also means an empty name, which
// shows in the text of problems().
kest_player_rule make_rule(kind k, const std::string& pattern, match m = match::contains, bool case_sensitive = false) {
    kest_player_rule rule;
    rule.kind = k;
    rule.name = pattern;
    rule.pattern = pattern;
    rule.match = m;
    rule.case_sensitive = case_sensitive;
    return rule;
}

// One line judged by one highlight rule. The spans are byte offsets in line order, with the end
// not included: "HITS YOU" in "The rat HITS YOU hard." begins at 8 and ends at 16.
struct highlight_case {
    const char* pattern;
    match how;
    bool case_sensitive;
    const char* line;
    std::vector<std::pair<uint32_t, uint32_t>> spans;  // [begin, end)
};

// Each row gets an engine of its own with a single rule, so no other rule can claim a span. The
// rows separate the match kinds: "rat" inside "pirate" counts for contains but not for whole_word,
// and starts_with fails after a leading space. The last row shows that offsets count bytes, as the
// accented letter takes two.
TEST(rule_engine, highlight_finds_each_match_by_kind) {
    const highlight_case cases[] = {
        {"hits you", match::contains, false, "The rat HITS YOU hard.", {{8, 16}}},
        {"hits you", match::contains, true, "The rat HITS YOU hard.", {}},
        {"rat", match::contains, false, "rat, pirate and rat", {{0, 3}, {7, 10}, {16, 19}}},
        {"rat", match::whole_word, false, "rat, pirate and rat", {{0, 3}, {16, 19}}},
        {"rat", match::whole_word, false, "pirates", {}},
        {"[Chat]", match::whole_word, false, "x [chat] y", {{2, 8}}},
        {"You", match::starts_with, false, "you see you", {{0, 3}}},
        {"You", match::starts_with, false, " You see", {}},
        {"r[a-z]+t", match::regex, false, "A RAT and a rabbit", {{2, 5}, {12, 18}}},
        {"^Bob ", match::regex, true, "Bob says hi to bob ", {{0, 4}}},
        {"x*", match::regex, false, "abc", {}},  // empty matches colour nothing
        {"é", match::contains, false, "caf\xc3\xa9!", {{3, 5}}},
    };
    for (const highlight_case& c : cases) {
        kest_player_rule rule = make_rule(kind::highlight, c.pattern, c.how, c.case_sensitive);
        rule.foreground = 0xff0000;
        kest_rule_engine engine;
        engine.set_rules({rule});
        // A refused rule would also find nothing, and the rows that expect no spans would then
        // pass for the wrong reason.
        ASSERT_TRUE(engine.problems().empty()) << c.pattern;
        kest_line_verdict verdict;
        engine.judge_line(c.line, verdict);
        std::vector<std::pair<uint32_t, uint32_t>> found;
        // Only the first span_count entries belong to this verdict.
        for (int32_t i = 0; i < verdict.span_count; ++i) found.emplace_back(verdict.spans[i].begin, verdict.spans[i].end);
        EXPECT_EQ(found, c.spans) << c.pattern << " in '" << c.line << "'";
        EXPECT_FALSE(verdict.gagged);
    }
}

// "Bob" covers bytes 0 to 3 and "Bobby" 0 to 5. They overlap, so the rule that comes first in the
// list wins although its match is shorter.
TEST(rule_engine, overlapping_highlights_keep_the_earlier_rule_and_whole_line_colours_the_rest) {
    kest_player_rule name = make_rule(kind::highlight, "Bob");
    name.foreground = 0x00ff00;
    kest_player_rule longer = make_rule(kind::highlight, "Bobby");
    longer.foreground = 0x0000ff;
    kest_player_rule line = make_rule(kind::highlight, "says");
    line.whole_line = true;
    line.foreground = 0xffff00;
    kest_player_rule disabled = make_rule(kind::highlight, "hi");
    disabled.enabled = false;
    disabled.foreground = 0x123456;
    kest_rule_engine engine;
    engine.set_rules({name, longer, line, disabled});
    kest_line_verdict verdict;
    engine.judge_line("Bobby says hi", verdict);
    // The losing "Bobby" match is dropped whole, not cut down to its last two letters, and the
    // whole-line rule adds no span. Its colour is what foreground_at() answers outside the spans.
    ASSERT_EQ(verdict.span_count, 1);
    EXPECT_EQ(verdict.foreground_at(0), 0x00ff00);
    EXPECT_EQ(verdict.foreground_at(3), 0xffff00);  // "by" is not Bob's: the whole-line colour
    EXPECT_EQ(verdict.foreground_at(11), 0xffff00);  // the disabled rule colours nothing
}

// The prefilter reads a line by three-byte windows: a pattern is found
// wherever it begins, odd or even, first or last in a line of either length.
TEST(rule_engine, plain_patterns_are_found_at_every_place_in_the_line) {
    kest_rule_engine engine;
    // Both patterns differ in case from the text they are tried on. The second also needs word
    // boundaries, which the dots around it and the ends of the line provide.
    engine.set_rules({make_rule(kind::gag, "Qzx"), make_rule(kind::gag, "Vault key", match::whole_word)});
    for (const char* pattern : {"qZx", "vault KEY"}) {
        // Zero to three dots in front move the match over odd and even starts; an optional dot
        // behind changes the line's length and decides whether the match ends it.
        for (size_t before = 0; before < 4; ++before) {
            for (size_t after = 0; after < 2; ++after) {
                std::string line = std::string(before, '.') + pattern + std::string(after, '.');
                kest_line_verdict verdict;
                engine.judge_line(line, verdict);
                EXPECT_TRUE(verdict.gagged) << line;
                // Overwrites the second byte of the pattern, so the line no longer holds it. The
                // same verdict is passed in again, which means judge_line() must clear the earlier
                // gag and not merely leave it standing.
                line[before + 1] = '#';
                engine.judge_line(line, verdict);
                EXPECT_FALSE(verdict.gagged) << line;
            }
        }
    }
}

TEST(rule_engine, rules_beyond_the_prefilters_reach_still_match) {
    std::vector<kest_player_rule> rules;
    for (int i = 0; i < 70; ++i) {
        // Whole words keep "word7" from matching inside "word700", which must stay uncoloured. The
        // index doubles as the colour, so a colour found below names the rule that set it.
        rules.push_back(make_rule(kind::highlight, "word" + std::to_string(i), match::whole_word));
        rules.back().foreground = i;
    }
    rules.push_back(make_rule(kind::highlight, "\\d+x", match::regex));  // no text it needs: tried on every line
    rules.back().foreground = 1000;
    kest_rule_engine engine;
    engine.set_rules(rules);
    kest_line_verdict verdict;
    engine.judge_line("WORD3 word69 and 7x and word700", verdict);
    // The three matches begin at bytes 0, 6 and 17. Rule 69 and the expression stand at the end of
    // the list, so finding them shows that late rules are tried too.
    ASSERT_EQ(verdict.span_count, 3);
    EXPECT_EQ(verdict.foreground_at(0), 3);
    EXPECT_EQ(verdict.foreground_at(6), 69);
    EXPECT_EQ(verdict.foreground_at(17), 1000);
}

TEST(rule_engine, gag_reports_whether_the_log_keeps_the_line) {
    kest_player_rule spam = make_rule(kind::gag, "/spam/");
    // Replaces the pattern and match kind that make_rule() filled in, so the rule matches both
    // "spam" and "sp@m". The name plays no part in matching.
    spam.pattern = "sp[a@]m";
    spam.match = match::regex;
    spam.log_gagged = false;
    kest_rule_engine engine;
    engine.set_rules({make_rule(kind::gag, "auction", match::starts_with), spam});
    const struct {
        const char* line;
        bool gagged;
        bool logged;
    } cases[] = {
        {"Auction: a sword", true, true},
        {"The auction ends", false, true},
        {"buy SP@M now", true, false},
        {"plain line", false, true},
    };
    for (const auto& c : cases) {
        kest_line_verdict verdict;
        engine.judge_line(c.line, verdict);
        EXPECT_EQ(verdict.gagged, c.gagged) << c.line;
        // The verdict passes on the flag of the rule that matched: true for the auction rule,
        // which keeps the default, and false for the other. For lines that are not gagged the flag
        // is not checked.
        if (c.gagged) EXPECT_EQ(verdict.log_gagged, c.logged) << c.line;
    }
}

// Puts sounds and spoken texts into one list, so a comparison also checks the order of the calls.
struct cue_recorder : kest_cue_output {
    std::vector<std::string> heard;
    void play_cue_sound(const std::string& sound) override { heard.push_back("sound " + sound); }
    void speak_cue(const std::string& text) override { heard.push_back("speak " + text); }
};

// A cue with both parts plays its sound before it speaks. The second rule has no text and causes
// no speak_cue() call at all. "dieselpunk" contains "dies" but not as a whole word, so it stays
// silent.
TEST(rule_engine, cues_play_their_sound_and_speak_their_text) {
    kest_player_rule tell = make_rule(kind::cue, "tells you");
    tell.sound = "tell";
    tell.text = "A tell";
    kest_player_rule death = make_rule(kind::cue, "dies", match::whole_word);
    death.sound = "death";
    kest_rule_engine engine;
    engine.set_rules({tell, death});
    const struct {
        const char* line;
        std::vector<std::string> heard;
    } cases[] = {
        {"Ann tells you: hi", {"sound tell", "speak A tell"}},
        {"The rat dies.", {"sound death"}},
        {"The rat dieselpunk", {}},
    };
    for (const auto& c : cases) {
        cue_recorder recorder;
        engine.play_cues(c.line, recorder);
        EXPECT_EQ(recorder.heard, c.heard) << c.line;
    }
}

TEST(rule_engine, a_bad_expression_is_refused_with_re2s_error) {
    kest_player_rule bad = make_rule(kind::highlight, "(unclosed", match::regex);
    bad.name = "broken";
    kest_rule_engine engine;
    // The second rule has an empty pattern and so an empty name, which is why its message below
    // begins with the colon.
    engine.set_rules({bad, make_rule(kind::gag, "")});
    ASSERT_EQ(engine.problems().size(), 2u);
    EXPECT_EQ(engine.problems()[0], "broken: missing ): (unclosed");
    EXPECT_EQ(engine.problems()[1], ": Empty pattern.");
    // With both rules refused, the engine has nothing left to apply to a line.
    EXPECT_FALSE(engine.acts_on_lines());
}

// The commands are expected to be empty when the result is none or refused, and the message is
// empty unless the alias was refused.
struct alias_case {
    const char* typed;
    kest_rule_engine::alias_result result;
    std::vector<std::string> commands;
    const char* message;
};

TEST(rule_engine, aliases_expand_parameters_nest_and_refuse_loops) {
    auto alias = [](const char* word, const char* text) {
        kest_player_rule rule = make_rule(kind::alias, word);
        rule.text = text;
        return rule;
    };
    // An alias may send a command of its own name: "kill rat" becomes "kill rat" and "cheer", with
    // the inner "kill" not expanded again. A loop through another alias, as with ping and pong, is
    // refused instead. Each command in an expansion is looked up with its own parameters, so
    // "both" passes a and b on to "gt".
    std::vector<kest_player_rule> rules = {
        alias("kd", "kick dummy"),
        alias("gt", "say $1 and $2;chat $*;say $$5 $9"),
        alias("kill", "kill $1;cheer"),
        alias("both", "kd;gt a b"),
        alias("ping", "pong"),
        alias("pong", "ping"),
    };
    // d1 -> d2 -> ... -> d11: one more than the ten allowed.
    for (int i = 1; i <= 11; ++i)
        rules.push_back(alias(("d" + std::to_string(i)).c_str(), ("d" + std::to_string(i + 1)).c_str()));
    // A disabled alias must act as if it did not exist, so the typed line gives none and not an
    // error.
    kest_player_rule off = alias("off", "nothing");
    off.enabled = false;
    rules.push_back(off);
    kest_rule_engine engine;
    engine.set_rules(rules);

    using r = kest_rule_engine::alias_result;
    // For "gt Ann  Bob  was here", $1 is Ann and $2 is Bob, while $* keeps the double spaces as
    // typed. $$ gives a single dollar sign, so $$5 becomes $5, and $9 has no word and gives
    // nothing; the space before it is gone as well. "d2" passes through exactly ten aliases and
    // ends at "d12", which is no alias.
    const alias_case cases[] = {
        {"kd", r::expanded, {"kick dummy"}, ""},
        {"  KD  ", r::expanded, {"kick dummy"}, ""},
        {"kdx", r::none, {}, ""},
        {"gt Ann  Bob  was here", r::expanded, {"say Ann and Bob", "chat Ann  Bob  was here", "say $5"}, ""},
        {"kill rat", r::expanded, {"kill rat", "cheer"}, ""},
        {"both", r::expanded, {"kick dummy", "say a and b", "chat a b", "say $5"}, ""},
        {"ping", r::refused, {}, "Alias loop refused: ping -> pong -> ping."},
        {"d2", r::expanded, {"d12"}, ""},
        {"d1", r::refused, {}, "Alias refused: aliases may use one another only 10 deep."},
        {"off", r::none, {}, ""},
    };
    for (const alias_case& c : cases) {
        std::vector<std::string> commands;
        std::string message;
        EXPECT_EQ(engine.expand_alias(c.typed, commands, message), c.result) << c.typed;
        // Also compared for refused lines, so an expansion that fails halfway may not leave some
        // of its commands behind.
        EXPECT_EQ(commands, c.commands) << c.typed;
        EXPECT_EQ(message, c.message) << c.typed;
    }
}

// Names ignore case, and the space after "bright" may be left out. A hex colour needs exactly six
// hex digits in either case. "black" and "bright" alone are refused.
TEST(rule_engine, colour_names_and_hex_colours) {
    const struct {
        const char* text;
        bool ok;
        int32_t color;
    } cases[] = {
        {"red", true, 0xaa0000},     {"Bright Red", true, 0xff5555}, {"brightred", true, 0xff5555},
        {"cyan", true, 0x0080aa},    {"magenta", true, 0xaa00cc},    {"grey", true, 0x606060},
        {"bright grey", true, 0xa0a0a0}, {"#12aBef", true, 0x12abef}, {"#12345", false, 0},
        {"#12345g", false, 0},       {"black", false, 0},            {"bright", false, 0},
    };
    for (const auto& c : cases) {
        // No colour in the table is negative, so a parse that reports success without storing a
        // value fails the comparison below. After a refusal the variable is not looked at.
        int32_t color = -7;
        EXPECT_EQ(kest_parse_rule_color(c.text, &color), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(color, c.color) << c.text;
    }
}

}  // namespace
