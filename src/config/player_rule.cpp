/*
 * Converts player rules between kest_player_rule values and XML, and colours between numbers and
 * "#rrggbb" text. Writing goes from save_player_rules_file through write_player_rules, one "rule"
 * element per entry; reading goes from load_player_rules_file through read_player_rules to
 * read_one_rule, which fills a default rule tag by tag. The reading functions share one reader, so
 * each must use up its own element before returning, or its caller would take the remaining
 * children for its own. A value that cannot be read leaves the field's default in place.
 */
#include "config/player_rule.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config/replacement_file.h"
#include "core/debug_log.h"
#include "core/words.h"
#include "core/xml_reader.h"
#include "core/xml_writer.h"

namespace {

// Longest tag or value read from a rule list.
constexpr int max_rule_text = 10000;

// Indexed by the enum's numeric value in both directions, so the order must match kest_rule_kind:
// "alias" at index 2 is kest_rule_kind::alias. The strings are also what saved files contain, so
// renaming one makes old rules of that kind unreadable.
const char* const kind_names[] = {"highlight", "gag", "alias", "cue"};
// Same order as kest_rule_match, for the same reason.
const char* const match_names[] = {"contains", "starts_with", "whole_word", "regex"};

// Finds the name by exact, case-sensitive comparison and casts its index to the enum. When nothing
// matches, *out keeps its earlier value.
template <typename E, size_t N>
bool enum_from_name(const char* text, const char* const (&names)[N], E* out) {
    for (size_t i = 0; i < N; ++i) {
        if (strcmp(text, names[i]) == 0) {
            *out = static_cast<E>(i);
            return true;
        }
    }
    return false;
}

bool next_child_tag(kest_xml_reader& reader, char* tag, int size) {
    for (;;) {
        if (reader.read_tag(tag, size)) return true;
        // Only the end of input or a buffer starting with '/' ends the element; any other failed
        // read is tried again.
        if (reader.end_of_input() || tag[0] == '/') return false;
    }
}

void read_flag(kest_xml_reader& reader, bool& flag) {
    int32_t value = 0;
    if (reader.read_data(&value)) flag = value != 0;
}

// An empty value means no colour, the form write_player_rules gives it. Text that is not a valid
// colour leaves color alone, because kest_parse_hex_color stores only on success.
void read_color(kest_xml_reader& reader, std::vector<char>& data, int32_t& color) {
    if (!reader.read_data(data.data(), static_cast<int>(data.size()))) return;
    if (data[0] == '\0') color = kest_player_rule::no_color;
    else kest_parse_hex_color(data.data(), &color);
}

// Reads to the end of the "rule" element even after an unknown kind, so the reader stands behind
// it for the next rule. When a tag is repeated, the last readable value wins.
bool read_one_rule(kest_xml_reader& reader, kest_player_rule& rule) {
    std::vector<char> tag(max_rule_text + 1), data(max_rule_text + 1);
    // Starts true, so a rule without a "kind" tag stays a highlight; only a kind that is present
    // and unknown drops the rule.
    bool known_kind = true;
    auto read_text = [&](std::string& field) {
        if (reader.read_data(data.data(), static_cast<int>(data.size()))) field = data.data();
    };
    while (next_child_tag(reader, tag.data(), static_cast<int>(tag.size()))) {
        const char* t = tag.data();
        if (word_equal(t, "kind")) {
            if (reader.read_data(data.data(), static_cast<int>(data.size())))
                known_kind = enum_from_name(data.data(), kind_names, &rule.kind);
        } else if (word_equal(t, "match")) {
            // The result is ignored on purpose: an unknown match name keeps the earlier value, by
            // default contains, and the rule is still accepted.
            if (reader.read_data(data.data(), static_cast<int>(data.size())))
                enum_from_name(data.data(), match_names, &rule.match);
        } else if (word_equal(t, "name")) {
            read_text(rule.name);
        } else if (word_equal(t, "pattern")) {
            read_text(rule.pattern);
        } else if (word_equal(t, "text")) {
            read_text(rule.text);
        } else if (word_equal(t, "sound")) {
            read_text(rule.sound);
        } else if (word_equal(t, "enabled")) {
            read_flag(reader, rule.enabled);
        } else if (word_equal(t, "case_sensitive")) {
            read_flag(reader, rule.case_sensitive);
        } else if (word_equal(t, "bold")) {
            read_flag(reader, rule.bold);
        } else if (word_equal(t, "whole_line")) {
            read_flag(reader, rule.whole_line);
        } else if (word_equal(t, "log_gagged")) {
            read_flag(reader, rule.log_gagged);
        } else if (word_equal(t, "foreground")) {
            read_color(reader, data, rule.foreground);
        } else if (word_equal(t, "background")) {
            read_color(reader, data, rule.background);
        } else {
            reader.skip_data();
        }
    }
    return known_kind && !rule.pattern.empty();
}

}  // namespace

