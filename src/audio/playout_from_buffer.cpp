/*
 * Produces sound one stereo frame per call, either copied from a decoded buffer or computed as a
 * triangle wave, and signals the end by returning false with the outputs left unwritten.
 */
#include "audio/playout_from_buffer.h"

#include "audio/sample_buffer.h"

kest_audio_playout_from_buffer::kest_audio_playout_from_buffer(kest_audio_sample_buffer* buffer,
                                                               kest_audio_mixer& mixer)
    : buffer_(buffer) {
    // The reference is taken before registering, so the samples are already held when the mixer
    // learns of the object.
    buffer_->add_reference();
    mixer.register_object(this);
}

kest_audio_playout_from_buffer::~kest_audio_playout_from_buffer() { buffer_->release_reference(); }

bool kest_audio_playout_from_buffer::get_sample(int16_t* left, int16_t* right) {
    if (position_ >= buffer_->frames()) return false;
    const int16_t* samples = buffer_->samples();
    if (buffer_->channels() == 1) {
        *left = *right = samples[position_];
    } else {
        const int16_t* frame = samples + position_ * buffer_->channels();
        *left = frame[0];
        *right = frame[1];
    }
    ++position_;
    return true;
}

kest_audio_wall_bump::kest_audio_wall_bump(kest_audio_mixer& mixer) { mixer.register_object(this); }

bool kest_audio_wall_bump::get_sample(int16_t* left, int16_t* right) {
    if (--remaining_ <= 0) return false;
    value_ = static_cast<int16_t>(value_ + step_);
    // From 0, steps of 74 first reach the limit at 8214 after 111 frames and turn there; a full
    // cycle takes 444 frames, about 99 Hz at 44100.
    if (value_ >= limit_) step_ = static_cast<int16_t>(-step_);
    if (value_ <= -limit_) step_ = static_cast<int16_t>(-step_);
    *left = *right = value_;
    return true;
}
