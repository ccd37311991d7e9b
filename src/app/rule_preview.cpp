/*
 * Describes in two lines what a rule engine does with one sample text, first as typed input and
 * then as a received line. The engine is only asked: alias commands are collected in a vector and
 * cues in a cue_list, so nothing is sent, played or spoken.
 */
#include "app/rule_preview.h"

#include <vector>

#include "display/rule_engine.h"

namespace {

// Stands in for the real cue output and writes each cue down as a phrase that follows the received
// text, even when the line is hidden.
struct cue_list : kest_cue_output {
    std::string text;
    void play_cue_sound(const std::string& sound) override { text += ", plays \"" + sound + "\""; }
    void speak_cue(const std::string& words) override { text += ", speaks \"" + words + "\""; }
};

std::string typed_preview(const kest_rule_engine& rules, const std::string& sample) {
    std::vector<std::string> commands;
    std::string message;
    switch (rules.expand_alias(sample, commands, message)) {
    case kest_rule_engine::alias_result::none: return "Typed: sent as it is.";
    case kest_rule_engine::alias_result::refused: return "Typed: " + message;
    case kest_rule_engine::alias_result::expanded: break;
    }
    std::string text = "Typed: sends";
    // The first command gets a blank before it and later ones a comma: "a" and "b" read as: sends
    // "a", "b".
    for (size_t i = 0; i < commands.size(); ++i) text += (i ? ", \"" : " \"") + commands[i] + "\"";
    return text + ".";
}

std::string received_preview(const kest_rule_engine& rules, const std::string& sample) {
    kest_line_verdict verdict;
    cue_list cues;
    rules.judge_line(sample, verdict, &cues);
    std::string text;
    if (verdict.gagged) {
        text = verdict.log_gagged ? "Received: hidden (kept in the session log)" : "Received: hidden";
    } else {
        // Each run of one highlight colour in brackets, with its colour after it.
        std::string shown;
        int32_t open = kest_player_rule::no_color;
        // Runs one step past the last byte, with no colour there, so a run that reaches the end of
        // the sample is closed as well. With "rat" coloured in "the rat bites", index 4 writes "["
        // and index 7 writes "]" and the colour; where two colours meet, one index closes the
        // first and opens the second.
        for (size_t i = 0; i <= sample.size(); ++i) {
            int32_t color = i < sample.size() ? verdict.foreground_at(static_cast<uint32_t>(i)) : kest_player_rule::no_color;
            if (color != open) {
                if (open != kest_player_rule::no_color) shown += "](" + kest_rule_color_text(open) + ")";
                if (color != kest_player_rule::no_color) shown += "[";
                open = color;
            }
            if (i < sample.size()) shown += sample[i];
        }
        text = "Received: shown as \"" + shown + "\"";
    }
    return text + cues.text + ".";
}

}  // namespace

std::string kest_rule_preview(const kest_rule_engine& rules, const std::string& sample) {
    return typed_preview(rules, sample) + "\n" + received_preview(rules, sample);
}
