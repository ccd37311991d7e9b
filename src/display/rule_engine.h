// The player's rules at work: highlights and gags judge each line the player
// sees (the text after colour codes were interpreted), cues play a sound or
// speak for a line, aliases expand what the player types. Built from the
// character configuration's rule list (config/player_rule.h); no window here.
//
// Judging a line allocates nothing: patterns are prepared by set_rules, a
// prefilter (rule_prefilter.h) names the few rules worth searching, and the
// verdict has room for a fixed number of coloured spans. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/player_rule.h"
#include "display/rule_pattern.h"
#include "display/rule_prefilter.h"

// A coloured part of a line: bytes [begin, end).
struct kest_highlight_span {
    uint32_t begin = 0;
    uint32_t end = 0;
    int32_t foreground = kest_player_rule::no_color;  // 0xRRGGBB or no_color
    int32_t background = kest_player_rule::no_color;
    bool bold = false;
};

// How a highlight shows a byte: its colours (0xRRGGBB or no_color) and whether it is bold.
struct kest_highlight_look {
    int32_t foreground = kest_player_rule::no_color;
    int32_t background = kest_player_rule::no_color;
    bool bold = false;
    bool operator==(const kest_highlight_look&) const = default;
};

// What the highlight and gag rules make of one line.
struct kest_line_verdict {
    // Spans beyond this many are left uncoloured.
    static constexpr int32_t max_spans = 32;

    bool gagged = false;
    bool log_gagged = true;  // the session log still gets a gagged line
    // A whole-line highlight: begin 0, end the line's length; foreground no_color when none.
    kest_highlight_span line;
    // Matched parts in line order, never overlapping (the earlier rule wins).
    kest_highlight_span spans[max_spans];
    int32_t span_count = 0;

    void clear();
    // The foreground for byte at of the line: a span's, else the whole line's, else no_color.
    int32_t foreground_at(uint32_t at) const;
    // The look of byte at: each of foreground, background and bold from the
    // span there that sets it, else from the whole line's highlight.
    kest_highlight_look look_at(uint32_t at) const;
    // True when some part of the line is highlighted at all.
    bool highlighted() const;
    // The first byte after at where a span or the whole line begins or ends: foreground_at
    // and look_at are the same from at up to there. UINT32_MAX when there is none.
    uint32_t next_edge(uint32_t at) const;
};

// Where cues go. The sound is a soundpack sound name; speech is asked for
// only when the rule has a text, and the receiver speaks it only when speech is on.
class kest_cue_output {
public:
    virtual ~kest_cue_output() = default;
    virtual void play_cue_sound(const std::string& sound) = 0;
    virtual void speak_cue(const std::string& text) = 0;
};

class kest_rule_engine {
public:
    static constexpr int32_t max_alias_depth = 10;

    enum class alias_result {
        none,      // the first word is no alias: send the line as it is
        expanded,  // commands holds what to send, in order
        refused,   // a loop or too deep: message says why, nothing is sent
    };

    kest_rule_engine();
    ~kest_rule_engine();
    // Prepares the enabled rules (a copy is kept). A rule whose pattern cannot
    // be used is left out; its name and the reason are in problems().
    void set_rules(const std::vector<kest_player_rule>& rules);
    const std::vector<std::string>& problems() const { return problems_; }

    // True when any enabled highlight, gag or cue exists: then lines must be judged.
    bool acts_on_lines() const { return !line_rules_.empty(); }

    // The highlights and gags for the line; with cues given, also every cue
    // whose pattern matches, in rule order.
    void judge_line(std::string_view line, kest_line_verdict& verdict, kest_cue_output* cues = nullptr) const;
    // Only the cues.
    void play_cues(std::string_view line, kest_cue_output& output) const;

    // A typed line whose first word is an alias becomes that alias's commands
    // (split at ';', $1..$9 the typed words after the first, $* all of them,
    // $$ a dollar). A command that starts with another alias is expanded in
    // turn, up to max_alias_depth aliases deep; one that starts with the word
    // of the alias it came from is sent as it is, so "kill" may stand for
    // "kill $1;cheer". Coming back to an alias further up the chain is a loop.
    alias_result expand_alias(std::string_view line, std::vector<std::string>& commands, std::string& message) const;

private:
    struct prepared {
        const kest_player_rule* rule;  // into rules_
        kest_rule_pattern pattern;
    };

    const kest_player_rule* find_alias(std::string_view word) const;
    bool expand(std::string_view line, std::vector<const kest_player_rule*>& chain, std::vector<std::string>& commands,
                std::string& message) const;

    void build_prefilter();
    void judge_rule(const prepared& entry, std::string_view line, kest_line_verdict& verdict,
                    kest_cue_output* cues) const;

    std::vector<kest_player_rule> rules_;
    std::vector<prepared> line_rules_;  // highlights, gags and cues, in rule order
    bool has_cues_ = false;
    // Most lines hold none of the texts the rules need: only the rules the
    // prefilter names are searched, so the cost hardly grows with their number.
    kest_rule_prefilter prefilter_;
    std::vector<const kest_player_rule*> aliases_;
    std::vector<std::string> problems_;
};

// A colour as the player names it: a colour of the ANSI palette ("red",
// "bright red" or "brightred", ... "white", "grey") or "#rrggbb". False otherwise.
bool kest_parse_rule_color(const std::string& text, int32_t* color);
