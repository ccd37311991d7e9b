// The real client on its first start fetches the soundpack in the background
// from the web host its settings name (here nginx on loopback), into
// soundpack/ of its configuration directory, while the window runs.
#include <gtest/gtest.h>

#include <string>

#include "support/client_process.h"
#include "updater/updater_test_site.h"

using namespace client_test;

TEST(soundpack_download, a_fresh_client_downloads_the_soundpack_in_the_background) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
    http_test::soundpack_site site;
    site.add("combat/hit.ogg", std::string(20000, 'h'));
    site.add("music/town theme.ogg", std::string(70000, 't'));
    site.publish();
    ASSERT_TRUE(site.start_server());

    client_process client(fs::path(::testing::TempDir()) / ("ormhold_soundpack_" + std::to_string(getpid())),
                          {{"ORMHOLD_SOUNDPACK_HOST", "127.0.0.1"}, {"ORMHOLD_SOUNDPACK_PORT", std::to_string(site.port())}},
                          {});
    ASSERT_TRUE(client.started());
    fs::path soundpack = client.config_dir() / "soundpack";
    bool downloaded = wait_for([&] {
        return read_whole_file(soundpack / "music/town theme.ogg").size() == 70000 &&
               read_whole_file(soundpack / "combat/hit.ogg").size() == 20000 &&
               read_whole_file(soundpack / "update_manifest.lst").find("music/town theme.ogg") != std::string::npos;
    }, 90s);
    bool still_running = !client.ended_now();
    client.signal(SIGTERM);
    client.wait_for_end(20s);

    EXPECT_TRUE(downloaded) << client.log_text();
    EXPECT_TRUE(still_running) << "the client ended while it downloaded";
    EXPECT_EQ(read_whole_file(soundpack / "combat/hit.ogg"), std::string(20000, 'h'));
    EXPECT_TRUE(client.exited_cleanly()) << "status " << client.status();
    fs::remove_all(client.home());
}
