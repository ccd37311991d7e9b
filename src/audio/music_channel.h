// soundpack_music_channel: one named music channel of the server's, with the
// fades and looping its new playouts get, its playouts (the current one and
// those still fading out), and the operations the server's music messages
// run on it. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/mixer.h"

class kest_file_playout_object;
class kest_text_buffer;

class soundpack_music_channel {
public:
    // Each playout is a decoder thread and a 352,800-byte ring: a channel
    // holds at most this many, and refuses (with a log line) to start more.
    static constexpr int32_t max_playouts = 8;

    // A null name becomes "(no_channel_name)", with an error in the log.
    soundpack_music_channel(const char* name, kest_audio_mixer& mixer);
    // Releases every playout.
    ~soundpack_music_channel();
    soundpack_music_channel(const soundpack_music_channel&) = delete;
    soundpack_music_channel& operator=(const soundpack_music_channel&) = delete;

    const std::string& name() const { return name_; }
    // For playouts started later (milliseconds; 0 or less is no fade).
    void set_fadein(int32_t ms) { fadein_ms_ = ms; }
    void set_fadeout(int32_t ms) { fadeout_ms_ = ms; }
    void set_loop(bool loop) { loop_ = loop; }
    int32_t fadein() const { return fadein_ms_; }
    int32_t fadeout() const { return fadeout_ms_; }
    bool loop() const { return loop_; }

    // Plays path on the channel, softly (fading) or hard. A playout of the
    // same file still playing becomes current again and resumes; every
    // other playout is suspended (softly or hard). An empty path only
    // suspends. With all music suspended the playout is kept suspended.
    // False with the reason in error when the file cannot be played or the
    // channel already holds max_playouts.
    bool create_and_start_new_playout_object(bool hard, const char* path, bool all_suspended, kest_text_buffer& error);

    void soft_suspend_all();
    void hard_suspend_all();
    void soft_unsuspend_current();
    void hard_unsuspend_current();
    // Every playout fades out and stops.
    void stop_all_fadeout();
    // Every playout stops at once; none is current afterwards.
    void stop_all_immediate();
    // Releases every playout but the current one that has finished or is
    // suspended; the rest keep their order.
    void remove_finished_playouts();

    const std::vector<kest_file_playout_object*>& playouts() const { return playouts_; }
    kest_file_playout_object* current() const { return current_; }

private:
    std::string name_;
    kest_audio_mixer& mixer_;
    int32_t fadein_ms_ = 0;
    int32_t fadeout_ms_ = 0;
    bool loop_ = false;
    std::vector<kest_file_playout_object*> playouts_;  // one reference each
    kest_file_playout_object* current_ = nullptr;      // one of playouts_, or none
};
