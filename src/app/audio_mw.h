// The main window's sound: the soundpack with its sound effects, audio
// output started with the window when sound or music is on and stopped at
// exit, and the configuration's sound and music switches (zconfig_audio).
// kest_mw owns one for its whole life; GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/soundpack.h"
#include "config/zconfig_audio.h"

class kest_mw_audio : public zconfig_audio {
public:
    // Attaches itself to the configuration manager, gives the soundpack its
    // roots (the configuration directory, and the development soundpack
    // named by ORMHOLD_SOUNDPACK_DEV_ROOT when that is set) and hands the
    // main loop the audio clean-up as its per-second hook.
    kest_mw_audio();
    // Removes the hook, detaches and stops output when it still runs.
    ~kest_mw_audio() override;
    kest_mw_audio(const kest_mw_audio&) = delete;
    kest_mw_audio& operator=(const kest_mw_audio&) = delete;

    // With the window: starts output when sound or music is on; when it cannot
    // start, both are switched off in the configuration. Then mutes effects
    // that are off.
    void start_with_window();
    // Leaving the program: every music channel goes (its decoder threads
    // joined) and output stops.
    void stop_at_exit();

    kest_soundpack& soundpack() { return soundpack_; }
    // A sound the server asked for (the caller checked that sound is on).
    void play_sound(const char* name) { soundpack_.try_play_sound(name); }
    // The bump of walking into a wall, while sound effects are on.
    void play_wall_bump();
    // The disconnect display: everything playing stops and the server's
    // music channels are deleted with their playouts; output keeps running.
    void stop_all();
    // A music message of the server's; false with the soundpack's reason.
    bool music_operation(const kest_music_playout_request& message, std::string* reason);

    // zconfig_audio.
    bool output_enabled() const override;
    bool start_output() override;
    void stop_output() override;
    void set_effects_suspended(bool suspended) override;
    void set_music_suspended(bool suspended) override;

private:
    kest_soundpack soundpack_;
};
