// Music through the real output: PortAudio, ALSA's pulse plugin and a
// PulseAudio null sink. What the sink played shows a soft start rising over
// its fade-in, a soft stop falling over its fade-out, and a hard start heard
// and silenced again by a hard suspend. It needs no display, but runs with the
// other real-output tests as a GUI test: the sound libraries PortAudio loads
// keep allocations for the life of the process, which the leak check of the
// sanitizer build would report.
#include <gtest/gtest.h>

#include <algorithm>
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

constexpr int32_t quiet = 30;         // a window's peak at or below this is silence
constexpr int32_t heard_loud = 12000;  // the tone at about half scale

// Waits until the capture's envelope satisfies the check (a minute at most).
template <typename check_fn>
bool wait_for_capture(const pulse_null_sink& sink, check_fn check) {
    for (int i = 0; i < 3000; ++i) {
        if (check(envelope(sink.captured()))) return true;
        std::this_thread::sleep_for(20ms);
    }
    return check(envelope(sink.captured()));
}

// Whether a window from "from" on is loud.
bool loud_since(const std::vector<int32_t>& peaks, size_t from) {
    for (size_t w = from; w < peaks.size(); ++w)
        if (peaks[w] >= heard_loud) return true;
    return false;
}

// Whether the last "windows" windows are all silent.
bool silent_for(const std::vector<int32_t>& peaks, size_t windows) {
    if (peaks.size() < windows) return false;
    return std::all_of(peaks.end() - static_cast<std::ptrdiff_t>(windows), peaks.end(),
                       [](int32_t p) { return p <= quiet; });
}

// The peaks between a fade's silence and the full tone, in the order played;
// silent windows (buffers the sound server missed) left out.
std::vector<int32_t> between(const std::vector<int32_t>& peaks, size_t from, size_t to, int32_t loud) {
    std::vector<int32_t> middle;
    for (size_t w = from; w < to && w < peaks.size(); ++w)
        if (peaks[w] > quiet && peaks[w] < loud) middle.push_back(peaks[w]);
    return middle;
}

// Whether the later half of the values is louder on average than the earlier half.
bool grows(const std::vector<int32_t>& values) {
    if (values.size() < 2) return false;
    size_t half = values.size() / 2;
    int64_t early = 0, late = 0;
    for (size_t i = 0; i < half; ++i) early += values[i];
    for (size_t i = values.size() - half; i < values.size(); ++i) late += values[i];
    return late > early;
}

}  // namespace

// Only what holds however late the machine lets the output run: buffers the
// sound server missed come out as silence between the samples, so a fade may
// lose parts of its curve, and every step waits until the previous one is
// heard rather than for a fixed time. The exact curves and switch points are
// checked in music_channel_test, where the test drives the mixer itself.
TEST(music_output, FadesAreHeardRisingAndFallingAndAHardSuspendIsSilent) {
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
    auto windows_so_far = [&] { return envelope(sink.captured()).size(); };
    std::string shape;
    auto trace = [&] {
        shape.clear();
        for (int32_t p : envelope(sink.captured())) shape += std::to_string(p) + " ";
        return shape;
    };

    ASSERT_TRUE(start_portaudio());
    sink.start_capture();
    ASSERT_TRUE(wait_for_capture(sink, [](const std::vector<int32_t>& peaks) { return peaks.size() >= 50; }))
        << "the capture does not run";

    // A soft start, until the full tone is heard; a soft stop, until a second of silence.
    const size_t soft_from = windows_so_far();
    run_op(op::channel_create);
    run_op(op::soft_start_playout, "music/steady");
    ASSERT_TRUE(wait_for_capture(sink, [&](const auto& peaks) { return loud_since(peaks, soft_from); }))
        << "the soft start is never heard at full level\n" << trace();
    run_op(op::soft_stop);
    ASSERT_TRUE(wait_for_capture(sink, [](const auto& peaks) { return silent_for(peaks, 100); }))
        << "the soft stop never falls silent\n" << trace();

    // A hard start of the looped file, until it is heard; a hard suspend, until a second of silence.
    const size_t hard_from = windows_so_far();
    run_op(op::hard_start_playout, "soundpack/music/steady.ogg");
    ASSERT_TRUE(wait_for_capture(sink, [&](const auto& peaks) { return loud_since(peaks, hard_from); }))
        << "the hard start is never heard\n" << trace();
    run_op(op::hard_suspend);
    EXPECT_TRUE(wait_for_capture(sink, [](const auto& peaks) { return silent_for(peaks, 100); }))
        << "the looped tone plays on after the hard suspend\n" << trace();
    stop_portaudio();
    pack.delete_all_music_channels();

    std::vector<int32_t> peaks = envelope(sink.captured());
    SCOPED_TRACE(trace());
    std::vector<int32_t> soft(peaks.begin() + static_cast<std::ptrdiff_t>(soft_from),
                              peaks.begin() + static_cast<std::ptrdiff_t>(hard_from));
    const int32_t full = *std::max_element(soft.begin(), soft.end());
    ASSERT_GT(full, heard_loud) << "the tone was heard at about half scale";
    const int32_t loud = full * 9 / 10;
    auto first_over = [&](int32_t level) {
        return static_cast<size_t>(std::find_if(soft.begin(), soft.end(), [&](int32_t p) { return p > level; }) -
                                   soft.begin());
    };
    const size_t first_heard = first_over(quiet), first_loud = first_over(loud - 1);
    size_t last_loud = soft.size() - 1, last_heard = soft.size() - 1;
    while (last_loud > 0 && soft[last_loud] < loud) --last_loud;
    while (last_heard > 0 && soft[last_heard] <= quiet) --last_heard;

    // The soft start rises: it begins quiet and passes through growing levels to the full tone.
    EXPECT_LT(soft[first_heard], full / 2);
    std::vector<int32_t> rise = between(soft, first_heard, first_loud, loud);
    EXPECT_GE(rise.size(), 3u);
    EXPECT_TRUE(grows(rise));
    // The soft stop falls in the same way, down to silence.
    std::vector<int32_t> fall = between(soft, last_loud + 1, last_heard + 1, loud);
    EXPECT_LT(soft[last_heard], full / 2);
    EXPECT_GE(fall.size(), 3u);
    EXPECT_TRUE(grows({fall.rbegin(), fall.rend()}));
}
