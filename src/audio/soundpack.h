// kest_soundpack: the client's front end to the soundpack, a directory tree
// of Ogg Vorbis files named after the sounds the server asks for.
//
// A sound name ("combat/hit") maps to, first match wins:
//   <root>/soundpack_overrides/<name>.ogg   the player's own replacement ("custom")
//   <second root>/soundpack/<name>.ogg      a development copy, when set ("SVN")
//   <root>/soundpack/<name>.ogg             the file the updater keeps current ("default")
// A sound is decoded on first use and kept in memory for the rest of the run.
// A missing sound is looked for again at every request, so a file that
// arrives later is picked up without a restart; a file that failed to decode
// is decoded again only once another file has taken its place
// (sound_effect.h).
//
// Names come from the server and never leave the soundpack: a name that is
// absolute, holds ".." as a part, a backslash or a control byte is refused
// with a log line and nothing is opened.
//
// It also owns the music channels the server creates (music_channel.h) and
// carries out its music messages. While music is switched off every channel
// is suspended and playouts started meanwhile begin suspended.
//
// GUI thread. Messages are debug prints: level 1 for the missing root, a
// refused name, the creation error and a failed decode; 2 for load errors;
// 3 for the rest.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "audio/music_playout_request.h"
#include "core/pointer_map.h"

class kest_audio_mixer;
class kest_sound_effect;
class soundpack_music_channel;
class kest_text_buffer;

// At most this many playouts of one sound hold its buffer at once.
constexpr int32_t kest_soundpack_max_playouts_per_sound = 3;
// At most this many music channels exist at once; more are refused with a log line.
constexpr int32_t kest_soundpack_max_music_channels = 16;

class kest_soundpack {
public:
    // Effects play on the given mixer (the process's one unless a test names another).
    explicit kest_soundpack(kest_audio_mixer& mixer);
    kest_soundpack();
    ~kest_soundpack();
    kest_soundpack(const kest_soundpack&) = delete;
    kest_soundpack& operator=(const kest_soundpack&) = delete;

    // Replaces both roots; a null argument leaves that root unset.
    void set_paths(const char* root, const char* second_root);
    const char* root_path() const { return root_set_ ? root_.c_str() : nullptr; }
    const char* second_root_path() const { return second_root_set_ ? second_root_.c_str() : nullptr; }

    // The configuration's sound switch: while muted no effect plays.
    void mute_on() { muted_ = true; }
    void mute_off() { muted_ = false; }
    bool muted() const { return muted_; }

    // Plays the sound named by the first word of name. True when a playout
    // started; false without a root, for a refused name or a sound that
    // cannot be loaded, while muted, and while three playouts of the sound
    // are still playing (finished ones do not count).
    bool try_play_sound(const char* name);
    // The cached, loaded effect, loading it on first use; null when no file loads.
    kest_sound_effect* get_sound_data(const char* name);
    // Loads the effect from path; kind ("custom", "SVN", "default") only names
    // the file in the messages.
    bool file_load_to_memory(kest_sound_effect* effect, const char* path, const char* kind);
    // The path of the first existing file for the name (override, development,
    // normal), true; false with the normal file's path in out when none exists
    // (and for a refused name, with out empty).
    bool try_construct_valid_path(kest_text_buffer& out, const char* name);

    // Music. Carries out one music message: true on success, false with the
    // reason in error (and nothing changed). A soft start resolves its name
    // like a sound (music/town → soundpack/music/town.ogg); a missing file
    // only suspends the channel's other playouts. A hard start names its
    // file below the root, and only in a soundpack folder:
    // "soundpack_overrides/..." or "soundpack/..." (the development copy of
    // the latter when the second root has that file). Any other name (the
    // configuration files beside them, a name that could leave the root) is
    // refused. Finished playouts leave the channel after every start,
    // suspend, resume and stop.
    bool control_music_playout(const kest_music_playout_request& message, kest_text_buffer& error);
    // Music switched off: every playout of every channel fades out and
    // suspends. True (the new all-suspended flag); false when there is no channel.
    bool music_try_suspend_all_channels();
    // Music switched on: each channel's current playout resumes. False (the
    // new flag, or no channel).
    bool music_try_resume_all_channels();
    bool music_all_suspended() const { return music_all_suspended_; }
    // The channel of that name, or null.
    soundpack_music_channel* music_channel(const char* name) const;
    int32_t music_channel_count() const { return music_channels_.count(); }
    // Deletes every channel, which stops and releases their playouts (when
    // the connection ends, and at exit).
    void delete_all_music_channels();

private:
    bool build_path(kest_text_buffer& out, const char* base, const char* middle, const char* name);
    bool create_music_channel(const kest_music_playout_request& message, kest_text_buffer& error);
    bool music_try_soft_start(soundpack_music_channel& channel, const char* filename, kest_text_buffer& error);
    bool music_try_hard_start(soundpack_music_channel& channel, const char* filename, kest_text_buffer& error);
    // The path a hard start's file name stands for; false for a name outside the soundpack folders.
    bool hard_start_path(kest_text_buffer& out, const char* filename);

    kest_audio_mixer& mixer_;
    std::string root_;
    std::string second_root_;
    bool root_set_ = false;
    bool second_root_set_ = false;
    bool muted_ = false;
    std::mutex cache_mutex_;
    kest_void_pointer_map cache_;  // sound name → kest_sound_effect, owned
    kest_void_pointer_map music_channels_;  // channel name → soundpack_music_channel, owned
    bool music_all_suspended_ = false;
};

// Whether a sound or file name from the server may name a file below the
// soundpack: the project's one rule, kest_name_stays_inside (core/confined_name.h).
bool kest_soundpack_name_is_safe(const char* name);
// Logs "Warning in kest_soundpack::<where>(), refusing <what> '<name>'." with
// control bytes shown as '?' (debug level 1).
void kest_soundpack_log_refused(const char* where, const char* what, const char* name);