// Indexes the table without a range check, so kind must be one of the declared enumerators.
const char* kest_rule_kind_name(kest_rule_kind kind) { return kind_names[static_cast<int>(kind)]; }
const char* kest_rule_match_name(kest_rule_match match) { return match_names[static_cast<int>(match)]; }

std::string kest_rule_color_text(int32_t color) {
    if (color < 0) return "";
    char text[8];
    // The mask limits the number to six hex digits, so '#', the digits and the terminator fill the
    // 8 bytes exactly. For example, 255 becomes "#0000ff".
    snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(color & 0xffffff));
    return text;
}

// Builds the number digit by digit: "#ff8000" goes 15, 255, 4088 and on to 0xff8000. Six digits
// cannot exceed 0xffffff, so the result never overflows or collides with the negative no_color.
// *color is written only after all six digits passed.
bool kest_parse_hex_color(const char* text, int32_t* color) {
    if (!text || text[0] != '#' || strlen(text) != 7) return false;
    int32_t value = 0;
    for (int i = 1; i < 7; ++i) {
        char c = text[i];
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return false;
        value = value * 16 + digit;
    }
    *color = value;
    return true;
}

void write_player_rules(kest_xml_writer& writer, const std::vector<kest_player_rule>& rules) {
    writer.write_tag("rule_list", true);
    for (const kest_player_rule& rule : rules) {
        writer.write_tag("rule", true);
        writer.write_leaf("kind", kest_rule_kind_name(rule.kind));
        writer.write_leaf("name", rule.name.c_str());
        writer.write_leaf("enabled", rule.enabled ? 1 : 0);
        writer.write_leaf("pattern", rule.pattern.c_str());
        writer.write_leaf("match", kest_rule_match_name(rule.match));
        writer.write_leaf("case_sensitive", rule.case_sensitive ? 1 : 0);
        writer.write_leaf("foreground", kest_rule_color_text(rule.foreground).c_str());
        writer.write_leaf("background", kest_rule_color_text(rule.background).c_str());
        writer.write_leaf("bold", rule.bold ? 1 : 0);
        writer.write_leaf("whole_line", rule.whole_line ? 1 : 0);
        writer.write_leaf("log_gagged", rule.log_gagged ? 1 : 0);
        writer.write_leaf("text", rule.text.c_str());
        writer.write_leaf("sound", rule.sound.c_str());
        writer.end_tag("rule", true);
    }
    writer.end_tag("rule_list", true);
}

void read_player_rules(kest_xml_reader& reader, std::vector<kest_player_rule>& rules) {
    char tag[64];
    while (next_child_tag(reader, tag, sizeof tag)) {
        if (!word_equal(tag, "rule")) {
            reader.skip_data();
            continue;
        }
        // A fresh rule each time, so tags absent from one rule take the defaults and not the
        // previous rule's values.
        kest_player_rule rule;
        if (read_one_rule(reader, rule)) {
            rules.push_back(std::move(rule));
        } else if (debug_level >= 1) {
            debug_printf("Warning in read_player_rules(), a rule without a pattern or of an unknown kind was dropped.\n");
        }
    }
}

bool save_player_rules_file(const char* path, const std::vector<kest_player_rule>& rules) {
    kest_replacement_file out(path);
    if (!out.file()) return false;
    kest_xml_file_writer writer(out.file());
    write_player_rules(writer, rules);
    // The writer's verdict decides: after a failed write, commit leaves the old file in place.
    return out.commit(!writer.write_failed());
}

bool load_player_rules_file(const char* path, std::vector<kest_player_rule>& rules, std::string& error) {
    FILE* file = fopen(path, "rb");
    if (!file) {
        error = std::string("Unable to open ") + path + ": " + strerror(errno);
        return false;
    }
    bool found = false;
    {
        // The inner block destroys the reader before fclose closes the file it reads from.
        kest_xml_file_reader reader(file);
        std::vector<char> tag(max_rule_text + 1);
        while (!found && !reader.end_of_input()) {
            if (!reader.read_tag(tag.data(), static_cast<int>(tag.size()))) continue;
            if (!word_equal(tag.data(), "rule_list")) {
                reader.skip_data();
                continue;
            }
            read_player_rules(reader, rules);
            // Set even when the list holds no rules, so an empty list loads successfully. Anything
            // after the first "rule_list" is not read.
            found = true;
        }
    }
    fclose(file);
    if (!found) error = std::string(path) + " holds no rule list.";
    return found;
}
