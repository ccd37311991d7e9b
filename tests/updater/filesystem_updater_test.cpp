#include <gtest/gtest.h>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/log_capture.h"
#include "support/text_helpers.h"
#include "updater/filesystem_updater.h"
#include "updater_test_site.h"

using namespace http_test;

namespace {

struct pass_log {
    std::string lines;
    static void line(void* user, const char* text) { static_cast<pass_log*>(user)->lines += std::string(text) + "\n"; }
};

class FilesystemUpdater : public ::testing::Test {
protected:
    // One pass as the updater thread runs it; the result of update().
    int32_t pass(bool verbose = false) {
        std::string L = site.local();
        mzu_filesystem_updater updater((L + "update_manifest.lst").c_str(), (L + "tmp/update.tmp").c_str(), L.c_str(),
                                       verbose);
        log = pass_log{};
        updater.set_callbacks(&log, pass_log::line, nullptr, nullptr);
        updater.set_port(site.port());
        updater.load_manifest((L + "update_manifest.lst").c_str());
        updater.load_exclude_list((L + "update_exclude.lst").c_str());
        int32_t result = updater.update("127.0.0.1", "/soundpack", "file_manifest_audio.txt.gz");
        updated = updater.files_updated();
        failed = updater.files_failed();
        to_update = updater.files_to_update();
        return result;
    }
    std::string local(const std::string& name) { return read_whole_file(site.local_file(name)); }
    // nginx logs a request just after answering it: count once the log has
    // stopped changing for a moment.
    size_t file_requests() {
        std::string log_text = site.server().access_log();
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::string again = site.server().access_log();
            if (again == log_text) break;
            log_text = again;
        }
        return count_of(log_text, "GET /soundpack/") - count_of(log_text, ".txt.gz");
    }

    soundpack_site site;
    pass_log log;
    int32_t updated = 0, failed = 0, to_update = 0;
};

TEST_F(FilesystemUpdater, FirstPassSecondPassAndChanges) {
    site.add("sfx/door open.ogg", "door sound");
    site.add("sfx/step.ogg", "step");
    site.add("music/theme.ogg", std::string(300000, 'm'));
    site.add("odd name %41?#.ogg", "escaped");
    site.publish();
    ASSERT_TRUE(site.start_server());

    ASSERT_EQ(pass(true), 0) << log.lines;
    EXPECT_EQ(updated, 4);
    EXPECT_EQ(local("sfx/door open.ogg"), "door sound");
    EXPECT_EQ(local("music/theme.ogg"), std::string(300000, 'm'));
    EXPECT_EQ(local("odd name %41?#.ogg"), "escaped");
    EXPECT_NE(log.lines.find("4 files to update."), std::string::npos);
    EXPECT_NE(log.lines.find("File 'sfx/step.ogg' missing, should update."), std::string::npos);
    mzu_file_manifest manifest;
    EXPECT_EQ(manifest.load_file((site.local() + "update_manifest.lst").c_str()), 4);

    // Nothing changed: only the list is fetched.
    size_t requests = file_requests();
    ASSERT_EQ(pass(true), 0);
    EXPECT_EQ(to_update, 0);
    EXPECT_EQ(file_requests(), requests);
    EXPECT_NE(log.lines.find("Everything appears to be up to date already."), std::string::npos);

    // Changed on the server with the same size, deleted or resized locally: fetched again.
    site.add("sfx/step.ogg", "STEP");
    site.publish();
    fs::remove(site.local_file("sfx/door open.ogg"));
    write_file(site.local_file("music/theme.ogg"), "user cut it short");
    ASSERT_EQ(pass(true), 0) << log.lines;
    EXPECT_EQ(updated, 3);
    EXPECT_EQ(local("sfx/step.ogg"), "STEP");
    EXPECT_EQ(local("sfx/door open.ogg"), "door sound");
    EXPECT_EQ(local("music/theme.ogg"), std::string(300000, 'm'));
    EXPECT_NE(log.lines.find("Previous        4, "), std::string::npos) << log.lines;
    EXPECT_FALSE(fs::exists(site.local_file("tmp/update.tmp")) && fs::file_size(site.local_file("tmp/update.tmp")) > 0);
}

