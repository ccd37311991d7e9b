/*
 * Applies the player's rules to received lines and typed input. set_rules() sorts the enabled
 * rules into aliases and line rules, compiles the latter and builds a prefilter over them.
 * judge_line() then tries the prefilter's candidates and the rules beyond its reach, filling a
 * verdict that the display asks about by byte position, while cues go straight to their output.
 * Typed input goes through expand_alias(), which unrolls aliases recursively into commands.
 */
#include "display/rule_engine.h"

#include <algorithm>
#include <cstring>

#include <re2/filtered_re2.h>
#include <re2/re2.h>

#include "display/ansi_palette.h"

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view first_word(std::string_view line) {
    line = trim(line);
    size_t end = 0;
    while (end < line.size() && !blank(line[end])) ++end;
    return line.substr(0, end);
}

bool same_word(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: tolower() is undefined for negative values, which bytes above 127 become
    // where char is signed.
    for (size_t i = 0; i < a.size(); ++i)
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// The typed words after the first, and all of them as typed.
struct typed_words {
    std::vector<std::string_view> words;  // words[0] is the alias
    std::string_view rest;
};

typed_words split_words(std::string_view line) {
    typed_words typed;
    line = trim(line);
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && blank(line[at])) ++at;
        size_t start = at;
        while (at < line.size() && !blank(line[at])) ++at;
        if (at > start) {
            // Set when the second word is met, and runs to the end of the trimmed line, so inner
            // spacing survives: "say hello  all" gives "hello  all".
            if (typed.words.size() == 1) typed.rest = line.substr(start);
            typed.words.push_back(line.substr(start, at - start));
        }
    }
    return typed;
}

// Makes a single pass over the command. Words put in are not scanned again, so a "$" the player
// typed stays as it is.
std::string substitute(std::string_view command, const typed_words& typed) {
    std::string out;
    for (size_t i = 0; i < command.size(); ++i) {
        char c = command[i];
        if (c != '$' || i + 1 == command.size()) {
            out += c;
            continue;
        }
        char next = command[i + 1];
        if (next >= '1' && next <= '9') {
            size_t index = static_cast<size_t>(next - '0');
            // A word that was not typed leaves nothing behind: after "get bag", "$1" is "bag" and
            // "$2" vanishes.
            if (index < typed.words.size()) out += typed.words[index];
            ++i;
        } else if (next == '*') {
            out += typed.rest;
            ++i;
        } else if (next == '$') {
            // "$$1" therefore comes out as the text "$1", without a word put in.
            out += '$';
            ++i;
        } else {
            // An unknown letter after "$" is not skipped: "$x" keeps its dollar here and its x in
            // the next round.
            out += c;
        }
    }
    return out;
}

bool overlaps(const kest_line_verdict& verdict, uint32_t begin, uint32_t end) {
    // Ends are exclusive, so spans 3 to 6 and 6 to 9 may stand side by side.
    for (int32_t i = 0; i < verdict.span_count; ++i)
        if (begin < verdict.spans[i].end && verdict.spans[i].begin < end) return true;
    return false;
}

// Shifts later spans up to keep the array sorted by begin, which next_edge() relies on. The caller
// checks for overlap first; when the array is full the span is dropped.
void insert_span(kest_line_verdict& verdict, const kest_highlight_span& span) {
    if (verdict.span_count == kest_line_verdict::max_spans) return;
    int32_t at = verdict.span_count;
    while (at > 0 && verdict.spans[at - 1].begin > span.begin) {
        verdict.spans[at] = verdict.spans[at - 1];
        --at;
    }
    verdict.spans[at] = span;
    ++verdict.span_count;
}

}  // namespace

void kest_line_verdict::clear() {
    gagged = false;
    log_gagged = true;
    // An end of 0 stands for no whole-line highlight yet; judge_rule() tests for that.
    line = kest_highlight_span{};
    span_count = 0;
}

