// kest_file_playout_object: one music file streamed to the mixer.
//
// A decoder thread of its own keeps a ring of interleaved stereo 16-bit
// values filled ahead of playout (a pass of at most one second every 250 ms,
// and one at once at every start; the channels' ring holds four seconds);
// the mixer only reads the ring. Nothing is decoded on the
// thread that starts the playout: until the first pass has filled the ring
// the playout is silent, and its fade-in waits. The playout's level follows the fade curve of music_fade.h when
// it starts, suspends, resumes and stops.
//
// Threads and ownership:
// - Control (set_file, the fades, start, suspend, resume, stop, the
//   releases) runs on the GUI thread; get_sample on the mixing thread; the
//   ring is filled by the decoder thread only, under the decoder mutex,
//   which the GUI thread takes only to open a file that is not open (so
//   never while a pass decodes).
// - The owning channel holds one reference and the mixer one while the
//   playout is registered; the last release deletes it.
// - The decoder thread holds no reference: the object owns the thread, and
//   its destructor wakes and joins it, so the thread never outlives the
//   object. The destructor only runs on the thread of the last release (the
//   GUI side), never on the decoder or mixing thread.
// - The fade state (level and flags) is one atomic word that the GUI thread
//   and the mixer each change in a single compare-and-swap, so a suspend
//   never tears a fade step in the middle. Ring positions are atomics: only
//   the mixer moves the read position, only the filler the write position,
//   and a gap of two values keeps them apart.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "audio/audio_object.h"
#include "audio/mixer.h"
#include "audio/ogg_decoder.h"

class kest_text_buffer;

class kest_file_playout_object final : public kest_audio_object {
public:
    // The ring the music channels use: 176400 stereo frames, four seconds.
    // Full, it lets the decoder thread be held up (a busy machine, a slow
    // disk when a looping file is opened again) for over three seconds
    // before the music has a gap; it costs 706 KB a playout.
    static constexpr int32_t channel_ring_frames = 176400;
    // A fill pass decodes at most this many values: one second.
    static constexpr int64_t fill_batch_values = 88200;

    // A ring of ring_frames stereo frames (2 × ring_frames values, at least 2
    // frames). The reference count starts at 1, the owner's.
    explicit kest_file_playout_object(int32_t ring_frames, kest_audio_mixer& mixer = kest_audio_driver());
    kest_file_playout_object(const kest_file_playout_object&) = delete;
    kest_file_playout_object& operator=(const kest_file_playout_object&) = delete;

    // Opens path for streaming; false with the decoder's reason in error.
    bool set_file(const char* path, kest_text_buffer& error);
    const std::string& file_path() const { return path_; }
    // Used for the next start; above two hours the value is refused with a
    // log line and the old step stays. 0 or less: no fade.
    void set_fadein_time(int32_t ms);
    void set_fadeout_time(int32_t ms);
    void set_loop(bool loop) { loop_.store(loop); }

    // Starts playing: soft (with the fade-in, when there is one) or hard (at
    // full level). Registers with the mixer and starts the decoder thread,
    // which fills the ring; returns without waiting for it. False with the
    // reason in error when there is nothing to play.
    bool start_thread(kest_text_buffer& error, bool hard);

    // Soft: fade out, then suspended (silent, the ring waiting); hard: at once.
    // A playout the mixer let go of (output stopped under it) cannot fade,
    // so a soft suspend or soft stop of it acts at once, as does a soft stop
    // of a suspended one.
    void soft_suspend();
    void hard_suspend();
    // Resuming also starts again a playout that the mixer let go of while
    // it was still playing (output was stopped and started again).
    void soft_unsuspend();
    void hard_unsuspend();
    // Soft: fade out, then stopped; immediate: stopped now. Either asks the
    // decoder thread to end.
    void stop_playout_fadeout();
    void stop_playout_immediate();
    // The channel lets go: stopped, the decoder thread asked to end, and
    // the channel's reference dropped (which may delete the object).
    void release_by_channel();

