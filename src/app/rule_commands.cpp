/*
 * Parses the typed rule commands and edits the player's rule list. A run function moves a cursor
 * over its arguments: take_word and take_rule_pattern leave it after what they read and the blanks
 * behind, so an empty rest means nothing more was typed. A change copies the whole list from
 * ZConfig, alters the copy and sets it back, and say reports the outcome to the player. A null
 * argument pointer is read as an empty string.
 */
#include "app/rule_commands.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/client_commands.h"
#include "app/command_host.h"
#include "config/zconfig.h"
#include "display/rule_engine.h"
#include "display/rule_pattern.h"

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

void skip_blanks(const char*& text) {
    while (*text && blank(*text)) ++text;
}

// Skips blanks on both sides of the word: "  kd kill dummy" gives "kd" and leaves the cursor at
// "kill dummy". The result is empty when only blanks are left.
std::string take_word(const char*& text) {
    skip_blanks(text);
    const char* start = text;
    while (*text && !blank(*text)) ++text;
    std::string word(start, text);
    skip_blanks(text);
    return word;
}

void say(kest_command_dispatcher& d, const std::string& text) {
    kest_command_host& host = d.host();
    host.write_notice_text("\n");
    host.write_notice_text(text.c_str());
    host.write_notice_text("\n");
    host.refresh_main_display();
}

std::vector<kest_player_rule> current_rules() { return ZConfig::instance().get_player_rules(); }

// The kind comes as its own argument because callers pass a wanted rule with only its pattern, and
// perhaps its match, filled in. Alias names compare without regard to ASCII case, so "KD" finds
// "kd". Other patterns must be equal to the letter, and of the match only regex or not regex
// counts: a plain pattern also finds a rule whose match is another non-regex one.
bool same_rule(const kest_player_rule& rule, kest_rule_kind kind, const kest_player_rule& wanted) {
    if (rule.kind != kind) return false;
    if (kind == kest_rule_kind::alias) {
        std::string a = rule.pattern, b = wanted.pattern;
        for (char& c : a) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        for (char& c : b) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        return a == b;
    }
    return rule.pattern == wanted.pattern && (rule.match == kest_rule_match::regex) == (wanted.match == kest_rule_match::regex);
}

// Replaces the rule of the same kind and pattern, or adds it at the end.
void store_rule(const kest_player_rule& rule) {
    std::vector<kest_player_rule> rules = current_rules();
    auto found = std::find_if(rules.begin(), rules.end(), [&](const kest_player_rule& r) { return same_rule(r, rule.kind, rule); });
    // The new rule takes the old one's place in the list and replaces it whole, so settings the
    // command does not give return to their defaults.
    if (found != rules.end()) *found = rule;
    else rules.push_back(rule);
    ZConfig::instance().set_player_rules(rules);
}

// Removes duplicates too, not just the first match. When nothing matches it returns false before
// the configuration is set.
bool remove_rule(kest_rule_kind kind, const kest_player_rule& wanted) {
    std::vector<kest_player_rule> rules = current_rules();
    auto end = std::remove_if(rules.begin(), rules.end(), [&](const kest_player_rule& r) { return same_rule(r, kind, wanted); });
    if (end == rules.end()) return false;
    rules.erase(end, rules.end());
    ZConfig::instance().set_player_rules(rules);
    return true;
}

void list_rules(kest_command_dispatcher& d, kest_rule_kind kind, const char* title, const char* none) {
    std::string text = title;
    // The title is put together before it is known whether a rule of this kind exists; if none
    // does, the text in none is said instead.
    bool any = false;
    for (const kest_player_rule& rule : current_rules()) {
        if (rule.kind != kind) continue;
        any = true;
        text += "\n  " + rule_pattern_text(rule);
        if (kind == kest_rule_kind::alias) text += " = " + rule.text;
        if (kind == kest_rule_kind::highlight) text += " " + kest_rule_color_text(rule.foreground);
        if (!rule.enabled) text += " (off)";
    }
    say(d, any ? text : none);
}

// Reads the pattern and checks it as the engine will use it; false after telling the player why.
bool read_checked_pattern(kest_command_dispatcher& d, const char*& text, kest_player_rule& rule, const char* syntax) {
    std::string error;
    if (!take_rule_pattern(text, rule, error)) {
        say(d, error + "\n" + syntax);
        return false;
    }
    // Compiled only to find an error before the rule is stored. The compiled form is dropped,
    // since the rule keeps just the pattern's text and match.
    kest_rule_pattern pattern;
    error = pattern.compile(rule.pattern, rule.match, rule.case_sensitive);
    if (!error.empty()) {
        say(d, "Bad pattern " + rule_pattern_text(rule) + ": " + error);
        return false;
    }
    return true;
}

const char* const highlight_syntax = "Syntax: //highlight PATTERN COLOUR";

// Shared by the removal of highlights and gags. The pattern is not compiled, since it is only
// compared as text with the stored ones, and anything typed after it is ignored.
void unset_rule(kest_command_dispatcher& d, const char* arguments, kest_rule_kind kind, const char* what,
                const char* syntax) {
    const char* text = arguments ? arguments : "";
    kest_player_rule wanted;
    std::string error;
    if (!take_rule_pattern(text, wanted, error)) {
        say(d, error + "\n" + syntax);
        return;
    }
    std::string shown = rule_pattern_text(wanted);
    std::string capital = what;
    // Relies on what not being empty: "gag" becomes "Gag" to open the sentence.
    capital[0] = static_cast<char>(toupper(static_cast<unsigned char>(capital[0])));
    say(d, remove_rule(kind, wanted) ? capital + " " + shown + " removed." : "No " + std::string(what) + " " + shown + ".");
}

}  // namespace

