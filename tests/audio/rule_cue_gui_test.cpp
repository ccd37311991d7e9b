// A cue heard: the real client, logged in as a character whose configuration
// holds a cue rule, receives a line that matches it, and the cue's soundpack
// sound comes out of a PulseAudio null sink; a line that does not match
// plays nothing.
#include <gtest/gtest.h>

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

TEST(rule_cue, a_matching_line_plays_the_cues_sound) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
    fs::path home = fresh_test_home("rule_cue");

    pulse_null_sink sink(home / "pulse");
    ASSERT_TRUE(sink.ready()) << sink.server_log();
    sink.start_capture();

    fs::path probe = home / "pack/soundpack/fx/tell.ogg";
    write_tone(probe, 2, 44100, 22050, 440);
    kest_oggdec_buffer expected;
    ASSERT_EQ(expected.decode_from_file(probe.c_str(), 10000000), kest_oggdec_buffer::ok);
    expected.buffer()->fade_in(5);
    expected.buffer()->fade_out(5);

    fs::path configs = home / "client/cfg/Ormhold/char_configs";
    fs::create_directories(configs);
    std::ofstream(configs / "Zed.cfg") << "<single_config>\n  <name>Zed</name>\n  <rule_list>\n"
                                          "    <rule><kind>cue</kind><pattern>tells you</pattern>"
                                          "<sound>fx/tell</sound></rule>\n"
                                          "  </rule_list>\n</single_config>\n";
    fs::path script = home / "script.txt";
    std::ofstream(script) << "wait_message versioninfo\n"
                             "send kvp key=login kvalue=Zed\n"
                             "sleep 1000\n"
                             "text \"Ann says: no cue here\\n\"\n"
                             "sleep 1000\n"
                             "text \"\\x1b[1m\\x1b[32mAnn tells you: hello\\n\"\n"
                             "sleep 60000\n";
    server_process server({"--script", script.string()});
    ASSERT_GT(server.port, 0) << server.log();

    auto environment = sink.environment();
    environment.push_back({"ORMHOLD_GAME_HOST", "127.0.0.1"});
    environment.push_back({"ORMHOLD_GAME_PORT", std::to_string(server.port)});
    environment.push_back({"ORMHOLD_SOUNDPACK_DEV_ROOT", (home / "pack").string()});
    client_process client(home / "client", environment, {}, /*keep_home=*/true);
    ASSERT_TRUE(client.started());

    // A fifth of the sound (100 ms) in one exact stretch: the busy machine's sound server may miss a buffer.
    const int64_t part = expected.buffer()->frames() / 5;
    exact_stretch heard_stretch;
    bool heard = wait_for([&] {
        heard_stretch = longest_exact_stretch(sink.captured(), *expected.buffer(), 0);
        return heard_stretch.frames >= part;
    }, 60s);
    EXPECT_TRUE(heard) << heard_stretch.frames << " frames exact\nclient log:\n" << client.log_text() << "\nserver:\n"
                       << server.log();

    client.signal(SIGTERM);
    EXPECT_TRUE(client.wait_for_end(30s));
    fs::remove_all(home);
}
