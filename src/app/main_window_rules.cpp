// The player's rules on the main window: built from the active character
// configuration, judging the main display's lines, cues through the soundpack
// and (in screen reader mode) speech, gagged lines to the session log.
#include "app/audio_mw.h"
#include "app/main_display.h"
#include "app/main_window.h"
#include "app/player_rules.h"
#include "app/speech_route.h"
#include "config/zconfig.h"
#include "core/debug_log.h"

std::unique_ptr<kest_player_rules> kest_mw::make_player_rules() {
    auto rules = std::make_unique<kest_player_rules>();
    rules->play_sound = [this](const std::string& sound) {
        if (audio_ && ZConfig::instance().get_system_audio_enable()) audio_->play_sound(sound.c_str());
    };
    // Looked up at each cue: speech is made after the rules and only in screen reader mode.
    rules->speak = [this](const std::string& text) {
        if (speech_) speech_->speak_cue(text);
    };
    rules->gagged = [this](std::string_view line, bool to_log) {
        if (to_log) log_unshown_line(line);
    };
    return rules;
}

void kest_mw::apply_player_rules() {
    if (!player_rules_ || !main_display) return;
    // Detached first, so a line held under the old rules is shown before they change.
    main_display->set_line_rules(nullptr, nullptr);
    player_rules_->apply(ZConfig::instance().get_player_rules());
    for (const std::string& problem : player_rules_->engine().problems())
        if (debug_level >= 1) debug_printf("Warning in apply_player_rules(), rule left out: %s\n", problem.c_str());
    main_display->set_line_rules(&player_rules_->engine(), player_rules_.get());
}
