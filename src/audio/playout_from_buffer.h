// The two sound-effect audio objects: a decoded sample buffer being played
// once, and the synthesised bump of walking into a wall. Constructing one
// starts it: it registers with the mixer, which owns and later releases it;
// the caller keeps no pointer.
#pragma once

#include <cstdint>

#include "audio/audio_object.h"
#include "audio/mixer.h"

class kest_audio_sample_buffer;

// Plays a buffer once from its first frame. A mono buffer's sample goes to
// both outputs; a stereo buffer plays its left sample left and its right
// sample right. Holds one reference to the buffer for its whole life.
class kest_audio_playout_from_buffer final : public kest_audio_object {
public:
    explicit kest_audio_playout_from_buffer(kest_audio_sample_buffer* buffer,
                                            kest_audio_mixer& mixer = kest_audio_driver());
    ~kest_audio_playout_from_buffer() override;
    bool get_sample(int16_t* left, int16_t* right) override;

private:
    kest_audio_sample_buffer* buffer_;
    int64_t position_ = 0;  // frames played
};

// A triangle wave of about 100 Hz (steps of 74 between -8192 and 8192) on
// both outputs, 660 frames (15 ms) long.
class kest_audio_wall_bump final : public kest_audio_object {
public:
    explicit kest_audio_wall_bump(kest_audio_mixer& mixer = kest_audio_driver());
    bool get_sample(int16_t* left, int16_t* right) override;

    static constexpr int32_t frames_produced = 660;

private:
    int32_t remaining_ = frames_produced + 1;
    int16_t value_ = 0;
    int16_t step_ = 74;
    static constexpr int16_t limit_ = 8192;
};