TEST_F(FilesystemUpdater, ExcludedNamesAreNeverTouched) {
    site.add("mine.ogg", "server copy");
    site.add("gone.ogg", "server copy");
    site.add("other.ogg", "other");
    site.publish();
    ASSERT_TRUE(site.start_server());
    write_file(site.local_file("mine.ogg"), "my own sound");
    write_file(site.local_file("update_exclude.lst"), "# my sounds\n\n  mine.ogg\n\tgone.ogg\n");
    ASSERT_EQ(pass(), 0);
    EXPECT_EQ(updated, 1);
    EXPECT_EQ(local("mine.ogg"), "my own sound");
    EXPECT_FALSE(fs::exists(site.local_file("gone.ogg")));
    EXPECT_NE(log.lines.find("Skipping file 'mine.ogg'."), std::string::npos);
    EXPECT_NE(log.lines.find("Skipping file 'gone.ogg'."), std::string::npos);
}

TEST_F(FilesystemUpdater, FailedFilesDoNotFailThePassAndAreRetried) {
    site.add("a.ogg", "aaaa");
    site.add("b.ogg", "bbbb");
    site.add("c.ogg", "cccc");
    site.publish();
    site.remove("b.ogg");   // listed but missing
    site.add("c.ogg", "c");  // served shorter than the list says
    ASSERT_TRUE(site.start_server());
    ASSERT_EQ(pass(), 0) << log.lines;
    EXPECT_EQ(updated, 1);
    EXPECT_EQ(failed, 2);
    EXPECT_NE(log.lines.find("Unable to update file 'b.ogg' - download failed."), std::string::npos) << log.lines;
    EXPECT_NE(log.lines.find("Unable to update file 'c.ogg' - its size differs from the file list."), std::string::npos);
    EXPECT_FALSE(fs::exists(site.local_file("b.ogg")));
    EXPECT_FALSE(fs::exists(site.local_file("c.ogg")));
    mzu_file_manifest manifest;
    manifest.load_file((site.local() + "update_manifest.lst").c_str());
    EXPECT_EQ(manifest.count(), 1);

    site.add("b.ogg", "bbbb");
    site.publish();  // now lists c.ogg at its new size
    ASSERT_EQ(pass(), 0);
    EXPECT_EQ(updated, 2);
    EXPECT_EQ(local("b.ogg"), "bbbb");
    EXPECT_EQ(local("c.ogg"), "c");
}

TEST_F(FilesystemUpdater, ADownloadNeverBringsMoreThanTheListedSize) {
    site.add("announced.ogg", "1234");
    site.add("fine.ogg", "fine");
    site.publish();
    site.add("announced.ogg", std::string(300000, 'x'));  // the list still says 4 bytes
    ASSERT_TRUE(site.start_server());
    log_capture downloader_log;
    ASSERT_EQ(pass(), 0) << log.lines;
    EXPECT_EQ(updated, 1);
    EXPECT_EQ(failed, 1);
    // Refused at the headers: nothing of the body was written.
    EXPECT_NE(downloader_log.text().find("server announced 300000 bytes, more than the 4 expected.  Aborting download."),
              std::string::npos)
        << downloader_log.text();
    EXPECT_NE(log.lines.find("Unable to update file 'announced.ogg' - download failed."), std::string::npos) << log.lines;
    EXPECT_FALSE(fs::exists(site.local_file("announced.ogg")));
    EXPECT_FALSE(fs::exists(site.local_file("tmp/update.tmp")));
    EXPECT_EQ(local("fine.ogg"), "fine");
}

TEST_F(FilesystemUpdater, TheTemporaryFileIsNeverWrittenThroughASymbolicLink) {
    site.add("a.ogg", "downloaded");
    site.publish();
    ASSERT_TRUE(site.start_server());
    scratch_dir elsewhere;
    fs::path victim = elsewhere / "victim.txt";
    write_file(victim, "precious");
    fs::create_directories(site.local_file("tmp"));
    fs::create_symlink(victim, site.local_file("tmp/update.tmp"));
    ASSERT_EQ(pass(), 0) << log.lines;
    EXPECT_EQ(read_whole_file(victim), "precious");
    EXPECT_EQ(local("a.ogg"), "downloaded");
    EXPECT_FALSE(fs::is_symlink(site.local_file("tmp/update.tmp")));
}

