// kest_audio_mixer: the lists that hand audio objects between the GUI thread
// and the output callback, and the mixing itself.
//
// An object goes pending (registered on the GUI thread) → active (taken by the
// next callback, which asks it for a frame per output frame) → done (it
// reported its end during a callback) → released on the GUI thread, by the
// next registration, by the once-per-second clean-up, or when output starts or
// stops. Objects are never released inside the callback.
//
// Locks: the active mutex is held for each whole callback and while every
// object is released; the pending and done mutexes only to push or take a
// whole list. Order: active before pending, active before done. Registering
// never waits for a callback.
//
// The process has one mixer, kest_audio_driver(), which the PortAudio driver
// (portaudio_driver.h) feeds to the sound card; tests make their own and call
// mix() directly.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "audio/audio_object.h"

// The mixed value of a sum of samples: below 16384 unchanged, then ever
// flatter slopes (÷4, ÷8, ÷16, ÷32) up to 32767 from 262144 on; the sign kept.
int16_t kest_audio_compress_sum(int64_t sum);

class kest_audio_mixer {
public:
    enum class mix_result { continue_output, complete };

    kest_audio_mixer() = default;
    // Releases every object still listed.
    ~kest_audio_mixer();
    kest_audio_mixer(const kest_audio_mixer&) = delete;
    kest_audio_mixer& operator=(const kest_audio_mixer&) = delete;

    // The output's state, set by the driver as output starts and stops.
    // Enabled: the callback mixes; once cleared it asks the output to finish.
    void set_enabled(bool on) { enabled_.store(on); }
    bool is_enabled() const { return enabled_.load(); }
    // Accepting: between start and stop. While it is clear the clean-up
    // releases every object, so nothing plays on after output stopped.
    void set_accepting(bool on) { accepting_.store(on); }
    bool is_accepting() const { return accepting_.load(); }
    // Set just before output starts; the first callback answers it with
    // silence and clears it, which shows that the callback runs. Nobody waits
    // for it: the clean-up looks at it instead (start_handshake_overdue).
    void set_start_handshake(bool on) {
        handshake_cleanups_ = 0;
        handshake_.store(on);
    }
    bool start_handshake_pending() const { return handshake_.load(); }
    // GUI thread, once per clean-up: true, once, when the handshake is still
    // pending at the second clean-up since it was set (one second or more
    // after the start, as the clean-up runs once a second); it is then cleared.
    bool start_handshake_overdue();

    // GUI thread. While accepting, releases the done objects first; then the
    // object joins the pending list. The mixer owns it from here on.
    void register_object(kest_audio_object* object);

    // The output callback: fills frames stereo frames (2 × frames values) of
    // out. Allocates nothing, logs nothing. Not enabled: silence and complete.
    mix_result mix(int16_t* out, unsigned long frames);

    // GUI thread: releases the objects that finished.
    void release_done_objects();
    // GUI thread, never during a callback's use of the objects: releases every
    // listed object (at output start and stop, and on disconnect).
    void release_all_objects();
    // The once-per-second clean-up: the done objects while accepting,
    // otherwise every object.
    void cleanup();

private:
    kest_audio_object* take_pending();
    kest_audio_object* take_done();
    static void release_list(kest_audio_object* list);

    std::atomic<bool> enabled_{false};
    std::atomic<bool> accepting_{false};
    std::atomic<bool> handshake_{false};
    int32_t handshake_cleanups_ = 0;  // GUI thread: clean-ups seen since the handshake was set
    std::mutex active_mutex_;
    std::mutex pending_mutex_;
    std::mutex done_mutex_;
    kest_audio_object* active_ = nullptr;   // under active_mutex_
    kest_audio_object* pending_ = nullptr;  // under pending_mutex_
    kest_audio_object* done_ = nullptr;     // under done_mutex_
};

// The process's mixer, the one the sound card plays.
kest_audio_mixer& kest_audio_driver();
