#include "app/audio_mw.h"

#include <cstdlib>

#include "audio/mixer.h"
#include "audio/playout_from_buffer.h"
#include "audio/portaudio_driver.h"
#include "config/config_directory.h"
#include "config/zconfig.h"
#include "core/debug_log.h"
#include "core/string_buffer.h"
#include "net/main_loop.h"

kest_mw_audio::kest_mw_audio() {
    const char* development = getenv("ORMHOLD_SOUNDPACK_DEV_ROOT");
    soundpack_.set_paths(kest_client_config_directory(), development && *development ? development : nullptr);
    ZConfig::instance().attach_audio(this);
    // Finished audio objects are deleted once a second on the GUI thread, never in the output callback.
    kest_main_loop_set_per_second_hook(kest_audio_cleanup);
    // PortAudio looks for devices while the window is built; start_with_window takes it over.
    ZConfig& config = ZConfig::instance();
    if (config.get_system_audio_enable() || config.get_system_music_enable()) prepare_portaudio();
}

kest_mw_audio::~kest_mw_audio() {
    kest_main_loop_set_per_second_hook(nullptr);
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

void kest_mw_audio::stop_at_exit() {
    // Channels first: their playouts stop and their decoder threads are told
    // to end; stopping output then hands the playouts back and the last
    // release joins each thread.
    soundpack_.delete_all_music_channels();
    stop_portaudio();
}

void kest_mw_audio::play_wall_bump() {
    if (!ZConfig::instance().get_system_audio_enable() || soundpack_.muted()) return;
    new kest_audio_wall_bump();  // the mixer owns it
}

void kest_mw_audio::stop_all() {
    // The server made the music channels for its connection: they end with
    // it, so that the next connection creates them afresh.
    soundpack_.delete_all_music_channels();
    kest_audio_driver().release_all_objects();
}

bool kest_mw_audio::music_operation(const kest_music_playout_request& message, std::string* reason) {
    kest_string_buffer error;
    bool ok = soundpack_.control_music_playout(message, error);
    if (!ok && reason) *reason = error.text();
    return ok;
}

bool kest_mw_audio::output_enabled() const { return kest_audio_output_enabled(); }
bool kest_mw_audio::start_output() { return start_portaudio(); }
void kest_mw_audio::stop_output() { stop_portaudio(); }

void kest_mw_audio::set_effects_suspended(bool suspended) {
    if (suspended) soundpack_.mute_on();
    else soundpack_.mute_off();
}

void kest_mw_audio::set_music_suspended(bool suspended) {
    if (suspended) soundpack_.music_try_suspend_all_channels();
    else soundpack_.music_try_resume_all_channels();
}
