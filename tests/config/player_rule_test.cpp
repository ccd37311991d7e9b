// The player's rules in the character configuration and in export files:
// written, read back, and read from files of older and newer clients.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/character_config.h"
#include "config/player_rule.h"
#include "config_scratch.h"

namespace {

// The first rule leaves its kind at the default and the others name theirs, so four kinds of rule
// pass through the files. Each call builds a fresh, equal list, which lets tests use it both as
// input and as the expected value.
std::vector<kest_player_rule> sample_rules() {
    kest_player_rule highlight;
    // The ampersand and angle brackets have to be escaped in the file and restored on reading.
    highlight.name = "friends & <foes>";
    highlight.pattern = "Ann|Bob";
    highlight.match = kest_rule_match::regex;
    highlight.foreground = 0x00ff00;
    highlight.background = 0x000080;
    highlight.bold = true;
    highlight.whole_line = true;
    kest_player_rule gag;
    gag.kind = kest_rule_kind::gag;
    gag.name = "auction";
    gag.pattern = "Auction:";
    gag.match = kest_rule_match::starts_with;
    gag.case_sensitive = true;
    gag.log_gagged = false;
    gag.enabled = false;
    kest_player_rule alias;
    alias.kind = kest_rule_kind::alias;
    alias.name = "gt";
    alias.pattern = "gt";
    // The double space and the trailing space are deliberate: a reader that trimmed or collapsed
    // white space would fail the comparison after a round trip.
    alias.text = "say $1;  chat $* ";
    kest_player_rule cue;
    cue.kind = kest_rule_kind::cue;
    cue.name = "tell";
    cue.pattern = "tells you";
    cue.match = kest_rule_match::whole_word;
    cue.sound = "tell";
    cue.text = "A tell";
    return {highlight, gag, alias, cue};
}

class player_rules_file : public config_scratch {};

TEST_F(player_rules_file, rules_survive_the_character_configuration) {
    character_config written;
    written.set_name("Bob");
    written.rules = sample_rules();
    ASSERT_TRUE(written.save_config_xml());
    std::string path = directory + "/char_configs/Bob.cfg";
    EXPECT_TRUE(well_formed(path));
    EXPECT_NE(read_whole_file(path).find("<pattern>Auction:</pattern>"), std::string::npos);

    character_config read;
    ASSERT_TRUE(fixme_temporary_extract_function("Bob", read));
    // Vector equality compares the rules one by one, so their order has to survive as well as
    // their fields.
    EXPECT_EQ(read.rules, written.rules);

    // Without rules the file has no rule list, as older clients wrote it.
    written.rules.clear();
    ASSERT_TRUE(written.save_config_xml());
    EXPECT_EQ(read_whole_file(path).find("rule_list"), std::string::npos);
}

TEST_F(player_rules_file, older_and_newer_files) {
    // An older client's file: no rule list; the record's rules are left alone.
    character_config record;
    // The list is filled before loading so that a loader which cleared it would be noticed.
    record.rules = sample_rules();
    // The relative path works because the fixture has already moved the process into the scratch
    // Ormhold directory.
    write_file("char_configs/Bob.cfg", "<single_config>\n  <name>Bob</name>\n  <font_size>12</font_size>\n</single_config>\n");
    ASSERT_TRUE(fixme_temporary_extract_function("Bob", record));
    EXPECT_EQ(record.font_size, 12);
    EXPECT_EQ(record.rules, sample_rules());

    // A newer client's: unknown elements, an unknown kind and a rule without a pattern are passed over.
    write_file("char_configs/Bob.cfg",
               "<single_config>\n  <name>Bob</name>\n"
               "  <rule_list>\n"
               "    <rule><kind>trigger</kind><pattern>x</pattern></rule>\n"
               "    <rule><kind>gag</kind><name>empty</name></rule>\n"
               "    <future_list><a>1</a></future_list>\n"
               "    <rule><kind>gag</kind><pattern>spam</pattern><colour_depth>9</colour_depth>"
               "<foreground>nonsense</foreground><match>fuzzy</match></rule>\n"
               "  </rule_list>\n"
               "  <font_size>14</font_size>\n"
               "</single_config>\n");
    character_config newer;
    ASSERT_TRUE(fixme_temporary_extract_function("Bob", newer));
    // Of the three rule elements only the last survives: trigger is no known kind, and the rule
    // named empty has no pattern.
    ASSERT_EQ(newer.rules.size(), 1u);
    EXPECT_EQ(newer.rules[0].kind, kest_rule_kind::gag);
    EXPECT_EQ(newer.rules[0].pattern, "spam");
    // A bad value inside a usable rule does not reject the rule: the match "fuzzy" ends up as
    // contains and the colour "nonsense" as no_color.
    EXPECT_EQ(newer.rules[0].match, kest_rule_match::contains);
    EXPECT_EQ(newer.rules[0].foreground, kest_player_rule::no_color);
    // This element follows the list, so reading it shows that the loader found its way out of the
    // unknown nested elements.
    EXPECT_EQ(newer.font_size, 14);
}

TEST_F(player_rules_file, export_and_import) {
    std::string path = directory + "/exported.xml";
    ASSERT_TRUE(save_player_rules_file(path.c_str(), sample_rules()));
    EXPECT_TRUE(well_formed(path));

    // Import appends and does not merge duplicates: one rule here plus four from the file gives
    // five, with the highlight rule first and again second.
    std::vector<kest_player_rule> imported = {sample_rules()[0]};
    std::string error;
    ASSERT_TRUE(load_player_rules_file(path.c_str(), imported, error)) << error;
    std::vector<kest_player_rule> expected = sample_rules();
    expected.insert(expected.begin(), sample_rules()[0]);
    EXPECT_EQ(imported, expected);

    std::string missing = directory + "/missing.xml";
    EXPECT_FALSE(load_player_rules_file(missing.c_str(), imported, error));
    EXPECT_EQ(error, "Unable to open " + missing + ": No such file or directory");
    // This file opens and is sound XML, so the refusal comes from the absent rule list alone.
    write_file(directory + "/other.xml", "<single_config><name>Bob</name></single_config>\n");
    EXPECT_FALSE(load_player_rules_file((directory + "/other.xml").c_str(), imported, error));
    EXPECT_EQ(error, directory + "/other.xml holds no rule list.");
    // Both failed imports must leave the caller's list as the successful one left it.
    EXPECT_EQ(imported, expected);
}

}  // namespace
