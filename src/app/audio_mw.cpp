#include "app/audio_mw.h"

#include <cstdlib>

#include "audio/mixer.h"
#include "audio/playout_from_buffer.h"
#include "audio/portaudio_driver.h"
#include "config/config_directory.h"
#include "config/zconfig.h"
#include "core/debug_log.h"

kest_mw_audio::kest_mw_audio() {
    const char* development = getenv("ORMHOLD_SOUNDPACK_DEV_ROOT");
    soundpack_.set_paths(kest_client_config_directory(), development && *development ? development : nullptr);
    ZConfig::instance().attach_audio(this);
}

kest_mw_audio::~kest_mw_audio() {
    ZConfig::instance().attach_audio(nullptr);
    if (kest_audio_output_enabled()) stop_portaudio();
}

void kest_mw_audio::start_with_window() {
    ZConfig& config = ZConfig::instance();
    bool sound = config.get_system_audio_enable() != 0;
    bool music = config.get_system_music_enable() != 0;
    if ((sound || music) && !kest_audio_output_enabled() && !start_portaudio()) {
        if (debug_level >= 2)
            debug_printf("Warning in kest_mw::delayed_initialization() - unable to open audio path.  Disabling in "
                         "config.\n");
        config.SetSystemAudio(false);  // each also clears its menu check mark
        config.SetSystemMusic(false);
    }
    if (!config.get_system_audio_enable()) set_effects_suspended(true);
    if (!config.get_system_music_enable()) set_music_suspended(true);
}

void kest_mw_audio::stop_at_exit() { stop_portaudio(); }

void kest_mw_audio::play_wall_bump() {
    if (!ZConfig::instance().get_system_audio_enable() || soundpack_.muted()) return;
    new kest_audio_wall_bump();  // the mixer owns it
}

void kest_mw_audio::stop_all() { kest_audio_driver().release_all_objects(); }

bool kest_mw_audio::output_enabled() const { return kest_audio_output_enabled(); }
bool kest_mw_audio::start_output() { return start_portaudio(); }
void kest_mw_audio::stop_output() { stop_portaudio(); }

void kest_mw_audio::set_effects_suspended(bool suspended) {
    if (suspended) soundpack_.mute_on();
    else soundpack_.mute_off();
}

// Music channels suspend and resume here once music plays.
void kest_mw_audio::set_music_suspended(bool) {}
