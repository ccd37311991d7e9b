#include "audio/file_playout.h"

#include <algorithm>
#include <chrono>

#include "audio/music_fade.h"
#include "core/notify.h"
#include "core/string_buffer.h"
#include "core/thread.h"

namespace {

void notify(const char* text, uint32_t flags) { library_code_notify(text, flags, KEST_AREA_CLIENT_AUDIO_PLAYOUT); }

constexpr auto decoder_pass_interval = std::chrono::milliseconds(250);
constexpr int32_t max_reopens_per_pass = 64;

}  // namespace

kest_file_playout_object::kest_file_playout_object(int32_t ring_frames, kest_audio_mixer& mixer)
    : mixer_(mixer),
      ring_(new int16_t[2 * static_cast<size_t>(ring_frames < 2 ? 2 : ring_frames)]()),
      capacity_(2 * static_cast<int64_t>(ring_frames < 2 ? 2 : ring_frames)) {}

kest_file_playout_object::~kest_file_playout_object() {
    {
        std::lock_guard<std::mutex> lock(thread_mutex_);
        exiting_ = true;
    }
    thread_wake_.notify_all();
    if (decoder_.joinable()) decoder_.join();
}

template <typename change_fn>
kest_file_playout_object::state_word kest_file_playout_object::change_state(change_fn change) {
    state_word current = state_.load();
    state_word next;
    do {
        next = change(current);
    } while (!state_.compare_exchange_weak(current, next));
    return next;
}

bool kest_file_playout_object::stopped() const { return (state_.load() & stopped_flag) != 0; }
bool kest_file_playout_object::suspended() const { return (state_.load() & suspended_flag) != 0; }
bool kest_file_playout_object::fading_in() const { return (state_.load() & fading_in_flag) != 0; }
bool kest_file_playout_object::fading_out() const { return (state_.load() & fading_out_flag) != 0; }
bool kest_file_playout_object::restart_requested() const { return (state_.load() & restart_flag) != 0; }
int64_t kest_file_playout_object::level() const { return level_of(state_.load()); }

int64_t kest_file_playout_object::ring_fill() const {
    return (write_position_.load() - read_position_.load() + capacity_) % capacity_;
}

bool kest_file_playout_object::finished() const {
    state_word s = state_.load();
    if ((s & stopped_flag) && !(s & restart_flag)) return true;
    const bool ended = stream_ended_.load();  // before the ring, as get_sample reads them
    return ended && ring_fill() == 0;
}

bool kest_file_playout_object::decoder_thread_running() {
    std::lock_guard<std::mutex> lock(thread_mutex_);
    return thread_running_;
}

void kest_file_playout_object::drop_reference() {
    if (references_.fetch_sub(1) == 1) delete this;
}

// ---- file and fades ----

bool kest_file_playout_object::set_file(const char* path, kest_text_buffer& error) {
    std::lock_guard<std::mutex> lock(decoder_mutex_);
    path_ = path ? path : "";
    if (!stream_) stream_ = std::make_unique<kest_oggdec_stream>();
    if (!stream_->open(path, error)) {
        stream_ended_.store(true);  // nothing to play: a start tries to open it again
        return false;
    }
    open_count_.fetch_add(1);
    stream_ended_.store(false);
    return true;
}

void kest_file_playout_object::set_fadein_time(int32_t ms) {
    if (ms > kest_music_fade_limit_ms) {
        notify("Error in kest_file_playout_object::set_fadein_time(), fade-in times exceeding two hours are not "
               "supported.",
               KEST_NOTIFY_SANITY);
        return;
    }
    int64_t step = kest_music_fade_step(ms);
    fadein_step_.store(step);
    if (step == 0) change_state([](state_word s) { return s & ~fading_in_flag; });
}

