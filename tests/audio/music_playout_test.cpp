// One streamed music playout over real Ogg files: the fade arithmetic, the
// exact samples it yields at each point of a fade (get_sample driven as the
// mixer drives it, the decoder thread running), looping and the end of a file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "audio/file_playout.h"
#include "audio/music_fade.h"
#include "audio_test_support.h"
#include "core/debug_log.h"
#include "support/log_capture.h"
#include "support/text_helpers.h"

using namespace audio_test;
using namespace std::chrono_literals;

namespace {

template <typename check_fn>
bool wait_until(check_fn check) {
    for (int i = 0; i < 6000 && !check(); ++i) std::this_thread::sleep_for(10ms);
    return check();
}

// A playout of the channels' ring size on a mixer of the test's own; the
// test drives get_sample itself. Released by "channel" and mixer at the end.
struct playout_fixture : ::testing::Test {
    scratch_dir dir;
    running_mixer m;
    kest_file_playout_object* playout = new kest_file_playout_object(kest_file_playout_object::channel_ring_frames, m.mixer);

    ~playout_fixture() override {
        playout->release_by_channel();
        m.mixer.release_all_objects();
    }

    // 0.8 s of stereo tone: all of it fits the first second the start decodes.
    fs::path tone() {
        write_tone(dir / "tone.ogg", 2, 44100, 35280, 440);
        return dir / "tone.ogg";
    }
    // Starts the file and waits until the decoder thread's first pass (up
    // to a second of music) is in the ring; the file's values.
    std::vector<int16_t> start(const fs::path& file, bool hard, bool loop = false) {
        kest_string_buffer error;
        EXPECT_TRUE(playout->set_file(file.c_str(), error)) << error.text();
        playout->set_loop(loop);
        EXPECT_TRUE(playout->start_thread(error, hard)) << error.text();
        std::vector<int16_t> values = decode_stereo(file);
        const int64_t first_pass = std::min<int64_t>(loop ? INT64_MAX : static_cast<int64_t>(values.size()),
                                                     kest_file_playout_object::fill_batch_values);
        EXPECT_TRUE(wait_until([&] { return playout->ring_fill() >= first_pass; }));
        return values;
    }
    // The next frames as get_sample yields them; a false result ends the list.
    std::vector<int16_t> pull(int64_t frames) {
        std::vector<int16_t> out;
        int16_t left, right;
        for (int64_t i = 0; i < frames && playout->get_sample(&left, &right); ++i) out.insert(out.end(), {left, right});
        return out;
    }
};

}  // namespace



TEST(MusicFade, StepsCountFramesAt44100HzIn64Bits) {
    struct row {
        int64_t ms;
        int64_t step;
    } rows[] = {
        {0, 0},       {-5, 0},                 // no fade
        {1, 24403223},                         // 44 frames
        {200, 121739},                         // 8820 frames
        {7200, 3381},                          // 317520 frames
        {48696, 499},                          // ms × 44100 passes 2^31 here
        {kest_music_fade_limit_ms, 3},         // two hours: 317,520,000 frames
    };
    for (const row& r : rows) EXPECT_EQ(kest_music_fade_step(r.ms), r.step) << r.ms << " ms";

    // The gain of a level is its table entry, the top seven bits choosing it.
    EXPECT_EQ(kest_music_fade_gain(0), 0);
    EXPECT_EQ(kest_music_fade_gain((1 << 23) - 1), 0);
    EXPECT_EQ(kest_music_fade_gain(1 << 23), 1);
    EXPECT_EQ(kest_music_fade_gain(64LL << 23), 734);
    EXPECT_EQ(kest_music_fade_gain(kest_music_level_full), 32767);
    // Samples scale by gain ÷ 32768, rounded down; full gain keeps them.
    EXPECT_EQ(kest_music_apply_gain(kest_music_full_gain, -32768), -32768);
    EXPECT_EQ(kest_music_apply_gain(kest_music_full_gain, 32767), 32767);
    EXPECT_EQ(kest_music_apply_gain(16384, 1001), 500);
    EXPECT_EQ(kest_music_apply_gain(16384, -1001), -501);
    EXPECT_EQ(kest_music_apply_gain(0, 30000), 0);
}

