// Screen reader mode's one route to speech: everything the client speaks
// passes here, so nothing is spoken twice. It observes the main display's
// completed lines, hears the client's notices and what the server sends to
// the panels, keeps the reading keys' answers current (game_readout.h) and
// lets the speech policy (audio/speech_policy.h) decide what is said when.
// No window: the main window calls it and ticks it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/game_readout.h"
#include "app/reading_keys.h"
#include "audio/speech_output.h"
#include "audio/speech_policy.h"
#include "display/ansi_display_model.h"

class kest_speech_route : public kest_line_observer {
public:
    // open_line reads the main display's open (unfinished) line. A null
    // output speaks nothing (the speech service could not be reached) while
    // the rest works on.
    kest_speech_route(std::unique_ptr<kest_speech_output> output, std::function<std::string_view()> open_line);

    // The settings of the active character configuration.
    void apply_settings(const kest_speech_settings& settings) { policy_.set_settings(settings); }
    void set_focused(bool focused) { policy_.set_focused(focused); }

    // kest_line_observer: a completed line of the main display. Its game text
    // and the client's notices are what the reading keys read back.
    void line_completed(std::string_view plain_line) override;

    // Around text the client writes into the main display itself. A notice is
    // spoken at the higher priority; the local echo and copies of channel
    // messages are written quietly (the channel message is spoken once, with
    // its channel).
    void begin_client_text();
    void end_client_text();
    void notice(std::string_view text) { policy_.notice(text); }

    // What the server sends to the panels.
    void channel_message(std::string_view channel, std::string_view tilde_text);
    void vitals(int32_t hp, int32_t hp_max, int32_t mana, int32_t mana_max, int32_t move, int32_t move_max);
    void enemy(std::string_view name, int32_t percent) { readout_.set_enemy(name, percent); }
    void clear_enemy() { readout_.clear_enemy(); }
    void sky(std::string_view printed_time, bool outdoors, bool sky_visible, bool overcast, int32_t minute) {
        readout_.set_sky(printed_time, outdoors, sky_visible, overcast, minute);
    }
    void exits(int32_t mask) { readout_.set_exits(mask); }
    void group(const std::vector<kest_group_member>& members) { readout_.set_group(members); }

    // A player's rule asks for a text to be spoken.
    void speak_cue(std::string_view text) { policy_.cue(text); }

    // A reading key: speaks its answer at once; false for any other key.
    bool reading_key(const kest_key_event& event);
    // Control alone.
    void cancel() { policy_.cancel(); }

    // Once per main-loop tick.
    void tick();

    const kest_game_readout& readout() const { return readout_; }

private:
    std::unique_ptr<kest_speech_output> output_;
    kest_speech_policy policy_;
    kest_game_readout readout_;
    std::function<std::string_view()> open_line_;
};

// The text of a tilde-coded message without its colour codes.
std::string kest_plain_tilde_text(std::string_view tilde_text);
