/*
 * Runs the soundpack updater against a loopback nginx that publishes generated files, and checks
 * what ends up on disk and in the log. A soundpack_site must have its list published and its
 * server started before configure() points an updater at it, since the port comes from the running
 * server. Passes run either directly through run_once() or on the updater's own thread, whose
 * progress the tests poll with eventually(). Three tests fork a child that holds the directory
 * lock, is killed during its passes or leaves through exit().
 */
#include <gtest/gtest.h>
#include <random>
#include <string>

#include "core/debug_log.h"
#include "core/files.h"
#include "support/log_capture.h"
#include "support/text_helpers.h"
#include "updater/file_manifest.h"
#include "updater/soundpack_updater.h"
#include "updater/updater_settings.h"
#include "updater_test_site.h"

using namespace http_test;

namespace {

// An ASSERT that fails here leaves configure() but not the calling test. The list name has to
// match the file that soundpack_site::publish() writes, and the cast is needed because port() is
// not const.
void configure(kest_soundpack_updater& updater, const soundpack_site& site) {
    ASSERT_TRUE(updater.set_local_soundpack_path(site.local().c_str()));
    ASSERT_TRUE(updater.set_remote_host_parameters("127.0.0.1", "soundpack", "file_manifest_audio.txt.gz"));
    updater.set_remote_port(const_cast<soundpack_site&>(site).port());
}

// Waits for a condition with a generous limit; the machine may be busy.
template <class F>
bool eventually(F condition, int timeout_ms = 60000) {
    int64_t deadline = net_test::now_ms() + timeout_ms;
    while (net_test::now_ms() < deadline) {
        if (condition()) return true;
        usleep(20 * 1000);
    }
    // One last look after the deadline counts a condition that came true during the final sleep.
    return condition();
}

TEST(SoundpackUpdater, SettingsAndTheirErrors) {
    log_capture log;
    kest_soundpack_updater updater;
    EXPECT_FALSE(updater.set_local_soundpack_path(nullptr));
    EXPECT_TRUE(updater.set_local_soundpack_path("/tmp/somewhere"));
    EXPECT_EQ(updater.local_path(), "/tmp/somewhere/");
    EXPECT_FALSE(updater.set_remote_host_parameters(nullptr, "p", "l"));
    EXPECT_FALSE(updater.set_remote_host_parameters("h", nullptr, "l"));
    EXPECT_FALSE(updater.set_remote_host_parameters("h", "p", nullptr));
    // Each line must appear exactly once, which also shows that the accepted path logged none of
    // them.
    for (const char* line : {
             "Error in kest_soundpack_updater::set_local_soundpack_path(), null path.\n",
             "Error in kest_soundpack_updater::set_remote_host_parameters(), null hostname.\n",
             "Error in kest_soundpack_updater::set_remote_host_parameters(), null path.\n",
             "Error in kest_soundpack_updater::set_remote_host_parameters(), null manifest filename.\n",
         })
        EXPECT_EQ(count_of(log.text(), line), 1u) << line;
}

TEST(SoundpackUpdater, ThreadUpdatesInTheBackgroundAndRefusesChangesWhileRunning) {
    soundpack_site site;
    site.add("sfx/bell.ogg", "ding");
    site.publish();
    ASSERT_TRUE(site.start_server());
    log_capture log;
    debug_level = 3;
    auto updater = std::make_unique<kest_soundpack_updater>();
    configure(*updater, site);
    updater->set_timing(0, 1, 1);
    ASSERT_TRUE(updater->start());
    // The thread keeps running between passes, so these refusals do not depend on how far the
    // first pass has got.
    EXPECT_FALSE(updater->start());
    EXPECT_FALSE(updater->set_local_soundpack_path("/tmp/elsewhere"));
    EXPECT_FALSE(updater->set_remote_host_parameters("h", "p", "l"));
    ASSERT_TRUE(eventually([&] { return updater->rounds_done() >= 1; }));
    EXPECT_TRUE(updater->last_round_worked());
    EXPECT_EQ(read_whole_file(site.local_file("sfx/bell.ogg")), "ding");

    // A file that changes on the server arrives with a later pass.
    site.add("sfx/bell.ogg", "dong");
    site.publish();
    ASSERT_TRUE(eventually([&] { return read_whole_file(site.local_file("sfx/bell.ogg")) == "dong"; }));
    std::string text = log.text();
    EXPECT_NE(text.find("Error in kest_soundpack_updater::start(), this updater is already running.\n"), std::string::npos);
    EXPECT_NE(text.find("cannot change config while updater is running.\n"), std::string::npos);
    EXPECT_NE(text.find("Soundpack update success, sleeping 1 seconds.\n"), std::string::npos);
}

TEST(SoundpackUpdater, SecondProcessSharingTheDirectoryWaits) {
    soundpack_site site;
    site.add("a.ogg", "a");
    site.publish();
    ASSERT_TRUE(site.start_server());
    kest_soundpack_updater updater;
    configure(updater, site);

    // Another process holds the lock, as another client's pass would.
    int to_child[2], from_child[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(from_child), 0);
    // The child reports 'y' once it holds the lock and then blocks in read() until the parent
    // sends a byte, so the parent's first pass is certain to meet a held lock. _exit() keeps the
    // child from running the exit handlers and static destructors it inherited from the test
    // process.
    pid_t child = fork();
    if (child == 0) {
        kest_lock_file_handle lock = kest_lock_file_create((site.local() + "download.lck").c_str());
        char c = lock == kest_invalid_lock_file ? 'n' : 'y';
        (void)!write(from_child[1], &c, 1);
        (void)!read(to_child[0], &c, 1);
        _exit(0);
    }
    char locked = 0;
    ASSERT_EQ(read(from_child[0], &locked, 1), 1);
    ASSERT_EQ(locked, 'y');
    {
        log_capture log;
        debug_level = 2;
        EXPECT_FALSE(updater.run_once());
        EXPECT_NE(log.text().find("Soundpack update already in progress, doing nothing.\n"), std::string::npos) << log.text();
        EXPECT_FALSE(fs::exists(site.local_file("a.ogg")));
    }
    (void)!write(to_child[1], "x", 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(updater.run_once());  // the lock went with the process
    EXPECT_EQ(read_whole_file(site.local_file("a.ogg")), "a");
}

TEST(SoundpackUpdater, UnusableDirectoryAndFailedPassAreRetried) {
    log_capture log;
    kest_soundpack_updater updater;
    scratch_dir dir;
    // A regular file stands where a directory is needed, so creating "a file/soundpack" fails for
    // any user, root included.
    write_file(dir / "a file", "x");
    updater.set_local_soundpack_path((dir / "a file/soundpack").c_str());
    updater.set_remote_host_parameters("127.0.0.1", "soundpack", "list.gz");
    EXPECT_FALSE(updater.run_once());
    EXPECT_NE(log.text().find("Unable to create soundpack directory '" + (dir / "a file/soundpack/").string() + "'.\n"),
              std::string::npos);
    updater.set_local_soundpack_path((dir / "soundpack").c_str());
    updater.set_remote_port(net_test::unused_port());
    EXPECT_FALSE(updater.run_once());
    EXPECT_NE(log.text().find("Soundpack update failed?  Trying again in ten minutes.\n"), std::string::npos);
}

// The manifest on disk is complete and true whenever the process dies.
void expect_manifest_consistent(const soundpack_site& site) {
    std::string path = site.local() + "update_manifest.lst";
    if (!fs::exists(path)) return;
    std::string text = read_whole_file(path);
    ASSERT_EQ(text.rfind("# This is an automatically generated file - do not modify\n", 0), 0u) << text.substr(0, 200);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    mzu_file_manifest manifest;
    ASSERT_GE(manifest.load_file(path.c_str()), 0);
    // The check runs from the manifest to the disk: a listed file must exist with the listed size.
    // A file that is on disk but unlisted passes, as after a kill between storing a file and
    // saving the manifest.
    for (const mzu_file_entry* entry = manifest.first(); entry; entry = entry->next) {
        kest_file_info info;
        ASSERT_TRUE(kest_filename_get_file_info(site.local_file(entry->name).c_str(), &info)) << entry->name;
        EXPECT_EQ(info.size, entry->size) << entry->name;
    }
}

TEST(SoundpackUpdater, KilledAtAnyPointLeavesACompleteTrueManifest) {
    soundpack_site site;
    // Sizes grow from 1000 bytes for s0 to 1000 + 149 * 97 = 15453 for s149, so no two files share
    // a size and an entry that belongs to another file shows up in the size check.
    for (int i = 0; i < 150; ++i) site.add("sfx/s" + std::to_string(i) + ".ogg", std::string(1000 + i * 97, 'a' + i % 26));
    site.publish();
    ASSERT_TRUE(site.start_server());
    std::mt19937 random(2026);
    std::string manifest_path = site.local() + "update_manifest.lst";
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        // Half of the files vanish (and leave the manifest), so the pass has downloads to do.
        for (int i = round % 2; i < 150; i += 2) fs::remove(site.local_file("sfx/s" + std::to_string(i) + ".ogg"));
        // Entries of the files just removed are dropped here, by the parent. Otherwise a child
        // killed before its first save would leave them listed, and the check would blame the
        // updater. In the first round there is no manifest to load.
        mzu_file_manifest before;
        if (before.load_file(manifest_path.c_str()) >= 0) {
            before.prune_missing(site.local().c_str());
            ASSERT_TRUE(before.save_file(manifest_path.c_str()));
        }
        pid_t child = fork();
        if (child == 0) {
            // Passes without end, the manifest saved after every file.
            debug_level = 0;
            kest_soundpack_updater updater;
            configure(updater, site);
            updater.set_save_interval(-1);
            for (;;) updater.run_once();
        }
        usleep(static_cast<useconds_t>(20 + random() % 400) * 1000);
        kill(child, SIGKILL);
        int status = 0;
        // Reaping the child first guarantees that it no longer writes to the directory during the
        // check.
        waitpid(child, &status, 0);
        expect_manifest_consistent(site);
    }
    // Without this the test could pass with each round ending at the missing-manifest return.
    EXPECT_TRUE(fs::exists(site.local() + "update_manifest.lst"));
}

// A server that sends the first kilobyte of each answer at once and the rest
// at a kilobyte a second: a download of a large file is under way for minutes.
const char* const slow_server = "limit_rate_after 1k; limit_rate 1k;";

bool download_under_way(const soundpack_site& site) {
    kest_file_info info;
    return kest_filename_get_file_info((site.local() + "tmp/update.tmp").c_str(), &info) && info.size > 0;
}

TEST(SoundpackUpdater, StopEndsTheStartDelayAndADownloadUnderWay) {
    soundpack_site site;
    // 4 MiB at one kilobyte a second would take over an hour, so the test can finish in time only
    // if stop() breaks off the transfer.
    site.add("music/long.ogg", std::string(4 << 20, 'm'));
    site.publish();
    ASSERT_TRUE(site.start_server(slow_server));
    log_capture log;
    debug_level = 1;
    {
        kest_soundpack_updater updater;
        configure(updater, site);
        updater.set_timing(3600 * 1000, 600, 21600);
        ASSERT_TRUE(updater.start());
        updater.stop();  // returns at once rather than after the hour
        EXPECT_FALSE(updater.running());
        EXPECT_EQ(updater.rounds_done(), 0);
    }
    kest_soundpack_updater updater;
    configure(updater, site);
    updater.set_timing(0, 600, 21600);
    ASSERT_TRUE(updater.start());
    ASSERT_TRUE(eventually([&] { return download_under_way(site); }));
    updater.stop();
    EXPECT_FALSE(updater.running());
    EXPECT_EQ(updater.rounds_done(), 1);
    EXPECT_FALSE(updater.last_round_worked());
    EXPECT_FALSE(fs::exists(site.local_file("music/long.ogg")));
    EXPECT_FALSE(fs::exists(site.local_file("tmp/update.tmp")));  // the cancelled download left nothing
    EXPECT_EQ(log.text().find("Soundpack update failed?"), std::string::npos) << log.text();
}

// Constructed in the child before the updater starts, so destroyed at exit
// after anything registered later: a thread still running then outlives the
// static objects it uses.
struct thread_gone_at_static_destruction {
    ~thread_gone_at_static_destruction() {
        // _exit() is used because exit() is already under way here; the 3 tells the parent which
        // check failed.
        if (kest_running_soundpack_updater()) _exit(3);
    }
};

TEST(SoundpackUpdater, AtExitTheThreadEndsBeforeStaticObjectsAreDestroyed) {
    soundpack_site site;
    site.add("music/long.ogg", std::string(4 << 20, 'm'));
    site.publish();
    ASSERT_TRUE(site.start_server(slow_server));
    for (bool mid_download : {false, true}) {
        SCOPED_TRACE(mid_download ? "exit during a download" : "exit during the start delay");
        // An empty directory makes each case start with the download still to do, and no temporary
        // file from the previous case can satisfy download_under_way().
        fs::remove_all(site.local());
        pid_t child = fork();
        if (child == 0) {
            setenv(kest_soundpack_host_variable, "127.0.0.1", 1);
            setenv(kest_soundpack_port_variable, std::to_string(site.port()).c_str(), 1);
            // A function-local static is constructed when control reaches it, so it exists in the
            // child and not in the parent.
            static thread_gone_at_static_destruction check;
            if (!kest_start_soundpack_updater(site.local_root().c_str())) _exit(4);
            if (mid_download && !eventually([&] { return download_under_way(site); })) _exit(5);
            // exit() rather than _exit(), because the exit handlers and static destructors are
            // what is being tested. It does not destroy automatic objects, so the child does not
            // tear down the parent's site.
            exit(0);
        }
        int status = -1;
        // WNOHANG turns a child that hangs in exit() into a failed expectation instead of a hung
        // test.
        bool ended = eventually([&] { return waitpid(child, &status, WNOHANG) == child; });
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        EXPECT_TRUE(ended) << "the process did not end";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "status " << status << " (3: the thread outlived exit's static destruction)";
    }
}

}  // namespace
