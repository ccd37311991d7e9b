/*
 * Keeps one decoded sound alive by reference count and shapes its ends by rewriting the samples in
 * place. Fades therefore belong before the first playout, and repeating one attenuates the sound
 * again.
 */
#include "audio/sample_buffer.h"

#include <utility>

namespace {

// floor(a ÷ b) for b > 0, also for negative a.
int64_t floor_div(int64_t a, int64_t b) {
    // Integer division truncates towards zero, so an inexact negative quotient is lowered by one:
    // -7 ÷ 2 gives -3, then -4.
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

}  // namespace

kest_audio_sample_buffer::kest_audio_sample_buffer(int32_t rate, int32_t channels, int64_t sample_count,
                                                   std::unique_ptr<int16_t[]> samples)
    : samples_(std::move(samples)), sample_count_(sample_count), channels_(channels), rate_(rate) {}

void kest_audio_sample_buffer::add_reference() { references_.fetch_add(1); }

void kest_audio_sample_buffer::release_reference() {
    // fetch_sub returns the count before the subtraction, so 1 means the last reference has just
    // gone.
    if (references_.fetch_sub(1) == 1) delete this;
}

int64_t kest_audio_sample_buffer::fade_frames(int32_t ms) const {
    // At 44100 Hz, 5 ms gives 220500 ÷ 1000 = 220 frames; a fade longer than the sound is cut to
    // its length.
    int64_t n = static_cast<int64_t>(ms) * rate_ / 1000;
    return n > frames() ? frames() : n;
}

// The sample × numerator ÷ denominator, rounded as floor(x + 0.5), in integers:
// floor((2 × sample × numerator + denominator) ÷ (2 × denominator)).
void kest_audio_sample_buffer::scale_frame(int64_t frame, int64_t numerator, int64_t denominator) {
    for (int32_t c = 0; c < channels_; ++c) {
        int16_t& s = samples_[frame * channels_ + c];
        s = static_cast<int16_t>(floor_div(2 * s * numerator + denominator, 2 * denominator));
    }
}

void kest_audio_sample_buffer::fade_in(int32_t ms) {
    int64_t n = fade_frames(ms);
    for (int64_t i = 0; i < n; ++i) scale_frame(i, i, n);
}

void kest_audio_sample_buffer::fade_out(int32_t ms) {
    int64_t n = fade_frames(ms);
    for (int64_t i = 0; i < n; ++i) scale_frame(frames() - 1 - i, i, n);
}
