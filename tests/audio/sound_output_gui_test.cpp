// The real client plays a sound the development server asks for, through
// PortAudio, ALSA's pulse plugin and a PulseAudio null sink, and what the
// sink played holds the sound's samples: the file decoded, faded in and out
// over 5 ms and passed through the mixer's sum compression, left on the left
// and right on the right. On a busy machine the sound server may miss some
// of the client's buffers, so the capture need only hold a good part of the
// sound exactly; that every sample is exact from the first frame on is
// checked where the test drives the mixer itself (soundpack_test).
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>

#include "audio/ogg_decoder.h"
#include "audio/playout_from_buffer.h"
#include "audio/sample_buffer.h"
#include "audio_test_support.h"
#include "devserver/server_process.h"
#include "pulse_null_sink.h"
#include "support/client_process.h"

using namespace audio_test;
using namespace client_test;

namespace {

// The loudest left sample of each 10 ms from frame "from" on, for a failure's report.
std::string peaks_from(const std::vector<int16_t>& capture, int64_t from) {
    std::string text;
    for (int64_t start = std::max<int64_t>(from, 0); 2 * (start + 441) <= static_cast<int64_t>(capture.size());
         start += 441) {
        int peak = 0;
        for (int64_t i = start; i < start + 441; ++i) peak = std::max(peak, std::abs(int{capture[2 * i]}));
        text += std::to_string(peak) + " ";
    }
    return text;
}

}  // namespace

TEST(sound_output, a_sound_the_server_asks_for_comes_out_of_the_sound_card) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
    fs::path home = fresh_test_home("sound");

    pulse_null_sink sink(home / "pulse");
    ASSERT_TRUE(sink.ready()) << sink.server_log();
    sink.start_capture();

    // The development soundpack: a half-second stereo probe, 440 Hz left and 880 Hz right.
    fs::path probe = home / "pack/soundpack/fx/probe.ogg";
    write_tone(probe, 2, 44100, 22050, 440);
    kest_oggdec_buffer expected;
    ASSERT_EQ(expected.decode_from_file(probe.c_str(), 10000000), kest_oggdec_buffer::ok);
    expected.buffer()->fade_in(5);
    expected.buffer()->fade_out(5);

    // Then the wall bump four times, two seconds apart. A client held up by a
    // busy machine may take a bump in together with the probe (and the two
    // then play mixed), miss the next while its map still shows the last, or
    // lose one in a buffer the sound server missed; one at least comes out
    // alone and whole.
    fs::path script = home / "script.txt";
    std::ofstream(script) << "wait_message versioninfo\n"
                             "sleep 1000\n"
                             "send sound short_clip_filename=\"fx/probe now\"\n"
                             "sleep 2000\n"
                             "send kvp key=walkfail int_value=3\n"
                             "sleep 2000\n"
                             "send kvp key=walkfail int_value=3\n"
                             "sleep 2000\n"
                             "send kvp key=walkfail int_value=3\n"
                             "sleep 2000\n"
                             "send kvp key=walkfail int_value=3\n"
                             "sleep 60000\n";
    server_process server({"--script", script.string()});
    ASSERT_GT(server.port, 0) << server.log();

    auto environment = sink.environment();
    environment.push_back({"ORMHOLD_GAME_HOST", "127.0.0.1"});
    environment.push_back({"ORMHOLD_GAME_PORT", std::to_string(server.port)});
    environment.push_back({"ORMHOLD_SOUNDPACK_DEV_ROOT", (home / "pack").string()});
    client_process client(home / "client", environment, {});
    ASSERT_TRUE(client.started());

    // A fifth of the probe (100 ms) in one exact stretch, and a whole wall
    // bump after the probe began, in the order the server sent them.
    const int64_t probe_part = expected.buffer()->frames() / 5;
    exact_stretch probe_heard, bump_heard;
    std::unique_ptr<kest_audio_sample_buffer, void (*)(kest_audio_sample_buffer*)> bump(
        wall_bump_frames(), [](kest_audio_sample_buffer* b) { b->release_reference(); });
    bool heard = wait_for([&] {
        std::vector<int16_t> capture = sink.captured();
        probe_heard = longest_exact_stretch(capture, *expected.buffer(), 0);
        if (probe_heard.frames >= probe_part)
            bump_heard = longest_exact_stretch(capture, *bump, probe_heard.at - probe_heard.offset);
        return probe_heard.frames >= probe_part && bump_heard.frames == bump->frames();
    }, 60s);
    EXPECT_TRUE(heard) << "probe: " << probe_heard.frames << " frames exact at frame " << probe_heard.at
                       << " (from its frame " << probe_heard.offset << "); wall bump: " << bump_heard.frames
                       << " frames exact at frame " << bump_heard.at << "\nclient log:\n" << client.log_text()
                       << "\nclient output:\n" << client.output_text() << "\nserver:\n" << server.log()
                       << "\nleft peaks of every 10 ms from the probe on:\n" << peaks_from(sink.captured(), probe_heard.at);

    // Output stops with the program, which still ends cleanly.
    client.signal(SIGTERM);
    EXPECT_TRUE(client.wait_for_end(30s));
    EXPECT_TRUE(client.exited_cleanly()) << client.status();
    // Sound stayed on: the start did not fail and switch it off (which would have saved the change).
    EXPECT_EQ(read_whole_file(client.config_dir() / "ormhold.cfg").find("<system_audio_enable>0"), std::string::npos);
    fs::remove_all(home);
}
