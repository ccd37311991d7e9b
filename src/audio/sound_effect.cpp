/*
 * Turns one Ogg file into a buffer ready to play: it identifies the file, skips it if that same
 * file failed before, decodes it, checks rate and channel count, and fades both ends. A file that
 * opens but proves unusable is recorded by identity, so repeated requests do not decode it again.
 * The return value only tells whether the file could be opened, so callers must also look at
 * state().
 */
#include "audio/sound_effect.h"

#include <sys/stat.h>

#include <cstdio>

#include "audio/ogg_decoder.h"
#include "audio/sample_buffer.h"
#include "core/debug_log.h"

namespace {

// Playouts hand out one buffer frame per output frame without resampling, so a file at any other
// rate would play at the wrong speed and pitch.
constexpr int32_t playable_rate = 44100;
constexpr int32_t edge_fade_ms = 5;

}  // namespace

kest_sound_effect::kest_sound_effect(const char* name) : name_(name ? name : "") {}

kest_sound_effect::~kest_sound_effect() {
    if (buffer_) buffer_->release_reference();
}

bool kest_sound_effect::identify(FILE* file, const char* path, file_identity& out) {
    struct stat status;
    if (fstat(fileno(file), &status) != 0) return false;
    out.path = path;
    out.device = status.st_dev;
    out.inode = status.st_ino;
    out.size = status.st_size;
    // Whole nanoseconds in one integer let two writes within the same second still differ: 2 s and
    // 5 ns become 2000000005.
    out.modified_ns = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return true;
}

bool kest_sound_effect::load_from_ogg_file(const char* path) {
    // Opening the file here first separates a missing file from a bad one, and gives identify() an
    // open descriptor to examine.
    FILE* probe = path ? fopen(path, "rb") : nullptr;
    if (!probe) return false;
    file_identity file;
    const bool identified = identify(probe, path, file);
    fclose(probe);
    if (identified) {
        for (const file_identity& failed : failed_files_) {
            if (failed != file) continue;
            if (debug_level >= 3)
                debug_printf("kest_sound_effect::load_from_ogg_file() - '%s' failed before and is unchanged.\n", path);
            state_ = load_failed;
            // The answer is the same as for a fresh failure: the file exists, and the state tells
            // that it is unusable.
            return true;
        }
    }
    // Whatever failed at this path before, the file there now is another one.
    std::erase_if(failed_files_, [path](const file_identity& failed) { return failed.path == path; });
    auto remember_failure = [&] {
        // Without an identity there is nothing to compare later, so such a file is decoded again
        // on the next request.
        if (identified) failed_files_.push_back(file);
        state_ = load_failed;
        return true;
    };

    kest_oggdec_buffer decoder;  // its reference goes with it on every path
    int32_t result = decoder.decode_from_file(path, max_decoded_bytes);
    if (result != kest_oggdec_buffer::ok) {
        if (debug_level >= 2) {
            switch (result) {
            case kest_oggdec_buffer::cannot_open:
                debug_printf("Error in kest_sound_effect::load_from_ogg_file() - cannot open '%s'.\n", path);
                break;
            case kest_oggdec_buffer::bad_format:
                debug_printf("Error in kest_sound_effect::load_from_ogg_file() - bad file format for '%s'.\n", path);
                break;
            case kest_oggdec_buffer::too_large:
                debug_printf("Error in kest_sound_effect::load_from_ogg_file() - file '%s' exceeds available decode "
                             "space.\n",
                             path);
                break;
            default:
                debug_printf("Error in kest_sound_effect::load_from_ogg_file() - decode failed for file '%s'.\n", path);
            }
        }
        // A file that cannot be opened is not remembered and leaves the state alone, so a later
        // call tries it afresh.
        if (result == kest_oggdec_buffer::cannot_open) return false;
        return remember_failure();
    }

    kest_audio_sample_buffer* decoded = decoder.buffer();
    if (decoded->rate() != playable_rate) {
        if (debug_level >= 2)
            debug_printf("Error in kest_sound_effect::load_from_ogg_file() - file '%s' had unusable sample rate %d.\n",
                         path, decoded->rate());
        return remember_failure();
    }
    if (decoded->channels() != 1 && decoded->channels() != 2) {
        if (debug_level >= 2)
            debug_printf("Error in kest_sound_effect::load_from_ogg_file() - file '%s' had unusable channel count "
                         "%d.\n",
                         path, decoded->channels());
        return remember_failure();
    }
    path_ = path;
    // The fades change the samples themselves, so they run while the buffer is still private to
    // this call. At 44100 Hz each covers 220 frames.
    decoded->fade_in(edge_fade_ms);
    decoded->fade_out(edge_fade_ms);
    // The effect takes its own reference before the decoder's destructor drops the decoder's one;
    // otherwise the buffer would be deleted on return.
    decoded->add_reference();
    if (buffer_) buffer_->release_reference();
    buffer_ = decoded;
    state_ = loaded;
    return true;
}