TEST_F(playout_fixture, FadeTimesAboveTwoHoursAreRefusedAndKeepTheOldStep) {
    log_capture log;
    playout->set_fadein_time(200);
    playout->set_fadeout_time(100);
    playout->set_fadein_time(static_cast<int32_t>(kest_music_fade_limit_ms + 1));
    playout->set_fadeout_time(2000000000);
    EXPECT_EQ(playout->fadein_step(), 121739);
    EXPECT_EQ(playout->fadeout_step(), 243478);
    std::string text = log.text();
    EXPECT_NE(text.find("Error in kest_file_playout_object::set_fadein_time(), fade-in times exceeding two hours are "
                        "not supported."),
              std::string::npos);
    EXPECT_NE(text.find("Error in kest_file_playout_object::set_fadeout_time(), fade-out times exceeding two hours "
                        "are not supported."),
              std::string::npos);
    // Two hours exactly is a fade.
    playout->set_fadein_time(static_cast<int32_t>(kest_music_fade_limit_ms));
    EXPECT_EQ(playout->fadein_step(), 3);
}

// Fade in over 200 ms, soft suspend over 100 ms, silence while suspended
// (the ring waits), hard resume where it stopped: every sample exact.
TEST_F(playout_fixture, YieldsTheFileScaledByTheFadeCurveAtEveryFrame) {
    playout->set_fadein_time(200);   // step 121739
    playout->set_fadeout_time(100);  // step 243478
    std::vector<int16_t> file = start(tone(), false);
    ASSERT_GE(file.size(), 2u * 30000);
    EXPECT_TRUE(playout->fading_in());

    std::vector<int16_t> rise = pull(10000);
    ASSERT_EQ(rise.size(), 2u * 10000);
    int64_t level = 0;
    for (int64_t i = 0; i < 10000; ++i) {
        level += 121739;
        int32_t gain = (level >> 23) < 127 ? kest_music_fade_table[level >> 23] : kest_music_full_gain;
        if ((level >> 23) >= 127) level = kest_music_level_full;
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(rise[2 * i + c], static_cast<int16_t>((gain * file[2 * i + c]) >> 15)) << "frame " << i;
    }
    // The first frame is silent; from frame 8751 the samples are the file's own.
    EXPECT_EQ(rise[0], 0);
    EXPECT_EQ(rise[2 * 8751], file[2 * 8751]);
    EXPECT_EQ(rise[2 * 9999 + 1], file[2 * 9999 + 1]);
    EXPECT_FALSE(playout->fading_in());
    EXPECT_EQ(playout->level(), kest_music_level_full);

    playout->soft_suspend();
    EXPECT_TRUE(playout->fading_out());
    std::vector<int16_t> fall = pull(5000);
    level = kest_music_level_full;
    int64_t silent_from = -1;
    for (int64_t i = 0; i < 5000; ++i) {
        int16_t expected_left = 0, expected_right = 0;
        if (silent_from < 0) {
            level -= 243478;
            int32_t gain = level > 0 && (level >> 23) > 0 ? kest_music_fade_table[level >> 23] : 0;
            if (gain == 0) silent_from = i + 1;  // the frame that ends the fade still uses up a sample
            expected_left = static_cast<int16_t>((gain * file[2 * (10000 + i)]) >> 15);
            expected_right = static_cast<int16_t>((gain * file[2 * (10000 + i) + 1]) >> 15);
        }
        ASSERT_EQ(fall[2 * i], expected_left) << "frame " << i;
        ASSERT_EQ(fall[2 * i + 1], expected_right) << "frame " << i;
    }
    // About 100 ms: the fade ends after 4376 frames ((2^30 - 2^23) ÷ 243478 + 1).
    EXPECT_EQ(silent_from, 4376);
    EXPECT_TRUE(playout->suspended());

    // Resumed hard: at full level straight on from the first sample not yet played.
    playout->hard_unsuspend();
    std::vector<int16_t> resumed = pull(100);
    for (int64_t i = 0; i < 200; ++i) ASSERT_EQ(resumed[i], file[2 * (10000 + silent_from) + i]) << i;

    // A hard suspend is silent from the very next frame.
    playout->hard_suspend();
    EXPECT_EQ(pull(50), std::vector<int16_t>(100, 0));
}

