// The session's sound requests on the main window.
#include "app/audio_mw.h"
#include "app/main_window.h"
#include "app/session_window_mw.h"

void kest_mw_session::play_sound(const std::string& name) {
    if (kest_mw_audio* audio = mw_.audio()) audio->play_sound(name.c_str());
}

void kest_mw_session::stop_all_audio() {
    if (kest_mw_audio* audio = mw_.audio()) audio->stop_all();
}