bool take_rule_pattern(const char*& text, kest_player_rule& rule, std::string& error) {
    skip_blanks(text);
    std::string pattern;
    if (*text == '"') {
        // There is no escape for a quote: the pattern ends at the next one.
        const char* close = strchr(text + 1, '"');
        if (!close) {
            error = "Missing closing quote.";
            return false;
        }
        pattern.assign(text + 1, close);
        text = close + 1;
        skip_blanks(text);
    } else {
        pattern = take_word(text);
    }
    rule.match = kest_rule_match::contains;
    // Tested after the quotes are gone, so a quoted "/a b/" is an expression with a blank in it.
    // The length test keeps a lone "/" as plain text, while "//" leaves an empty pattern, which is
    // refused below.
    if (pattern.size() >= 2 && pattern.front() == '/' && pattern.back() == '/') {
        pattern = pattern.substr(1, pattern.size() - 2);
        rule.match = kest_rule_match::regex;
    }
    if (pattern.empty()) {
        error = "Missing pattern.";
        return false;
    }
    rule.pattern = pattern;
    // A name the caller has already given stays; otherwise the pattern serves as the name.
    if (rule.name.empty()) rule.name = pattern;
    return true;
}

std::string rule_pattern_text(const kest_player_rule& rule) {
    // Slashes go on first and quotes around them, the reverse of the order in which
    // take_rule_pattern takes them off, so the result can be typed again as a PATTERN.
    std::string text = rule.match == kest_rule_match::regex ? "/" + rule.pattern + "/" : rule.pattern;
    if (text.find_first_of(" \t") != std::string::npos) text = "\"" + text + "\"";
    return text;
}

void run_alias_command(kest_command_dispatcher& d, const char*, const char* arguments) {
    const char* text = arguments ? arguments : "";
    std::string name = take_word(text);
    if (name.empty()) {
        list_rules(d, kest_rule_kind::alias, "Aliases:", "No aliases.");
        return;
    }
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // Such a name would look like a client command.
    if (name.rfind("//", 0) == 0) {
        say(d, "An alias name cannot start with //.");
        return;
    }
    // take_word has skipped the blanks after the name, so nothing here means the name stood alone:
    // show that alias and change nothing.
    if (!*text) {
        for (const kest_player_rule& rule : current_rules()) {
            kest_player_rule wanted;
            wanted.pattern = name;
            if (same_rule(rule, kest_rule_kind::alias, wanted)) {
                say(d, rule.pattern + " = " + rule.text);
                return;
            }
        }
        say(d, "No alias " + name + ".");
        return;
    }
    kest_player_rule rule;
    rule.kind = kest_rule_kind::alias;
    rule.name = name;
    rule.pattern = name;
    // The rest of the line is stored as typed, semicolons included; it is not split into commands
    // here.
    rule.text = text;
    store_rule(rule);
    say(d, "Alias " + name + " set.");
}

void run_unalias_command(kest_command_dispatcher& d, const char*, const char* arguments) {
    const char* text = arguments ? arguments : "";
    kest_player_rule wanted;
    wanted.pattern = take_word(text);
    if (wanted.pattern.empty()) {
        say(d, "Syntax: //unalias NAME");
        return;
    }
    say(d, remove_rule(kest_rule_kind::alias, wanted) ? "Alias " + wanted.pattern + " removed." : "No alias " + wanted.pattern + ".");
}

void run_highlight_command(kest_command_dispatcher& d, const char*, const char* arguments) {
    const char* text = arguments ? arguments : "";
    if (!*text) {
        list_rules(d, kest_rule_kind::highlight, "Highlights:", "No highlights.");
        return;
    }
    kest_player_rule rule;
    rule.kind = kest_rule_kind::highlight;
    // The player has already been told the reason when this fails. Unquoted, "the rat red" gives
    // the pattern "the" and leaves "rat red" as the colour.
    if (!read_checked_pattern(d, text, rule, highlight_syntax)) return;
    // The rest of the line, so that "bright red" is one colour.
    std::string colour = text;
    while (!colour.empty() && blank(colour.back())) colour.pop_back();
    if (colour.empty()) {
        say(d, highlight_syntax);
        return;
    }
    if (!kest_parse_rule_color(colour, &rule.foreground)) {
        say(d, "Unknown colour '" + colour + "': use red, green, yellow, blue, magenta, cyan, white or grey (each also bright), or #rrggbb.");
        return;
    }
    store_rule(rule);
    say(d, "Highlight " + rule_pattern_text(rule) + " set.");
}

void run_unhighlight_command(kest_command_dispatcher& d, const char*, const char* arguments) {
    unset_rule(d, arguments, kest_rule_kind::highlight, "highlight", "Syntax: //unhighlight PATTERN");
}

void run_gag_command(kest_command_dispatcher& d, const char*, const char* arguments) {
    const char* text = arguments ? arguments : "";
    if (!*text) {
        list_rules(d, kest_rule_kind::gag, "Gags:", "No gags.");
        return;
    }
    kest_player_rule rule;
    rule.kind = kest_rule_kind::gag;
    // Text left after the pattern is not used: an unquoted "the rat" hides lines by "the" alone.
    if (!read_checked_pattern(d, text, rule, "Syntax: //gag PATTERN")) return;
    store_rule(rule);
    say(d, "Gag " + rule_pattern_text(rule) + " set.");
}

void run_ungag_command(kest_command_dispatcher& d, const char*, const char* arguments) {
    unset_rule(d, arguments, kest_rule_kind::gag, "gag", "Syntax: //ungag PATTERN");
}
