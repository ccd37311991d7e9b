// The mixer driven as the sound card's callback would drive it, with real
// playouts of chosen sample buffers and the wall bump: exact output samples.
#include <gtest/gtest.h>

#include "audio/playout_from_buffer.h"
#include "audio/portaudio_driver.h"
#include "audio_test_support.h"
#include "core/debug_log.h"
#include "support/log_capture.h"
#include "support/text_helpers.h"

using namespace audio_test;

namespace {

std::vector<int16_t> repeated(int16_t value, size_t count) { return std::vector<int16_t>(count, value); }

}  // namespace

TEST(AudioMixer, SumCompressionFollowsTheTableAndNeverWraps) {
    struct row {
        int64_t sum;
        int16_t written;
    } rows[] = {
        {0, 0},           {1, 1},           {-1, -1},         {16383, 16383},   {16384, 16384},
        {20000, 17288},   {32767, 20479},   {32768, 20480},   {40000, 21384},   {-40000, -21384},
        {65535, 24575},   {65536, 24576},   {131071, 28671},  {131072, 28672},  {262143, 32767},
        {262144, 32767},  {-300000, -32767}, {5000000000LL, 32767},
    };
    for (const row& r : rows) EXPECT_EQ(kest_audio_compress_sum(r.sum), r.written) << "sum " << r.sum;

    // Continuous and rising everywhere, symmetric, within 16 bits.
    int16_t previous = 0;
    for (int64_t sum = 0; sum <= 300000; ++sum) {
        int16_t v = kest_audio_compress_sum(sum);
        ASSERT_GE(v, previous) << sum;
        ASSERT_LE(v - previous, 1) << sum;
        ASSERT_EQ(kest_audio_compress_sum(-sum), -v) << sum;
        previous = v;
    }
}

TEST(AudioMixer, SumsEveryActiveObjectPerChannelAndCompresses) {
    running_mixer m;
    kest_audio_sample_buffer* loud = make_buffer(1, repeated(20000, 2));
    kest_audio_sample_buffer* negative = make_buffer(1, repeated(-30000, 4));
    kest_audio_sample_buffer* stereo = make_buffer(2, {100, -200, 300, -400, 500, -600, 700, -800});

    // Two sounds at 20000 make 40000, written as 21384.
    new kest_audio_playout_from_buffer(loud, m.mixer);
    new kest_audio_playout_from_buffer(loud, m.mixer);
    EXPECT_EQ(m.mix(2), (std::vector<int16_t>{21384, 21384, 21384, 21384}));

    // Ten at -30000 make -300000 with the two still playing: the floor -32767.
    for (int i = 0; i < 10; ++i) new kest_audio_playout_from_buffer(negative, m.mixer);
    EXPECT_EQ(m.mix(1), (std::vector<int16_t>{-32767, -32767}));

    // A stereo effect plays its right sample on the right; the rest have ended by now.
    m.mix(4);
    new kest_audio_playout_from_buffer(stereo, m.mixer);
    EXPECT_EQ(m.mix(5), (std::vector<int16_t>{100, -200, 300, -400, 500, -600, 700, -800, 0, 0}));

    m.mixer.release_all_objects();
    for (auto* b : {loud, negative, stereo}) {
        EXPECT_EQ(b->reference_count(), 1);
        b->release_reference();
    }
}

TEST(AudioMixer, FinishedObjectsWaitForTheGuiSideAndOnlyThenLetGo) {
    running_mixer m;
    kest_audio_sample_buffer* mono = make_buffer(1, {1000, 2000, 3000});
    new kest_audio_playout_from_buffer(mono, m.mixer);
    EXPECT_EQ(mono->reference_count(), 2);

    // It ends inside the callback: silence after its last frame, but the callback releases nothing.
    EXPECT_EQ(m.mix(5), (std::vector<int16_t>{1000, 1000, 2000, 2000, 3000, 3000, 0, 0, 0, 0}));
    EXPECT_EQ(mono->reference_count(), 2);

    // The next registration releases it first.
    kest_audio_sample_buffer* other = make_buffer(1, {7});
    new kest_audio_playout_from_buffer(other, m.mixer);
    EXPECT_EQ(mono->reference_count(), 1);

    // A registered object plays from the next callback on, not before.
    EXPECT_EQ(m.mix(2), (std::vector<int16_t>{7, 7, 0, 0}));
    m.mixer.cleanup();  // accepting: the clean-up takes what finished
    EXPECT_EQ(other->reference_count(), 1);
    mono->release_reference();
    other->release_reference();
}

