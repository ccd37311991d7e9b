// The session's sound requests on the main window.
#include "app/audio_mw.h"
#include "app/main_window.h"
#include "app/session_window_mw.h"

// A null mw_.audio() means there is no audio object to ask, so the request is dropped silently;
// the same holds for stopping.
void kest_mw_session::play_sound(const std::string& name) {
    if (kest_mw_audio* audio = mw_.audio()) audio->play_sound(name.c_str());
}

void kest_mw_session::stop_all_audio() {
    if (kest_mw_audio* audio = mw_.audio()) audio->stop_all();
}

bool kest_mw_session::music_operation(const std::string& channel, int32_t op, int32_t fadein, int32_t fadeout,
                                      int32_t loop, const std::string& filename, std::string* reason) {
    // This is the one sound request that reports failure: without an audio object it returns false
    // and fills in the reason, provided the caller passed a string for it.
    kest_mw_audio* audio = mw_.audio();
    if (!audio) {
        if (reason) *reason = "no soundpack";
        return false;
    }
    return audio->music_operation({channel, op, fadein, fadeout, loop, filename}, reason);
}