TEST_F(FilesystemUpdater, NamesThatWouldLeaveTheDirectoryAreRefused) {
    site.add("fine.ogg", "fine");
    site.add("update_manifest.lst", "0123456789abcdef0123 1 evil.ogg\n");
    std::string h = "0123456789abcdef0123456789";
    site.publish_list_text(h + " 4 fine.ogg\n" + h + " 9 ../escape.ogg\n" + h + " 9 /etc/escape.ogg\n" + h +
                           " 9 a\\b.ogg\n" + h + " 33 update_manifest.lst\n" + h + " 9 tmp/update.tmp\n" + h +
                           " 9 download.lck\n" + h + " 9 TMP/update.tmp\n" + h + " 9 Update_Manifest.LST\n");
    ASSERT_TRUE(site.start_server());
    ASSERT_EQ(pass(), 0) << log.lines;
    EXPECT_EQ(updated, 1);
    EXPECT_EQ(local("fine.ogg"), "fine");
    EXPECT_EQ(count_of(log.lines, "Refusing file name '"), 8u) << log.lines;
    mzu_file_manifest manifest;
    EXPECT_EQ(manifest.load_file((site.local() + "update_manifest.lst").c_str()), 1);
    EXPECT_EQ(file_requests(), 1u);
}

TEST_F(FilesystemUpdater, PassFailures) {
    site.add("a.ogg", "a");
    ASSERT_TRUE(site.start_server());
    // No list on the server.
    EXPECT_EQ(pass(), mzu_filesystem_updater::result_no_remote_list);
    EXPECT_NE(log.lines.find("Error fetching update file 'file_manifest_audio.txt.gz' from remote server, aborting update."),
              std::string::npos);
    // A bad line fails the whole list; the manifest stays as it was.
    write_file(site.local_file("update_manifest.lst"), "# kept\n");
    site.publish_list_text("0123456789abcdef 1 a.ogg\nNOT A LINE\n");
    {
        log_capture quiet;
        EXPECT_EQ(pass(), mzu_filesystem_updater::result_no_remote_list);
    }
    EXPECT_EQ(local("update_manifest.lst"), "# kept\n");
    EXPECT_FALSE(fs::exists(site.local_file("a.ogg")));
}

TEST_F(FilesystemUpdater, ManifestThatCannotBeSavedFailsThePass) {
    site.add("a.ogg", "a");
    site.publish();
    ASSERT_TRUE(site.start_server());
    std::string L = site.local();
    log_capture quiet;
    mzu_filesystem_updater updater((L + "no such dir/update_manifest.lst").c_str(), (L + "tmp/update.tmp").c_str(),
                                   L.c_str(), false);
    updater.set_callbacks(&log, pass_log::line, nullptr, nullptr);
    updater.set_port(site.port());
    EXPECT_EQ(updater.update("127.0.0.1", "/soundpack", "file_manifest_audio.txt.gz"),
              mzu_filesystem_updater::result_manifest_not_saved);
    EXPECT_NE(log.lines.find("Error - unable to save manifest file.  Bailing out."), std::string::npos);
}

TEST(RemoteListWriter, ListsEveryFileWithItsHashAndSize) {
    scratch_dir tree;
    write_file(tree / "b/abc.ogg", "abc");
    write_file(tree / "a.ogg", "");
    write_file(tree / "update_manifest.lst", "not published");
    write_file(tree / "tmp/update.tmp", "not published");
    fs::path list = tree / "file_manifest_audio.txt.gz";
    std::string error;
    ASSERT_TRUE(kest_write_soundpack_file_list(tree.path().c_str(), list.c_str(), &error)) << error;
    ASSERT_TRUE(kest_write_soundpack_file_list(tree.path().c_str(), list.c_str(), &error)) << error;  // skips itself
    gzFile in = gzopen(list.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    char buffer[4096];
    int n = gzread(in, buffer, sizeof buffer);
    gzclose(in);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855 0 a.ogg\n"
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad 3 b/abc.ogg\n");
    EXPECT_FALSE(kest_write_soundpack_file_list((tree / "missing").c_str(), list.c_str(), &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