void kest_file_playout_object::set_fadeout_time(int32_t ms) {
    if (ms > kest_music_fade_limit_ms) {
        notify("Error in kest_file_playout_object::set_fadeout_time(), fade-out times exceeding two hours are not "
               "supported.",
               KEST_NOTIFY_SANITY);
        return;
    }
    int64_t step = kest_music_fade_step(ms);
    fadeout_step_.store(step);
    // Without a step a fade-out would never end.
    if (step == 0) change_state([](state_word s) { return s & ~(fading_out_flag | suspend_after_fade_out_flag); });
}

void kest_file_playout_object::reset_fades(bool fade_in) {
    change_state([fade_in](state_word s) {
        s &= ~fading_out_flag;
        return fade_in ? s | fading_in_flag : with_level(s & ~fading_in_flag, kest_music_level_full);
    });
}

// ---- the mixing thread ----

bool kest_file_playout_object::get_sample(int16_t* left, int16_t* right) {
    state_word s = state_.load();
    for (;;) {
        if (s & stopped_flag) return false;
        if (s & suspended_flag) {
            *left = *right = 0;
            return true;
        }
        // The end first: the filler marks it after publishing the last data,
        // so once the end is seen, so is everything written before it.
        const bool ended = stream_ended_.load();
        const int64_t read = read_position_.load(std::memory_order_relaxed);
        const int64_t write = write_position_.load(std::memory_order_acquire);
        if (read == write && ended) return false;
        // The decoder is late, or has not filled the ring yet after a start:
        // silence. A fade-in waits for the music; a fade-out goes on, so that
        // it ends even when no data comes.
        if (read == write && !(s & fading_out_flag)) {
            *left = *right = 0;
            return true;
        }

        int32_t gain = kest_music_full_gain;
        state_word next = s;
        bool ask_thread_to_stop = false;
        int64_t level = level_of(s);
        if (s & fading_in_flag) {
            level += fadein_step_.load(std::memory_order_relaxed);
            if ((level >> 23) < kest_music_fade_table_size - 1) {
                gain = kest_music_fade_gain(level);
                next = with_level(s, level);
            } else {
                next = with_level(s & ~fading_in_flag, kest_music_level_full);
            }
        } else if (s & fading_out_flag) {
            level -= fadeout_step_.load(std::memory_order_relaxed);
            if (level > 0 && (level >> 23) > 0) {
                gain = kest_music_fade_gain(level);
                next = with_level(s, level);
            } else {
                gain = 0;
                next = with_level(s & ~fading_out_flag, 0);
                if (s & suspend_after_fade_out_flag) {
                    next = (next & ~suspend_after_fade_out_flag) | suspended_flag;
                } else {
                    next = (next | stopped_flag) & ~(restart_flag | suspended_flag);
                    ask_thread_to_stop = true;
                }
            }
        }
        if (next != s && !state_.compare_exchange_weak(s, next)) continue;  // changed meanwhile: again
        // The thread notices within one pass; the mixer never wakes it (no system call here).
        if (ask_thread_to_stop) stop_requested_.store(true);

        if (read == write) {  // fading out while the decoder is late
            *left = *right = 0;
            return true;
        }
        *left = kest_music_apply_gain(gain, ring_[read]);
        *right = kest_music_apply_gain(gain, ring_[read + 1]);
        read_position_.store(read + 2 >= capacity_ ? 0 : read + 2, std::memory_order_release);
        return true;
    }
}

// ---- filling the ring ----

int64_t kest_file_playout_object::fill_piece(int64_t budget) {
    const int64_t read = read_position_.load(std::memory_order_acquire);
    int64_t write = write_position_.load(std::memory_order_relaxed);
    int64_t free_values = ((read - write - 2) % capacity_ + capacity_) % capacity_;
    int64_t piece = std::min({free_values, capacity_ - write, budget});
    if (piece <= 0) return -1;  // full
    int64_t got = stream_->read_stereo(ring_.get() + write, piece);
    if (got > 0) {
        write += got;
        write_position_.store(write >= capacity_ ? 0 : write, std::memory_order_release);
    }
    return got;
}