TEST(AudioMixer, CleanupReleasesOnlyFinishedObjectsWhileAcceptingAndEverythingAfterwards) {
    running_mixer m;
    kest_audio_sample_buffer* short_one = make_buffer(1, {1});
    kest_audio_sample_buffer* long_one = make_buffer(1, repeated(5, 100));
    new kest_audio_playout_from_buffer(short_one, m.mixer);
    new kest_audio_playout_from_buffer(long_one, m.mixer);
    m.mix(10);
    m.mixer.cleanup();
    EXPECT_EQ(short_one->reference_count(), 1);
    EXPECT_EQ(long_one->reference_count(), 2);  // still playing

    // Output stopped: nothing plays on, pending objects included.
    m.mixer.set_accepting(false);
    new kest_audio_playout_from_buffer(short_one, m.mixer);
    m.mixer.cleanup();
    EXPECT_EQ(short_one->reference_count(), 1);
    EXPECT_EQ(long_one->reference_count(), 1);
    short_one->release_reference();
    long_one->release_reference();
}

TEST(AudioMixer, DisabledOutputAndTheStartHandshakeGiveSilenceWithoutPlaying) {
    running_mixer m;
    kest_audio_sample_buffer* b = make_buffer(1, {10, 20, 30});
    new kest_audio_playout_from_buffer(b, m.mixer);

    // The first callback after the start answers the handshake with silence.
    m.mixer.set_start_handshake(true);
    std::vector<int16_t> out(4, 99);
    EXPECT_EQ(m.mixer.mix(out.data(), 2), kest_audio_mixer::mix_result::continue_output);
    EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 0, 0}));
    EXPECT_FALSE(m.mixer.start_handshake_pending());

    // Not enabled: silence and the stream is told to finish.
    m.mixer.set_enabled(false);
    out.assign(4, 99);
    EXPECT_EQ(m.mixer.mix(out.data(), 2), kest_audio_mixer::mix_result::complete);
    EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 0, 0}));

    // Nothing was consumed: the sound starts at its first frame.
    m.mixer.set_enabled(true);
    EXPECT_EQ(m.mix(1), (std::vector<int16_t>{10, 10}));
    m.mixer.release_all_objects();
    b->release_reference();
}

// Nobody waits for the first callback: the once-a-second clean-up reports a
// start that none answered, at the second clean-up after it (one second or
// more later), once; a start the callback answered is never reported.
TEST(AudioMixer, AStartNoCallbackAnsweredIsReportedByTheSecondCleanupOnce) {
    log_capture log;
    const std::string report = "Error in start_portaudio(), interrupt handler did not start?  Continuing anyway.";
    kest_audio_mixer& mixer = kest_audio_driver();
    mixer.set_accepting(true);
    mixer.set_enabled(true);

    mixer.set_start_handshake(true);
    kest_audio_cleanup();
    EXPECT_EQ(log.text().find(report), std::string::npos) << "the first clean-up may come at once";
    EXPECT_TRUE(mixer.start_handshake_pending());
    kest_audio_cleanup();
    EXPECT_EQ(count_of(log.text(), report), 1u) << log.text();
    EXPECT_FALSE(mixer.start_handshake_pending()) << "cleared, so the mixer plays";
    kest_audio_cleanup();
    EXPECT_EQ(count_of(log.text(), report), 1u);

    // Answered by a callback between the clean-ups: nothing to report.
    mixer.set_start_handshake(true);
    kest_audio_cleanup();
    std::vector<int16_t> out(4);
    mixer.mix(out.data(), 2);
    kest_audio_cleanup();
    kest_audio_cleanup();
    EXPECT_EQ(count_of(log.text(), report), 1u);

    mixer.set_enabled(false);
    mixer.set_accepting(false);
}

TEST(AudioMixer, WallBumpIsA660FrameTriangleOnBothOutputs) {
    running_mixer m;
    new kest_audio_wall_bump(m.mixer);
    std::vector<int16_t> out = m.mix(1024);

    int32_t expected = 0, step = 74, peak = 0;
    for (int frame = 0; frame < 1024; ++frame) {
        int16_t left = out[2 * frame], right = out[2 * frame + 1];
        ASSERT_EQ(left, right) << frame;
        if (frame < kest_audio_wall_bump::frames_produced) {
            expected += step;
            if (expected >= 8192 || expected <= -8192) step = -step;
            ASSERT_EQ(left, expected) << frame;
            peak = std::max(peak, std::abs(expected));
        } else {
            ASSERT_EQ(left, 0) << frame;
        }
    }
    EXPECT_EQ(out[0], 74);
    EXPECT_EQ(out[2 * 110], 74 * 111);  // the top, 8214, then down again
    EXPECT_EQ(out[2 * 111], 74 * 110);
    EXPECT_EQ(peak, 8214);
}

TEST(AudioMixer, WallBumpReportsItsEndAfterExactly660Frames) {
    kest_audio_mixer quiet;  // never mixed: the bump is asked directly
    auto* bump = new kest_audio_wall_bump(quiet);
    int16_t left, right;
    int frames = 0;
    while (bump->get_sample(&left, &right)) ++frames;
    EXPECT_EQ(frames, 660);
    EXPECT_FALSE(bump->get_sample(&left, &right));
}
