/*
 * Mixes the registered objects frame by frame and passes them between the GUI thread and the
 * output callback on three linked lists. The lists share next_in_list_, so an object can be on
 * only one of them at a time. Registering pushes onto the pending list, mix moves that list to the
 * active one and unlinks objects whose get_sample returns false, and the done list carries these
 * back to be released. The releasing code detaches a whole chain under the mutexes first, so
 * release() runs with none of them held.
 */
#include "audio/mixer.h"

#include <cstdlib>

int16_t kest_audio_compress_sum(int64_t sum) {
    int64_t a = std::llabs(sum);
    int64_t v;
    // Each slope starts where the one before it ends, so the curve has no jump: 32768 gives 20480
    // by the formulas on both sides, 40000 gives 40000 / 8 + 16384 = 21384, and 262143 gives
    // 32767.
    if (a < 16384) v = a;
    else if (a < 32768) v = a / 4 + 12288;
    else if (a < 65536) v = a / 8 + 16384;
    else if (a < 131072) v = a / 16 + 20480;
    else if (a < 262144) v = a / 32 + 24576;
    else v = 32767;
    return static_cast<int16_t>(sum < 0 ? -v : v);
}

kest_audio_mixer& kest_audio_driver() {
    static kest_audio_mixer mixer;
    return mixer;
}

kest_audio_mixer::~kest_audio_mixer() { release_all_objects(); }

void kest_audio_mixer::register_object(kest_audio_object* object) {
    if (!object) return;
    // Done before the pending mutex is taken: a release can start a playout again and so come back
    // here, and the mutex is not recursive.
    if (is_accepting()) release_done_objects();
    std::lock_guard<std::mutex> lock(pending_mutex_);
    object->next_in_list_ = pending_;
    pending_ = object;
}

kest_audio_object* kest_audio_mixer::take_pending() {
    std::lock_guard<std::mutex> lock(pending_mutex_);
    kest_audio_object* list = pending_;
    pending_ = nullptr;
    return list;
}

kest_audio_object* kest_audio_mixer::take_done() {
    std::lock_guard<std::mutex> lock(done_mutex_);
    kest_audio_object* list = done_;
    done_ = nullptr;
    return list;
}

void kest_audio_mixer::release_list(kest_audio_object* list) {
    while (list) {
        // Read before release(), which may delete the object or put it on a list again.
        kest_audio_object* next = list->next_in_list_;
        list->next_in_list_ = nullptr;
        list->release();
        list = next;
    }
}

kest_audio_mixer::mix_result kest_audio_mixer::mix(int16_t* out, unsigned long frames) {
    if (!is_enabled()) {
        for (unsigned long i = 0; i < 2 * frames; ++i) out[i] = 0;
        return mix_result::complete;
    }
    // The pending list is not taken in this callback, so new objects lose no samples to the
    // silence.
    if (handshake_.load()) {
        for (unsigned long i = 0; i < 2 * frames; ++i) out[i] = 0;
        handshake_.store(false);
        return mix_result::continue_output;
    }

    std::lock_guard<std::mutex> lock(active_mutex_);
    kest_audio_object* arrived = take_pending();
    while (arrived) {
        kest_audio_object* next = arrived->next_in_list_;
        arrived->next_in_list_ = active_;
        active_ = arrived;
        arrived = next;
    }

    kest_audio_object* finished = nullptr;
    kest_audio_object* finished_last = nullptr;
    for (unsigned long frame = 0; frame < frames; ++frame) {
        int64_t left_sum = 0, right_sum = 0;
        // link points at the pointer that leads to the object, so the head and later objects are
        // unlinked the same way.
        kest_audio_object** link = &active_;
        while (kest_audio_object* object = *link) {
            int16_t left = 0, right = 0;
            if (object->get_sample(&left, &right)) {
                left_sum += left;
                right_sum += right;
                link = &object->next_in_list_;
            } else {
                *link = object->next_in_list_;
                object->next_in_list_ = finished;
                // Objects are pushed at the front, so the first to finish is the tail; with it the
                // whole chain joins done_ without a walk.
                if (!finished) finished_last = object;
                finished = object;
            }
        }
        out[2 * frame] = kest_audio_compress_sum(left_sum);
        out[2 * frame + 1] = kest_audio_compress_sum(right_sum);
    }

    if (finished) {
        std::lock_guard<std::mutex> done_lock(done_mutex_);
        finished_last->next_in_list_ = done_;
        done_ = finished;
    }
    return is_enabled() ? mix_result::continue_output : mix_result::complete;
}

void kest_audio_mixer::release_done_objects() { release_list(take_done()); }

void kest_audio_mixer::release_all_objects() {
    kest_audio_object* active;
    kest_audio_object* pending;
    kest_audio_object* done;
    {
        // Keeps mix from moving an object between lists while the three are taken.
        std::lock_guard<std::mutex> lock(active_mutex_);
        active = active_;
        active_ = nullptr;
        pending = take_pending();
        done = take_done();
    }
    release_list(active);
    release_list(pending);
    release_list(done);
}

void kest_audio_mixer::cleanup() {
    if (is_accepting()) release_done_objects();
    else release_all_objects();
}

bool kest_audio_mixer::start_handshake_overdue() {
    if (!handshake_.load()) return false;
    // The first clean-up after the start only counts to 1; the second reports and clears the flag,
    // so later ones return false.
    if (++handshake_cleanups_ < 2) return false;
    handshake_.store(false);
    return true;
}
