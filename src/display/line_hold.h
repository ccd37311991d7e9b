// Holds the text of the line being received while the player's rules judge
// lines, so that a highlight colours the line before it is shown and a gag
// keeps it from being shown at all.
//
// The display model hands every interpreted run to add() with the colour it
// would have been shown in, calls end_line() after the run that ended with a
// line feed and release_partial() at the end of each batch of received text.
// A line that is still unfinished at the end of a batch (a prompt) is shown
// then, coloured by the highlights that match it so far; when it is finished
// later, the rules judge it whole, but only the part not yet shown can still
// be coloured, and it is gagged only if none of it was shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/rule_engine.h"

// The colour a run arrived in, as the display model keeps it.
struct kest_held_color {
    uint32_t color = 0;  // 0xRRGGBB
    int32_t flags = 0;
    int32_t code = 0;
    int32_t palette = 0;
    // A highlight's background (0xRRGGBB or kest_player_rule::no_color) and bold letters.
    int32_t background = kest_player_rule::no_color;
    bool bold = false;
};

// Receives the text that may be shown, in order.
class kest_line_hold_sink {
public:
    virtual ~kest_line_hold_sink() = default;
    virtual void show_held_text(const char* text, int32_t length, const kest_held_color& color) = 0;
};

// Hears of lines the rules acted on: every finished line goes to the cues, and
// a gagged line is reported (for the session log, when to_log says so).
class kest_line_rule_listener : public kest_cue_output {
public:
    virtual void line_gagged(std::string_view line, bool to_log) = 0;
};

class kest_line_hold {
public:
    // Bytes of one line kept for matching; a longer line is shown as it comes and matched from its last part.
    static constexpr size_t max_line_bytes = 16384;

    kest_line_hold();

    // Both may be null; neither is owned. The caller releases what is held before switching.
    void attach(const kest_rule_engine* rules, kest_line_rule_listener* listener);
    bool active() const { return rules_ && rules_->acts_on_lines(); }
    bool holding() const { return line_.size() > shown_; }

    void add(const char* text, int32_t length, const kest_held_color& color, kest_line_hold_sink& sink);
    // True when the line was gagged: nothing of it was shown.
    bool end_line(kest_line_hold_sink& sink);
    void release_partial(kest_line_hold_sink& sink);
    // Forgets the line (the display was cleared).
    void reset();

private:
    struct segment {
        size_t begin;  // into line_
        kest_held_color color;
    };

    // Shows line_ from shown_ on with the verdict's colours.
    void show_rest(kest_line_hold_sink& sink);

    const kest_rule_engine* rules_ = nullptr;
    kest_line_rule_listener* listener_ = nullptr;
    std::string line_;  // the line so far, its line feed included once it came
    size_t shown_ = 0;  // bytes of line_ already handed to the sink
    std::vector<segment> segments_;  // colour changes within line_, in order
    kest_line_verdict verdict_;
};