void kest_file_playout_object::fill_ring() {
    std::lock_guard<std::mutex> lock(decoder_mutex_);
    int64_t budget = fill_batch_values;
    int32_t reopens = 0;
    while (budget > 0 && stream_ && stream_->is_open()) {
        int64_t got = fill_piece(budget);
        if (got < 0) break;
        if (got > 0) {
            budget -= got;
            continue;
        }
        // The file ended. A looping file goes on from its start in the same
        // pass, so the ring holds no gap. A file that gave nothing is not
        // opened again, and a tiny one at most max_reopens_per_pass times
        // (the rest of the pass's batch waits for the next pass).
        bool gave_something = stream_->samples_delivered() > 0;
        kest_string_buffer error;
        if (loop_.load() && gave_something && stream_->open(path_.c_str(), error)) {
            open_count_.fetch_add(1);
            if (++reopens >= max_reopens_per_pass) break;
            continue;
        }
        stream_ended_.store(true);
    }
    // An ended file needs the thread no more. Decided here, under the decoder
    // mutex, so it cannot undo a restart that opened the file again meanwhile.
    if (stream_ended_.load()) stop_requested_.store(true);
}

// ---- the decoder thread ----

void kest_file_playout_object::decoder_main(void* self) { static_cast<kest_file_playout_object*>(self)->decoder_loop(); }

void kest_file_playout_object::decoder_loop() {
    auto should_end = [this] { return exiting_ || (stop_requested_.load() && !restart_requested()); };
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(thread_mutex_);
            if (should_end()) {
                thread_running_ = false;
                return;
            }
            fill_requested_ = false;
        }
        fill_ring();
        std::unique_lock<std::mutex> lock(thread_mutex_);
        thread_wake_.wait_for(lock, decoder_pass_interval, [&] { return should_end() || fill_requested_; });
    }
}

void kest_file_playout_object::request_thread_stop() {
    {
        std::lock_guard<std::mutex> lock(thread_mutex_);
        stop_requested_.store(true);
    }
    thread_wake_.notify_all();
}

// ---- starting ----

bool kest_file_playout_object::start_thread(kest_text_buffer& error, bool hard) {
    const bool fade_in = !hard && fadein_step_.load() > 0;
    if (started_.load()) {
        // Playing: stop it now; the mixer's release then starts it again.
        change_state([fade_in](state_word s) {
            if (!(s & stopped_flag)) s = with_level(s | stopped_flag, 0);
            s &= ~fading_out_flag;
            s = fade_in ? s | fading_in_flag : with_level(s & ~fading_in_flag, kest_music_level_full);
            return s | restart_flag;
        });
        return true;
    }
    return start(error, fade_in, false);
}

bool kest_file_playout_object::start(kest_text_buffer& error, bool fade_in, bool keep_fades) {
    // Opened again only when the file has ended (or never opened): the decoder
    // thread has then finished its last pass, so the lock is free. A stream
    // that is open is never waited for here.
    if (!stream_ || stream_ended_.load()) {
        std::lock_guard<std::mutex> lock(decoder_mutex_);
        if (path_.empty()) {
            error.append("nothing to play out, no filename set");
            return false;
        }
        if (!stream_) stream_ = std::make_unique<kest_oggdec_stream>();
        if (!stream_->open(path_.c_str(), error)) return false;
        open_count_.fetch_add(1);
        stream_ended_.store(false);
    }
    if (!keep_fades) reset_fades(fade_in);
    add_reference();  // the mixer's
    change_state([](state_word s) { return s & ~(stopped_flag | restart_flag); });
    // The decoder thread fills the ring, the first time at once: decoding
    // never runs on the caller's (GUI) thread.
    {
        std::lock_guard<std::mutex> lock(thread_mutex_);
        stop_requested_.store(false);
        fill_requested_ = true;
        if (!thread_running_) {
            if (decoder_.joinable()) decoder_.join();  // a thread that ended on its own
            thread_running_ = kest_start_joinable_thread("kest_file_playout_object decoder", decoder_main, this, decoder_);
            if (!thread_running_)
                notify("Error in kest_file_playout_object::start_thread(), unable to start decoder thread.",
                       KEST_NOTIFY_SOFTFAIL);
        }
    }
    thread_wake_.notify_all();  // a thread still running fills now rather than at its next pass
    started_.store(true);
    let_go_ = false;
    mixer_.register_object(this);
    return true;
}