TEST_F(playout_fixture, AHardStartPlaysAtFullLevelAndASoftStopFallsToItsEnd) {
    playout->set_fadein_time(200);
    playout->set_fadeout_time(100);
    std::vector<int16_t> file = start(tone(), true);
    std::vector<int16_t> head = pull(1000);
    EXPECT_EQ(head, std::vector<int16_t>(file.begin(), file.begin() + 2000));

    playout->stop_playout_fadeout();
    std::vector<int16_t> tail = pull(10000);
    EXPECT_EQ(tail.size(), 2u * 4376) << "falls over about 100 ms, then reports its end";
    EXPECT_TRUE(playout->stopped());
    EXPECT_TRUE(playout->finished());
    // The decoder thread was asked to end, and does.
    EXPECT_TRUE(wait_until([&] { return !playout->decoder_thread_running(); }));
}

TEST_F(playout_fixture, ALoopedFilePlaysAgainFromItsStartWithoutAGap) {
    write_tone(dir / "short.ogg", 1, 44100, 3000, 300);  // mono: doubled to both sides
    std::vector<int16_t> file = start(dir / "short.ogg", true, true);
    ASSERT_EQ(file.size(), 2u * 3000);
    // One second is in the ring from the start: the file over and over, no silence between.
    std::vector<int16_t> out = pull(44100);
    ASSERT_EQ(out.size(), 2u * 44100);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], file[i % file.size()]) << "value " << i;
    EXPECT_GE(playout->open_count(), 15);
    EXPECT_FALSE(playout->finished());

    // The decoder keeps it going well past the first second.
    for (int second = 0; second < 3; ++second) {
        ASSERT_TRUE(wait_until([&] { return playout->ring_fill() >= 2 * 44100; }));
        int64_t played = 44100 * (second + 1);
        out = pull(44100);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], file[(2 * played + i) % file.size()]) << "second " << second + 1 << " value " << i;
    }
}

TEST_F(playout_fixture, TheDecoderRunsSecondsAheadOfPlayout) {
    write_tone(dir / "short.ogg", 2, 44100, 3000, 300);
    start(dir / "short.ogg", true, true);
    // Passes of a second each, every 250 ms, until more than three seconds
    // wait in the ring; what is played meanwhile is refilled.
    const int64_t three_seconds = 2 * 3 * 44100;
    ASSERT_TRUE(wait_until([&] { return playout->ring_fill() > three_seconds; })) << playout->ring_fill();
    std::vector<int16_t> out = pull(44100);
    ASSERT_EQ(out.size(), 2u * 44100);
    EXPECT_TRUE(wait_until([&] { return playout->ring_fill() > three_seconds; })) << playout->ring_fill();
}

TEST_F(playout_fixture, AFileThatEndsWithoutLoopFinishesAndItsThreadEnds) {
    write_tone(dir / "short.ogg", 2, 44100, 3000, 300);
    std::vector<int16_t> file = start(dir / "short.ogg", true);
    EXPECT_EQ(pull(5000), file);
    EXPECT_TRUE(playout->finished());
    EXPECT_FALSE(playout->stopped());
    EXPECT_TRUE(wait_until([&] { return !playout->decoder_thread_running(); }));
    EXPECT_EQ(playout->open_count(), 1);
}

TEST_F(playout_fixture, WithoutAFileThereIsNothingToStart) {
    kest_string_buffer error;
    EXPECT_FALSE(playout->start_thread(error, true));
    EXPECT_STREQ(error.text(), "nothing to play out, no filename set");
    error.clear();
    EXPECT_FALSE(playout->set_file((dir / "missing.ogg").c_str(), error));
    EXPECT_STREQ(error.text(), "unable to open file");
    EXPECT_FALSE(playout->started());
}