    // kest_audio_object. get_sample runs on the mixing thread; release is
    // the mixer's hand-back on the GUI side (a requested restart starts the
    // playout again from here).
    bool get_sample(int16_t* left, int16_t* right) override;
    void release() override;

    // What the channel and the tests look at.
    bool started() const { return started_.load(); }
    bool stopped() const;
    bool suspended() const;
    bool fading_in() const;
    bool fading_out() const;
    bool restart_requested() const;
    int64_t level() const;
    int64_t fadein_step() const { return fadein_step_.load(); }
    int64_t fadeout_step() const { return fadeout_step_.load(); }
    // Stopped without a restart to come, or the file has ended and the ring is empty.
    bool finished() const;
    // Values waiting in the ring.
    int64_t ring_fill() const;
    int32_t open_count() const { return open_count_.load(); }
    bool decoder_thread_running();

private:
    ~kest_file_playout_object() override;

    // The fade state word: the level in the low 32 bits, flags above.
    using state_word = uint64_t;
    static constexpr state_word level_mask = 0xFFFFFFFFULL;
    static constexpr state_word fading_in_flag = 1ULL << 32;
    static constexpr state_word fading_out_flag = 1ULL << 33;
    static constexpr state_word suspend_after_fade_out_flag = 1ULL << 34;
    static constexpr state_word suspended_flag = 1ULL << 35;
    static constexpr state_word stopped_flag = 1ULL << 36;
    static constexpr state_word restart_flag = 1ULL << 37;
    static state_word with_level(state_word s, int64_t level) { return (s & ~level_mask) | static_cast<state_word>(level); }
    static int64_t level_of(state_word s) { return static_cast<int64_t>(s & level_mask); }
    // Applies change to the state word atomically; returns the new word.
    template <typename change_fn>
    state_word change_state(change_fn change);

    void add_reference() { references_.fetch_add(1); }
    void drop_reference();
    // Fills the ring with up to fill_batch_values values under the decoder
    // mutex; a looping file is opened again at its end and filling goes on.
    void fill_ring();
    int64_t fill_piece(int64_t capacity);
    // The fades for a (re)start: fading out clears; with a fade-in the level
    // rises from where it is, otherwise it is full.
    void reset_fades(bool fade_in);
    // Opens the file again when it is not open or has ended, starts the
    // decoder thread when none runs (or wakes it to fill) and registers with
    // the mixer. keep_fades: a restart keeps the fade start_thread set for it.
    bool start(kest_text_buffer& error, bool fade_in, bool keep_fades);
    void start_again_if_let_go(bool hard);
    void request_thread_stop();
    static void decoder_main(void* self);
    void decoder_loop();

    kest_audio_mixer& mixer_;
    std::string path_;
    std::unique_ptr<kest_oggdec_stream> stream_;  // under decoder_mutex_
    std::atomic<int32_t> open_count_{0};
    std::atomic<bool> stream_ended_{false};  // the file ended and will not be opened again

    std::unique_ptr<int16_t[]> ring_;
    const int64_t capacity_;  // values, even
    std::atomic<int64_t> read_position_{0};
    std::atomic<int64_t> write_position_{0};

    std::atomic<bool> loop_{false};
    std::atomic<state_word> state_{0};
    std::atomic<int64_t> fadein_step_{0};
    std::atomic<int64_t> fadeout_step_{0};
    std::atomic<bool> started_{false};
    // The mixer released the playout while it still had music to play
    // (output stopped); GUI thread only.
    bool let_go_ = false;

    std::mutex decoder_mutex_;
    std::mutex thread_mutex_;
    std::condition_variable thread_wake_;
    std::thread decoder_;          // joined by the destructor or before a new one starts
    bool thread_running_ = false;  // under thread_mutex_
    bool exiting_ = false;         // under thread_mutex_
    bool fill_requested_ = false;  // under thread_mutex_: a start wants the ring filled now
    std::atomic<bool> stop_requested_{false};

    std::atomic<int32_t> references_{1};
};
