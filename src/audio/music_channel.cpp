/*
 * Holds a channel's playouts and switches between them: starting a file suspends the others and
 * either resumes a playout of that file or creates one. The list owns one reference to each
 * playout, given up through release_by_channel, while current_ is a plain pointer into the list.
 * Suspending and stopping leave the playouts listed; remove_finished_playouts drops them, at the
 * next start or when called from outside.
 */
#include "audio/music_channel.h"

#include "audio/file_playout.h"
#include "core/debug_log.h"
#include "core/string_buffer.h"

soundpack_music_channel::soundpack_music_channel(const char* name, kest_audio_mixer& mixer) : mixer_(mixer) {
    if (name) {
        name_ = name;
    } else {
        name_ = "(no_channel_name)";
        if (debug_level >= 1)
            debug_printf("Error in soundpack_music_channel::soundpack_music_channel() - got NULL channel name, using "
                         "'%s' instead.\n",
                         name_.c_str());
    }
}

soundpack_music_channel::~soundpack_music_channel() {
    current_ = nullptr;
    for (kest_file_playout_object* playout : playouts_) playout->release_by_channel();
}

bool soundpack_music_channel::create_and_start_new_playout_object(bool hard, const char* path, bool all_suspended,
                                                                  kest_text_buffer& error) {
    current_ = nullptr;
    const std::string wanted = path ? path : "";
    // Only the first usable match becomes current; a second playout of the same file is suspended
    // like the others.
    for (kest_file_playout_object* playout : playouts_) {
        // One that has finished is not resumed: it would stay silent. It goes, and the file starts afresh.
        if (!current_ && !wanted.empty() && playout->file_path() == wanted && !playout->finished()) {
            current_ = playout;
            if (hard) playout->hard_unsuspend();
            else playout->soft_unsuspend();
            // Suspending after the resume overrides it, so the playout is current but stays silent
            // until it is resumed.
            if (all_suspended) playout->hard_suspend();
        } else if (hard) {
            playout->hard_suspend();
        } else {
            playout->soft_suspend();
        }
    }
    // Comes before the limit check to free places: after a hard start the others are already
    // suspended and go now, while after a soft one those still fading keep their places.
    remove_finished_playouts();
    if (wanted.empty() || current_) return true;

    if (static_cast<int32_t>(playouts_.size()) >= max_playouts) {
        error.append_printf("channel '%s' already plays %d files", name_.c_str(), max_playouts);
        if (debug_level >= 1)
            debug_printf("Warning in soundpack_music_channel::create_and_start_new_playout_object(), refusing '%s': "
                         "channel '%s' already plays %d files.\n",
                         wanted.c_str(), name_.c_str(), max_playouts);
        return false;
    }
    auto* playout = new kest_file_playout_object(kest_file_playout_object::channel_ring_frames, mixer_);
    if (!playout->set_file(wanted.c_str(), error)) {
        if (debug_level > 0)
            debug_printf("Error in soundpack_music_channel::create_and_start_new_playout_object(), unable to open file "
                         "'%s', reason '%s'.\n",
                         wanted.c_str(), error.text());
        // The destructor is private and the playout is not listed yet, so its first reference has
        // to be dropped here.
        playout->release_by_channel();
        return false;
    }
    // The fade-in has to be set before start_thread, which uses it for a soft start.
    playout->set_loop(loop_);
    playout->set_fadein_time(fadein_ms_);
    playout->set_fadeout_time(fadeout_ms_);
    if (!playout->start_thread(error, hard)) {
        playout->release_by_channel();
        return false;
    }
    if (all_suspended) playout->hard_suspend();
    playouts_.push_back(playout);
    current_ = playout;
    return true;
}

void soundpack_music_channel::soft_suspend_all() {
    for (kest_file_playout_object* playout : playouts_) playout->soft_suspend();
}

void soundpack_music_channel::hard_suspend_all() {
    for (kest_file_playout_object* playout : playouts_) playout->hard_suspend();
}

void soundpack_music_channel::soft_unsuspend_current() {
    if (current_) current_->soft_unsuspend();
}

void soundpack_music_channel::hard_unsuspend_current() {
    if (current_) current_->hard_unsuspend();
}

// current_ stays set, so remove_finished_playouts keeps that playout even after its fade has
// ended.
void soundpack_music_channel::stop_all_fadeout() {
    for (kest_file_playout_object* playout : playouts_) playout->stop_playout_fadeout();
}

void soundpack_music_channel::stop_all_immediate() {
    for (kest_file_playout_object* playout : playouts_) playout->stop_playout_immediate();
    current_ = nullptr;
}

void soundpack_music_channel::remove_finished_playouts() {
    std::vector<kest_file_playout_object*> kept;
    for (kest_file_playout_object* playout : playouts_) {
        // A suspended playout that is not current is dropped, not parked: starting its file later
        // begins from the start of the music. One still fading out can be resumed where it is.
        if (playout != current_ && (playout->finished() || playout->suspended())) playout->release_by_channel();
        else kept.push_back(playout);
    }
    playouts_.swap(kept);
}