// A start never decodes on the caller's (the GUI) thread. The file is a pipe
// whose writer holds back the file's tail until the start has returned: a
// start that decoded would wait for that tail, and the writer gives up
// waiting only after a minute. Once the tail is in, the music plays from its
// first sample, its fade-in having waited for it.
TEST_F(playout_fixture, AStartReturnsWithoutDecodingAndTheFadeInWaitsForTheMusic) {
    const std::string bytes = read_whole_file(tone());
    const std::vector<int16_t> file = decode_stereo(dir / "tone.ogg");
    const fs::path pipe = dir / "pipe.ogg";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const size_t held_back = 1000;
    ASSERT_GT(bytes.size(), 4 * held_back);

    std::mutex mutex;
    std::condition_variable changed;
    bool start_returned = false, writer_gave_up = false;
    std::thread writer([&] {
        int fd = open(pipe.c_str(), O_WRONLY);  // waits for the playout to open it
        if (fd < 0) return;
        auto write_all = [fd](const char* data, size_t size) {
            while (size > 0) {
                ssize_t n = write(fd, data, size);
                if (n <= 0) return;
                data += n;
                size -= static_cast<size_t>(n);
            }
        };
        write_all(bytes.data(), bytes.size() - held_back);
        {
            std::unique_lock<std::mutex> lock(mutex);
            writer_gave_up = !changed.wait_for(lock, 60s, [&] { return start_returned; });
        }
        write_all(bytes.data() + bytes.size() - held_back, held_back);
        close(fd);
    });

    playout->set_fadein_time(200);
    kest_string_buffer error;
    ASSERT_TRUE(playout->set_file(pipe.c_str(), error)) << error.text();
    ASSERT_TRUE(playout->start_thread(error, false)) << error.text();
    {
        std::lock_guard<std::mutex> lock(mutex);
        start_returned = true;
        EXPECT_FALSE(writer_gave_up) << "the start waited for the file";
    }
    changed.notify_all();
    writer.join();

    ASSERT_TRUE(wait_until([&] { return playout->ring_fill() >= static_cast<int64_t>(file.size()); }));
    // The first frames follow the fade curve from its start, on the file's first samples.
    std::vector<int16_t> rise = pull(100);
    ASSERT_EQ(rise.size(), 200u);
    int64_t level = 0;
    for (int64_t i = 0; i < 100; ++i) {
        level += playout->fadein_step();
        const int32_t gain = kest_music_fade_table[level >> 23];
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(rise[2 * i + c], static_cast<int16_t>((gain * file[2 * i + c]) >> 15)) << "frame " << i;
    }
}

// A chained file whose channel count changes from link to link plays every
// link in turn, in whole stereo frames, and then ends like any file.
TEST_F(playout_fixture, AChainedFileWhoseChannelCountChangesPlaysEveryLinkAndEnds) {
    // (libvorbisfile skips a first link whose audio fits one page, so the first is long.)
    const std::vector<std::vector<chain_link>> chains = {{{2, 200001}, {1, 3001}}, {{1, 200001}, {2, 3001}, {1, 1001}}};
    for (size_t n = 0; n < chains.size(); ++n) {
        SCOPED_TRACE("chain " + std::to_string(n));
        std::vector<int16_t> expected;
        for (size_t i = 0; i < chains[n].size(); ++i) {
            fs::path alone = dir / ("link_" + std::to_string(n) + "_" + std::to_string(i) + ".ogg");
            write_chain(alone, {chains[n][i]});
            std::vector<int16_t> values = decode_stereo(alone);
            expected.insert(expected.end(), values.begin(), values.end());
        }
        fs::path chain = dir / ("chain_" + std::to_string(n) + ".ogg");
        write_chain(chain, chains[n]);

        auto* p = new kest_file_playout_object(kest_file_playout_object::channel_ring_frames, m.mixer);
        kest_string_buffer error;
        ASSERT_TRUE(p->set_file(chain.c_str(), error)) << error.text();
        ASSERT_TRUE(p->start_thread(error, true)) << error.text();
        // Pulled as the mixer would, but only what the decoder has put in the
        // ring; a playout that never ends is cut off a second after the file.
        std::vector<int16_t> out;
        int16_t left, right;
        while (out.size() < expected.size() + 2 * 44100) {
            if (!wait_until([&] { return p->ring_fill() > 0 || p->finished(); })) break;
            if (!p->get_sample(&left, &right)) break;
            out.insert(out.end(), {left, right});
        }
        EXPECT_EQ(out.size(), expected.size());
        EXPECT_TRUE(out == expected) << "the links' own samples, in order";
        EXPECT_TRUE(p->finished());
        EXPECT_TRUE(wait_until([&] { return !p->decoder_thread_running(); }));
        p->release_by_channel();
    }
}
