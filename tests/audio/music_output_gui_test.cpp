// Music through the real output: PortAudio, ALSA's pulse plugin and a
// PulseAudio null sink. What the sink played shows a soft start rising over
// its fade-in, a soft stop falling over its fade-out, and a hard start and a
// hard suspend switching at once. It needs no display, but runs with the
// other real-output tests as a GUI test: the sound libraries PortAudio loads
// keep allocations for the life of the process, which the leak check of the
// sanitizer build would report.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "audio/music_channel.h"
#include "audio/portaudio_driver.h"
#include "audio/soundpack.h"
#include "audio_test_support.h"
#include "pulse_null_sink.h"

using namespace audio_test;
using namespace std::chrono_literals;
using op = kest_music_op;

namespace {

constexpr int64_t window_frames = 441;  // 10 ms

// The loudest left sample of every 10 ms of the capture.
std::vector<int32_t> envelope(const std::vector<int16_t>& capture) {
    std::vector<int32_t> peaks;
    for (size_t start = 0; start + 2 * window_frames <= capture.size(); start += 2 * window_frames) {
        int32_t peak = 0;
        for (int64_t i = 0; i < window_frames; ++i) peak = std::max(peak, std::abs(int32_t{capture[start + 2 * i]}));
        peaks.push_back(peak);
    }
    return peaks;
}

// Stretches of sound (windows above quiet) separated by at least 300 ms of quiet.
struct run {
    size_t first, last;  // windows, inclusive
};
std::vector<run> sound_runs(const std::vector<int32_t>& peaks, int32_t quiet) {
    std::vector<run> runs;
    size_t quiet_windows = 0;
    for (size_t w = 0; w < peaks.size(); ++w) {
        if (peaks[w] <= quiet) {
            ++quiet_windows;
            continue;
        }
        if (runs.empty() || quiet_windows >= 30) runs.push_back({w, w});
        runs.back().last = w;
        quiet_windows = 0;
    }
    return runs;
}

}  // namespace

TEST(music_output, FadesAreHeardRisingAndFallingAndAHardSuspendIsSilentAtOnce) {
    scratch_dir home;
    pulse_null_sink sink(home / "pulse");
    ASSERT_TRUE(sink.ready()) << sink.server_log();
    for (const auto& [name, value] : sink.environment()) setenv(name.c_str(), value.c_str(), 1);

    // Two seconds of a steady stereo tone at half scale, looped.
    write_tone(home / "soundpack/music/steady.ogg", 2, 44100, 88200, 440);
    kest_soundpack pack;
    pack.set_paths(home.path().c_str(), nullptr);
    auto run_op = [&](op o, const char* file = "") {
        kest_string_buffer error;
        EXPECT_TRUE(pack.control_music_playout({"bg", static_cast<int32_t>(o), 500, 500, 1, file}, error))
            << error.text();
    };

    ASSERT_TRUE(start_portaudio());
    sink.start_capture();
    // Recording runs, and output has filled the sound server's buffer and plays in step.
    for (int i = 0; i < 300 && sink.captured().size() < 2 * 22050; ++i) std::this_thread::sleep_for(20ms);
    ASSERT_GE(sink.captured().size(), 2u * 22050) << "the capture does not run";
    std::this_thread::sleep_for(1000ms);
    run_op(op::channel_create);
    run_op(op::soft_start_playout, "music/steady");
    std::this_thread::sleep_for(2000ms);
    run_op(op::soft_stop);
    std::this_thread::sleep_for(1000ms);
    run_op(op::hard_start_playout, "soundpack/music/steady.ogg");
    std::this_thread::sleep_for(700ms);
    run_op(op::hard_suspend);
    std::this_thread::sleep_for(700ms);
    stop_portaudio();
    pack.delete_all_music_channels();

    std::vector<int32_t> peaks = envelope(sink.captured());
    const int32_t full = *std::max_element(peaks.begin(), peaks.end());
    ASSERT_GT(full, 12000) << "the tone was heard at about half scale";
    const int32_t loud = full * 9 / 10, quiet = 30;
    std::vector<run> runs = sound_runs(peaks, quiet);
    std::string shape;
    for (int32_t p : peaks) shape += std::to_string(p) + " ";
    ASSERT_EQ(runs.size(), 2u) << "the soft start until its stop, then the hard start until the suspend\n" << shape;
    SCOPED_TRACE(shape);
    auto first_loud = [&](const run& r) {
        size_t w = r.first;
        while (w <= r.last && peaks[w] < loud) ++w;
        return w;
    };
    auto last_loud = [&](const run& r) {
        size_t w = r.last;
        while (w > r.first && peaks[w] < loud) --w;
        return w;
    };

    // The soft start rises over most of its 500 ms (the quietest part of
    // the curve is below the threshold), growing window by window.
    const run& soft = runs[0];
    size_t risen = first_loud(soft);
    EXPECT_GE(risen - soft.first, 20u);
    EXPECT_LE(risen - soft.first, 60u);
    int32_t growth_breaks = 0;
    for (size_t w = soft.first + 1; w <= risen; ++w) growth_breaks += peaks[w] + 50 < peaks[w - 1];
    EXPECT_LE(growth_breaks, 2) << "rising, except where the sink may have missed a buffer";
    // The soft stop falls in the same way.
    size_t falling = last_loud(soft);
    EXPECT_GE(soft.last - falling, 20u);
    EXPECT_LE(soft.last - falling, 60u);

    // The hard start is loud from its first 10 ms on, the hard suspend silent within the next.
    const run& hard = runs[1];
    EXPECT_LE(first_loud(hard) - hard.first, 2u);
    EXPECT_LE(hard.last - last_loud(hard), 2u);
    EXPECT_GE(hard.last - hard.first, 40u) << "about 700 ms of it";
}
