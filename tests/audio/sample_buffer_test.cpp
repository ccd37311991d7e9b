// Fades on decoded buffers: which frames, by how much, and how they round.
#include <gtest/gtest.h>

#include "audio_test_support.h"

using namespace audio_test;

TEST(AudioSampleBuffer, FadesScaleTheEdgeFramesAndRoundHalvesUp) {
    // At 1000 Hz one millisecond is one frame, so a 4 ms fade covers 4 frames.
    struct row {
        const char* what;
        int32_t channels;
        std::vector<int16_t> in;
        bool fade_in;
        // A length beyond the buffer is cut to it before the steps are worked out: 50 ms on 3
        // frames scales by 0/3, 1/3 and 2/3, giving 0, 100, 200.
        int32_t ms;
        std::vector<int16_t> out;
    } rows[] = {
        {"in: 0, 1/4, 2/4, 3/4", 1, {1000, 1000, 1000, 1000, 1000, 1000}, true, 4, {0, 250, 500, 750, 1000, 1000}},
        {"out: last frame 0", 1, {1000, 1000, 1000, 1000, 1000, 1000}, false, 4, {1000, 1000, 750, 500, 250, 0}},
        {"in: 1.25, 2.5, 3.75 round to 1, 3, 4", 1, {5, 5, 5, 5, 5}, true, 4, {0, 1, 3, 4, 5}},
        {"in: -1.25, -2.5, -3.75 round to -1, -2, -4", 1, {-5, -5, -5, -5, -5}, true, 4, {0, -1, -2, -4, -5}},
        {"stereo frames: both channels", 2, {400, -400, 400, -400, 400, -400}, true, 2, {0, 0, 200, -200, 400, -400}},
        {"longer than the buffer: every frame", 1, {300, 300, 300}, true, 50, {0, 100, 200}},
        {"out, longer than the buffer", 1, {300, 300, 300}, false, 50, {200, 100, 0}},
        {"zero ms: nothing", 1, {300, 300}, true, 0, {300, 300}},
        {"negative ms: nothing", 1, {300, 300}, false, -5, {300, 300}},
        {"extremes stay in range", 1, {-32768, 32767, -32768}, true, 3, {0, 10922, -21845}},
    };
    for (const row& r : rows) {
        // The rate of 1000 is what makes ms equal frames in the table.
        kest_audio_sample_buffer* b = make_buffer(r.channels, r.in, 1000);
        if (r.fade_in) b->fade_in(r.ms);
        else b->fade_out(r.ms);
        // Halves go towards positive infinity, so 2.5 becomes 3 but -2.5 becomes -2.
        EXPECT_EQ(buffer_values(b), r.out) << r.what;
        b->release_reference();
    }
}

TEST(AudioSampleBuffer, FadeLengthFollowsTheRate) {
    // 5 ms at 44100 Hz is 220 frames (220.5 cut): frame 110 is halved, frame 220 untouched.
    kest_audio_sample_buffer* b = make_buffer(1, std::vector<int16_t>(300, 1000));
    // The fade changes the samples in place and keeps the length.
    b->fade_in(5);
    // 1000 × 110 / 220 is exactly 500. A fade of 221 frames would give 498 here, so this pins the
    // cut.
    EXPECT_EQ(b->samples()[110], 500);
    // The last faded frame: 1000 × 219 / 220 = 995.45, rounded to 995.
    EXPECT_EQ(b->samples()[219], 995);
    EXPECT_EQ(b->samples()[220], 1000);
    EXPECT_EQ(b->frames(), 300);
    b->release_reference();
}