int32_t kest_line_verdict::foreground_at(uint32_t at) const {
    // A span that sets no foreground is passed over, so the whole-line colour shows through.
    for (int32_t i = 0; i < span_count; ++i)
        if (at >= spans[i].begin && at < spans[i].end && spans[i].foreground != kest_player_rule::no_color)
            return spans[i].foreground;
    if (at >= line.begin && at < line.end) return line.foreground;
    return kest_player_rule::no_color;
}

kest_highlight_look kest_line_verdict::look_at(uint32_t at) const {
    kest_highlight_look look;
    // The whole-line look is laid down first and a span goes over it. A span's no_color leaves the
    // line's colour in place, and bold can be added by a span but not taken away.
    if (at >= line.begin && at < line.end) look = {line.foreground, line.background, line.bold};
    for (int32_t i = 0; i < span_count; ++i) {
        const kest_highlight_span& span = spans[i];
        if (at < span.begin || at >= span.end) continue;
        // Spans do not overlap: this is the only one here.
        if (span.foreground != kest_player_rule::no_color) look.foreground = span.foreground;
        if (span.background != kest_player_rule::no_color) look.background = span.background;
        look.bold = look.bold || span.bold;
        break;
    }
    return look;
}

bool kest_line_verdict::highlighted() const {
    return span_count > 0 || line.foreground != kest_player_rule::no_color ||
           line.background != kest_player_rule::no_color || line.bold;
}

uint32_t kest_line_verdict::next_edge(uint32_t at) const {
    uint32_t edge = UINT32_MAX;
    // Spans are in line order and do not overlap: the first that ends after at holds the next edge.
    for (int32_t i = 0; i < span_count; ++i) {
        if (spans[i].end <= at) continue;
        edge = spans[i].begin > at ? spans[i].begin : spans[i].end;
        break;
    }
    // With a line highlight 0 to 20 and a span 5 to 8, the edges are 5 from 0, 8 from 5, and 20
    // from 8. The line's begin needs no test, as whole-line highlights start at 0.
    if (line.end > at && line.end < edge) edge = line.end;
    return edge;
}

kest_rule_engine::kest_rule_engine() = default;
kest_rule_engine::~kest_rule_engine() = default;

void kest_rule_engine::set_rules(const std::vector<kest_player_rule>& rules) {
    // Copied before the lists are filled, because aliases_ and line_rules_ hold pointers to the
    // elements of rules_. Changing that vector later without rebuilding them would leave the
    // pointers dangling.
    rules_ = rules;
    line_rules_.clear();
    has_cues_ = false;
    aliases_.clear();
    problems_.clear();
    for (const kest_player_rule& rule : rules_) {
        if (!rule.enabled) continue;
        if (rule.kind == kest_rule_kind::alias) {
            // A blank alias would equal the empty first word of a blank input line, so it is left
            // out.
            if (!first_word(rule.pattern).empty()) aliases_.push_back(&rule);
            continue;
        }
        prepared entry{&rule, {}};
        std::string error = entry.pattern.compile(rule.pattern, rule.match, rule.case_sensitive);
        if (!error.empty()) {
            // A rule that does not compile is reported and skipped; the others still work.
            problems_.push_back(rule.name + ": " + error);
            continue;
        }
        if (rule.kind == kest_rule_kind::cue) has_cues_ = true;
        line_rules_.push_back(std::move(entry));
    }
    // Must come after the loop, since the prefilter knows rules by their index in line_rules_.
    build_prefilter();
}

// What each line rule needs: a plain pattern itself, an expression the atoms
// RE2 finds in it (none found: the rule is tried on every line).
void kest_rule_engine::build_prefilter() {
    std::vector<std::vector<std::string>> required(line_rules_.size());
    RE2::Options options;
    options.set_log_errors(false);
    for (size_t i = 0; i < line_rules_.size(); ++i) {
        const kest_player_rule& rule = *line_rules_[i].rule;
        if (rule.match != kest_rule_match::regex) {
            required[i].push_back(rule.pattern);
            continue;
        }
        // The argument is the shortest atom to use: pieces under three characters would occur in
        // too many lines to filter well.
        re2::FilteredRE2 atoms_of(3);
        options.set_case_sensitive(rule.case_sensitive);
        int id = 0;
        // On failure required[i] stays empty, so the rule is still tried on each line rather than
        // lost.
        if (atoms_of.Add(rule.pattern, options, &id) != RE2::NoError) continue;
        std::vector<std::string> atoms;
        atoms_of.Compile(&atoms);
        std::vector<int> unfiltered;
        // Asks which expressions could match with none of their atoms present. The set holds just
        // this one, so a non-empty answer means its atoms cannot rule a line out, and they are not
        // used.
        atoms_of.AllPotentials({}, &unfiltered);
        if (unfiltered.empty()) required[i] = std::move(atoms);
    }
    prefilter_.build(required);
}