void kest_file_playout_object::release() {
    started_.store(false);
    if (restart_requested()) {
        change_state([](state_word s) { return s & ~restart_flag; });
        kest_string_buffer error;
        start(error, false, true);  // hard, with the fade the restart set
    } else if (!finished()) {
        let_go_ = true;  // output stopped under it; resuming starts it again
    }
    drop_reference();
}

void kest_file_playout_object::start_again_if_let_go(bool hard) {
    if (!let_go_ || stopped()) return;
    let_go_ = false;
    kest_string_buffer error;
    start(error, !hard && fadein_step_.load() > 0, true);
}

// ---- suspending, resuming, stopping ----

void kest_file_playout_object::soft_suspend() {
    // One the mixer let go of is not played, so it could never finish a fade.
    if (fadeout_step_.load() == 0 || let_go_) {
        hard_suspend();
        return;
    }
    change_state([](state_word s) {
        if (s & (suspended_flag | stopped_flag)) return s;
        return (s | suspend_after_fade_out_flag | fading_out_flag) & ~fading_in_flag;
    });
}

void kest_file_playout_object::hard_suspend() {
    change_state([](state_word s) {
        if (s & (suspended_flag | stopped_flag)) return s;
        s = (s | suspended_flag) & ~(fading_in_flag | fading_out_flag | suspend_after_fade_out_flag);
        return with_level(s, 0);
    });
}

void kest_file_playout_object::soft_unsuspend() {
    const bool fade_in = fadein_step_.load() > 0;
    change_state([fade_in](state_word s) {
        if (!(s & stopped_flag)) {
            s &= ~(suspend_after_fade_out_flag | fading_out_flag);
            s = fade_in ? s | fading_in_flag : with_level(s & ~fading_in_flag, kest_music_level_full);
        }
        return s & ~suspended_flag;
    });
    start_again_if_let_go(false);
}

void kest_file_playout_object::hard_unsuspend() {
    change_state([](state_word s) {
        s &= ~suspended_flag;
        if (s & stopped_flag) return s;
        s &= ~(fading_in_flag | fading_out_flag | suspend_after_fade_out_flag);
        return with_level(s, kest_music_level_full);
    });
    start_again_if_let_go(true);
}

void kest_file_playout_object::stop_playout_fadeout() {
    // A suspended playout is silent and one the mixer let go of is not
    // played: neither could fade, so neither would ever end. They stop now.
    if (fadeout_step_.load() == 0 || suspended() || let_go_) {
        stop_playout_immediate();
        return;
    }
    const bool running = started_.load();
    change_state([running](state_word s) {
        s &= ~(fading_in_flag | restart_flag | suspend_after_fade_out_flag);
        return running ? s | fading_out_flag : with_level(s, 0);
    });
    if (!running)
        notify("Error in kest_file_playout_object::stop_playout_fadeout(), playout not running.", KEST_NOTIFY_INFO);
}

void kest_file_playout_object::stop_playout_immediate() {
    change_state([](state_word s) {
        return with_level(s & ~(fading_in_flag | fading_out_flag | suspend_after_fade_out_flag), 0);
    });
    if (!started_.load() && !let_go_) {
        notify("Error in kest_file_playout_object::stop_playout_immediate(), playout not running.", KEST_NOTIFY_INFO);
        return;
    }
    let_go_ = false;
    change_state([](state_word s) { return (s | stopped_flag) & ~restart_flag; });
    request_thread_stop();
}

void kest_file_playout_object::release_by_channel() {
    change_state([](state_word s) { return (s | stopped_flag) & ~(restart_flag | suspended_flag); });
    let_go_ = false;
    request_thread_stop();
    drop_reference();
}
