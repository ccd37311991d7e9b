// The player's rules as the running client uses them: the rule engine built
// from the active character configuration, and where its cues and gagged
// lines go. The main window owns one and attaches it to the main display;
// the command dispatcher expands aliases with its engine.
//
// Cues only play a soundpack sound or speak: a rule never sends anything or
// runs a client command, so text from the server cannot reach a file through it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "display/line_hold.h"
#include "display/rule_engine.h"

class kest_player_rules : public kest_line_rule_listener {
public:
    // Plays a soundpack sound by name (the receiver checks that sound is on).
    std::function<void(const std::string& sound)> play_sound;
    // Speaks a cue's text when speech is on; unset, cues play their sound only.
    std::function<void(const std::string& text)> speak;
    // A line a gag hid from the main display; to_log says whether the session log still wants it.
    std::function<void(std::string_view line, bool to_log)> gagged;

    // Rebuilds the engine; problems() of the engine tell of rules left out.
    void apply(const std::vector<kest_player_rule>& rules) { engine_.set_rules(rules); }
    const kest_rule_engine& engine() const { return engine_; }

    void play_cue_sound(const std::string& sound) override {
        if (play_sound) play_sound(sound);
    }
    void speak_cue(const std::string& text) override {
        if (speak) speak(text);
    }
    void line_gagged(std::string_view line, bool to_log) override {
        if (gagged) gagged(line, to_log);
    }

private:
    kest_rule_engine engine_;
};
