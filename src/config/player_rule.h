// The player's own rules as the character configuration keeps them: plain
// data, read and written as a "rule_list" element. What the rules do to the
// text and to typed lines is the rule engine's business (display/rule_engine.h).
//
// A file written by an older client has no "rule_list" and reads as no
// rules; an older client reading a newer file skips the element.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class kest_xml_reader;
class kest_xml_writer;

enum class kest_rule_kind { highlight, gag, alias, cue };

// How a pattern is found in a line. Plain kinds compare bytes; regex uses RE2.
enum class kest_rule_match { contains, starts_with, whole_word, regex };

struct kest_player_rule {
    static constexpr int32_t no_color = -1;

    kest_rule_kind kind = kest_rule_kind::highlight;
    std::string name;
    bool enabled = true;
    // An alias's pattern is its word, matched whole against the typed line's first word.
    std::string pattern;
    kest_rule_match match = kest_rule_match::contains;
    bool case_sensitive = false;
    // highlight: 0xRRGGBB or no_color; whole_line colours the line, not only the match.
    int32_t foreground = no_color;
    int32_t background = no_color;
    bool bold = false;
    bool whole_line = false;
    // gag: whether the session log still gets the hidden line.
    bool log_gagged = true;
    // alias: the commands, separated by ';', with $1..$9 and $*; cue: the text spoken.
    std::string text;
    // cue: the soundpack sound played (its name, as the server names sounds).
    std::string sound;

    bool operator==(const kest_player_rule&) const = default;
};

const char* kest_rule_kind_name(kest_rule_kind kind);
const char* kest_rule_match_name(kest_rule_match match);

// "#rrggbb" (or "" for no_color).
std::string kest_rule_color_text(int32_t color);
// "#rrggbb" into 0xRRGGBB; false for anything else.
bool kest_parse_hex_color(const char* text, int32_t* color);

// One "rule_list" element with every rule, in order.
void write_player_rules(kest_xml_writer& writer, const std::vector<kest_player_rule>& rules);
// The children of a "rule_list" element whose opening tag was just read, up to
// its closing tag, appended to rules. Unknown tags and values are skipped; a
// rule without a pattern is dropped. Never fails.
void read_player_rules(kest_xml_reader& reader, std::vector<kest_player_rule>& rules);

// Export and import: a file holding one "rule_list". Saving replaces the file
// whole (temporary file, then rename). Loading appends to rules and returns
// false, with a message for the player in error, when the file cannot be read
// or holds no rule list.
bool save_player_rules_file(const char* path, const std::vector<kest_player_rule>& rules);
bool load_player_rules_file(const char* path, std::vector<kest_player_rule>& rules, std::string& error);
