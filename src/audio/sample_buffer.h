// kest_audio_sample_buffer: one decoded sound in memory, shared by reference
// count between whoever decoded or caches it and every playout of it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

class kest_audio_sample_buffer {
public:
    // Takes the interleaved signed 16-bit samples: sample_count values in all
    // (all channels). The reference count starts at 1, owned by the caller.
    kest_audio_sample_buffer(int32_t rate, int32_t channels, int64_t sample_count, std::unique_ptr<int16_t[]> samples);

    kest_audio_sample_buffer(const kest_audio_sample_buffer&) = delete;
    kest_audio_sample_buffer& operator=(const kest_audio_sample_buffer&) = delete;

    void add_reference();
    // The last release deletes the buffer and its samples.
    void release_reference();
    // May be read from any thread; a count, not a promise (others may change it).
    int32_t reference_count() const { return references_.load(); }

    int32_t rate() const { return rate_; }          // frames per second
    int32_t channels() const { return channels_; }  // 1 or 2 for playable sounds
    int64_t sample_count() const { return sample_count_; }
    // sample_count ÷ channels; 0 when channels is 0.
    int64_t frames() const { return channels_ > 0 ? sample_count_ / channels_ : 0; }
    const int16_t* samples() const { return samples_.get(); }

    // Linear fades over n = ms × rate ÷ 1000 frames (nothing when n ≤ 0, at most
    // every frame). Fade-in multiplies frame i (from the start, 0..n-1) by i ÷ n;
    // fade-out multiplies frame i counted from the end (last frame i = 0) by
    // i ÷ n; results are rounded to the nearest integer, halves upwards.
    void fade_in(int32_t ms);
    void fade_out(int32_t ms);

private:
    ~kest_audio_sample_buffer() = default;
    int64_t fade_frames(int32_t ms) const;
    void scale_frame(int64_t frame, int64_t numerator, int64_t denominator);

    std::unique_ptr<int16_t[]> samples_;
    int64_t sample_count_;
    int32_t channels_;
    int32_t rate_;
    std::atomic<int32_t> references_{1};
};