// Rules run in list order, which settles conflicts: the first matching gag sets log_gagged, the
// first whole-line highlight stays, and earlier spans keep later ones off their bytes. In the loop
// the lowest set bit is taken and then cleared, so candidates 10100 in binary try rule 2, then
// rule 4.
void kest_rule_engine::judge_line(std::string_view line, kest_line_verdict& verdict, kest_cue_output* cues) const {
    verdict.clear();
    // The prefilter's candidates in rule order, then every rule beyond its reach.
    for (uint64_t bits = prefilter_.candidates(line); bits != 0; bits &= bits - 1)
        judge_rule(line_rules_[static_cast<size_t>(__builtin_ctzll(bits))], line, verdict, cues);
    for (size_t index = kest_rule_prefilter::max_rules; index < line_rules_.size(); ++index)
        judge_rule(line_rules_[index], line, verdict, cues);
}

void kest_rule_engine::judge_rule(const prepared& entry, std::string_view line, kest_line_verdict& verdict,
                                  kest_cue_output* cues) const {
    const kest_player_rule& rule = *entry.rule;
    if (rule.kind == kest_rule_kind::cue) {
        // Without an output the pattern is not even tried, which keeps judging for display alone
        // cheap and silent.
        if (!cues || !entry.pattern.matches(line)) return;
        if (!rule.sound.empty()) cues->play_cue_sound(rule.sound);
        if (!rule.text.empty()) cues->speak_cue(rule.text);
        return;
    }
    if (rule.kind == kest_rule_kind::gag) {
        // Once a line is gagged further gags are not matched, but judging goes on, so cues after a
        // gag still sound.
        if (!verdict.gagged && entry.pattern.matches(line)) {
            verdict.gagged = true;
            verdict.log_gagged = rule.log_gagged;
        }
        return;
    }
    kest_highlight_span span{0, 0, rule.foreground, rule.background, rule.bold};
    if (rule.whole_line) {
        if (verdict.line.end == 0 && entry.pattern.matches(line)) {
            span.end = static_cast<uint32_t>(line.size());
            verdict.line = span;
        }
        return;
    }
    size_t from = 0, begin = 0, end = 0;
    while (verdict.span_count < kest_line_verdict::max_spans && entry.pattern.find(line, from, &begin, &end)) {
        span.begin = static_cast<uint32_t>(begin);
        span.end = static_cast<uint32_t>(end);
        if (!overlaps(verdict, span.begin, span.end)) insert_span(verdict, span);
        // Moves on even when the match was dropped for overlapping. With a span at 4 to 9, a match
        // at 7 to 12 is left out and the search resumes at 12.
        from = end;
    }
}

void kest_rule_engine::play_cues(std::string_view line, kest_cue_output& output) const {
    // Spares the matching when no cue rule is enabled. The verdict below is thrown away; the call
    // is made for its cues.
    if (!has_cues_) return;
    kest_line_verdict verdict;
    judge_line(line, verdict, &output);
}

// The first alias in rule order wins. Just the first word of its pattern counts, and case does not
// matter.
const kest_player_rule* kest_rule_engine::find_alias(std::string_view word) const {
    for (const kest_player_rule* rule : aliases_)
        if (same_word(first_word(rule->pattern), word)) return rule;
    return nullptr;
}

kest_rule_engine::alias_result kest_rule_engine::expand_alias(std::string_view line, std::vector<std::string>& commands,
                                                              std::string& message) const {
    commands.clear();
    message.clear();
    if (!find_alias(first_word(line))) return alias_result::none;
    std::vector<const kest_player_rule*> chain;
    if (expand(line, chain, commands, message)) return alias_result::expanded;
    // Commands gathered before the refusal are removed, so the caller never gets half an alias.
    commands.clear();
    return alias_result::refused;
}

