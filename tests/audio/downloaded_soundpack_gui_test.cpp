// The soundpack as ./run.sh publishes it reaches the player: the real client
// downloads it on its first start (scripts/publish_soundpack.sh, served by
// nginx on loopback), and on the next start, with no development soundpack,
// a sound the server asks for comes from the downloaded files and out of the
// sound card (a PulseAudio null sink).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "audio_test_support.h"
#include "devserver/server_process.h"
#include "pulse_null_sink.h"
#include "support/client_process.h"
#include "updater/http_test_servers.h"

using namespace audio_test;
using namespace client_test;

namespace {

int32_t peak(const std::vector<int16_t>& values) {
    int32_t loudest = 0;
    for (int16_t v : values) loudest = std::max(loudest, std::abs(static_cast<int32_t>(v)));
    return loudest;
}

}  // namespace

TEST(downloaded_soundpack, the_second_start_plays_a_sound_from_the_soundpack_the_first_downloaded) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
    unsetenv("ORMHOLD_SOUNDPACK_DEV_ROOT");
    fs::path home = fresh_test_home("downloaded_soundpack");
    fs::path site = home / "site";
    std::string publish = std::string("'") + ORMHOLD_SOURCE_DIR + "/scripts/publish_soundpack.sh' '" +
                          ORMHOLD_BINARY_DIR + "' '" + site.string() + "'";
    ASSERT_EQ(system(publish.c_str()), 0) << publish;
    http_test::nginx_server web(site);
    ASSERT_TRUE(web.up());

    pulse_null_sink sink(home / "pulse");
    ASSERT_TRUE(sink.ready()) << sink.server_log();
    auto environment = sink.environment();
    environment.push_back({"ORMHOLD_SOUNDPACK_HOST", "127.0.0.1"});
    environment.push_back({"ORMHOLD_SOUNDPACK_PORT", std::to_string(web.port())});

    // First start: the updater fetches the list and every sound.
    fs::path soundpack;
    fs::path sound;
    {
        client_process client(home / "client", environment, {});
        ASSERT_TRUE(client.started());
        soundpack = client.config_dir() / "soundpack";
        sound = soundpack / "combat/victory.ogg";
        bool downloaded = wait_for([&] {
            return read_whole_file(soundpack / "update_manifest.lst").find(" combat/victory.ogg\n") != std::string::npos;
        }, 120s);
        client.signal(SIGTERM);
        EXPECT_TRUE(client.wait_for_end(30s));
        ASSERT_TRUE(downloaded) << "soundpack/ holds:\n"
                                << read_whole_file(soundpack / "update_manifest.lst") << "\nclient log:\n"
                                << client.log_text();
    }
    EXPECT_EQ(read_whole_file(sound), read_whole_file(site / "soundpack/combat/victory.ogg"));
    EXPECT_FALSE(fs::exists(soundpack / "soundpack")) << "published one folder too deep";
    int32_t sound_peak = peak(decode_stereo(sound));
    ASSERT_GT(sound_peak, 4000);

    // Second start, no development soundpack: the server asks for the sound.
    fs::path script = home / "script.txt";
    std::ofstream(script) << "wait_message versioninfo\n"
                             "sleep 500\n"
                             "send sound short_clip_filename=\"combat/victory\"\n"
                             "sleep 60000\n";
    server_process server({"--script", script.string()});
    ASSERT_GT(server.port, 0) << server.log();
    sink.start_capture();
    environment.push_back({"ORMHOLD_GAME_HOST", "127.0.0.1"});
    environment.push_back({"ORMHOLD_GAME_PORT", std::to_string(server.port)});
    client_process client(home / "client", environment, {}, true);
    ASSERT_TRUE(client.started());
    // Nothing else plays, so the silent sink's capture is all zeros until the
    // sound comes; dropped buffers on a busy machine only shorten it.
    bool heard = wait_for([&] { return peak(sink.captured()) > sound_peak / 4; }, 60s);
    client.signal(SIGTERM);
    EXPECT_TRUE(client.wait_for_end(30s));
    EXPECT_TRUE(heard) << "loudest captured " << peak(sink.captured()) << " of the sound's " << sound_peak
                       << "\nclient log:\n" << client.log_text() << "\nserver:\n" << server.log();
    EXPECT_TRUE(client.exited_cleanly()) << client.status();
    fs::remove_all(home);
}