// Appends the line's commands in order. chain holds the aliases being expanded from the outermost
// inwards; it is left as it stands on failure, since expand_alias() then discards it.
bool kest_rule_engine::expand(std::string_view line, std::vector<const kest_player_rule*>& chain,
                              std::vector<std::string>& commands, std::string& message) const {
    std::string_view word = first_word(line);
    const kest_player_rule* rule = find_alias(word);
    // An alias that uses its own name directly means the plain command. With kill as "kill
    // $1;loot", typing "kill rat" gives "kill rat" and "loot".
    if (!rule || (!chain.empty() && chain.back() == rule)) {
        commands.emplace_back(trim(line));
        return true;
    }
    // Catches a way back through another alias: if a uses b and b uses a, the message reads "Alias
    // loop refused: a -> b -> a."
    if (std::find(chain.begin(), chain.end(), rule) != chain.end()) {
        message = "Alias loop refused:";
        for (const kest_player_rule* link : chain) message += " " + std::string(first_word(link->pattern)) + " ->";
        message += " " + std::string(word) + ".";
        return false;
    }
    // Tested before the alias is added, so chain never holds more than max_alias_depth and the
    // recursion stays bounded.
    if (static_cast<int32_t>(chain.size()) == max_alias_depth) {
        message = "Alias refused: aliases may use one another only " + std::to_string(max_alias_depth) + " deep.";
        return false;
    }
    typed_words typed = split_words(line);
    chain.push_back(rule);
    std::string_view text = rule->text;
    size_t start = 0;
    // The rule's text is split before words are put in, so a ";" the player typed does not start a
    // new command. Empty parts, as from ";;", are skipped.
    while (start <= text.size()) {
        size_t stop = text.find(';', start);
        if (stop == std::string_view::npos) stop = text.size();
        std::string command = substitute(text.substr(start, stop - start), typed);
        if (!trim(command).empty() && !expand(command, chain, commands, message)) return false;
        start = stop + 1;
    }
    // Taken off again so that the next command of the outer alias may use this one: "x;x" is no
    // loop.
    chain.pop_back();
    return true;
}

bool kest_parse_rule_color(const std::string& text, int32_t* color) {
    if (kest_parse_hex_color(text.c_str(), color)) return true;
    struct named {
        const char* name;
        int32_t entry;
    };
    static const named names[] = {
        {"red", KEST_PAL_RED},       {"green", KEST_PAL_GREEN},     {"yellow", KEST_PAL_YELLOW},
        {"blue", KEST_PAL_BLUE},     {"magenta", KEST_PAL_PURPLE},  {"purple", KEST_PAL_PURPLE},
        {"cyan", KEST_PAL_CYAN},     {"white", KEST_PAL_WHITE},     {"grey", KEST_PAL_DWHITE},
        {"gray", KEST_PAL_DWHITE},
    };
    std::string lower;
    for (char c : text)
        if (c != ' ' && c != '-' && c != '_') lower += static_cast<char>(tolower(static_cast<unsigned char>(c)));
    // "Bright-Red" has become "brightred" by now, so the prefix is cut and "red" looked up.
    // "bright" alone leaves an empty name, which matches no entry.
    bool bright = lower.rfind("bright", 0) == 0;
    if (bright) lower.erase(0, 6);
    const kest_ansi_palette& palette = kest_ansi_palette::get(KEST_PALETTE_DEFAULT);
    for (const named& entry : names) {
        if (lower != entry.name) continue;
        // Relies on the palette's row order, in which a family's bright row follows its normal
        // one.
        int32_t row = entry.entry;
        // Bright grey is plain white; other bright colours are the next row.
        if (bright) row = entry.entry == KEST_PAL_DWHITE ? KEST_PAL_WHITE : entry.entry + 1;
        *color = static_cast<int32_t>(palette.entry(row));
        return true;
    }
    return false;
}
