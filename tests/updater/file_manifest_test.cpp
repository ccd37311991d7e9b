/*
 * Checks how the updater's manifest is parsed, how its file names are filtered, and how it is
 * saved, loaded and pruned. Single lines and names are tried directly from tables of good and bad
 * input; the remaining tests fill mzu_file_manifest objects and work in a scratch directory of
 * their own. Tests that look for a logged message create a log_capture before the call that should
 * write it, since the capture redirects the log only from then on.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "http_test_servers.h"
#include "support/log_capture.h"
#include "support/text_helpers.h"
#include "updater/file_manifest.h"

using namespace http_test;

namespace {

const std::string hash20 = "0123456789abcdef0123";

TEST(FileManifest, LineSyntax) {
    // The result is 1 for an entry, 0 for a blank or comment line and -1 for a syntax error. The
    // capital A is refused because it falls within the first ten characters, while XYZ starts at
    // the eleventh. 2147483648 is one more than an int32_t holds. Blanks before a field are
    // skipped, but those after the name belong to it, so a line with only blanks after the size
    // has no name.
    struct { std::string line; int32_t result; std::string hash; int32_t size; std::string name; const char* error; } cases[] = {
        {hash20 + "   1234   sfx/door open.ogg", 1, hash20, 1234, "sfx/door open.ogg", ""},
        {" \t" + hash20 + " 5 trailing blanks  ", 1, hash20, 5, "trailing blanks  ", ""},
        {"0123456789XYZ 7 a", 1, "0123456789XYZ", 7, "a", ""},  // only the first ten are checked
        {"0123456789 0 empty.ogg", 1, "0123456789", 0, "empty.ogg", ""},
        {"# a comment", 0, "", 0, "", ""},
        {"", 0, "", 0, "", ""},
        {"   \t ", 0, "", 0, "", ""},
        {"01234A6789abcdef 5 a", -1, "", 0, "", " - bad or missing hash field for line:"},
        {"012345678 5 a", -1, "", 0, "", " - bad or missing hash field for line:"},
        {hash20, -1, "", 0, "", " - bad or missing file size for line:"},
        {hash20 + " big a", -1, "", 0, "", " - bad or missing file size for line:"},
        {hash20 + " -5 a", -1, "", 0, "", " - bad or missing file size for line:"},
        {hash20 + " 2147483648 a", -1, "", 0, "", " - bad or missing file size for line:"},
        {hash20 + " 12   ", -1, "", 0, "", " - missing file name for line:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A new capture for each row, so a message from an earlier row cannot satisfy this one.
        log_capture log;
        mzu_file_entry entry;
        EXPECT_EQ(parse_manifest_line("file manifest", c.line.c_str(), &entry), c.result);
        // The entry is compared only on success; the other rows promise nothing about its
        // contents.
        if (c.result == 1) {
            EXPECT_EQ(entry.hash, c.hash);
            EXPECT_EQ(entry.size, c.size);
            EXPECT_EQ(entry.name, c.name);
        }
        if (*c.error) {
            EXPECT_NE(log.text().find(std::string("Syntax error in file manifest") + c.error), std::string::npos) << log.text();
            EXPECT_NE(log.text().find(c.line + "\n"), std::string::npos);
        } else {
            // Blank and comment lines must pass silently, as good entries do.
            EXPECT_EQ(log.text(), "");
        }
    }
}

TEST(FileManifest, NamesFromTheNetworkStayInTheirDirectory) {
    // Dots are refused only when "." or ".." is a whole path component, so x..y.ogg and ...ogg are
    // accepted.
    for (const char* good : {"a.ogg", "sfx/door open.ogg", "music/x..y.ogg", "tmpfile.ogg", "sub/tmp/x.ogg", "...ogg"})
        EXPECT_TRUE(mzu_managed_name_allowed(good)) << good;
    for (const char* bad : {"", "/etc/passwd", "../x.ogg", "a/../../x.ogg", "a/..", "a\\b.ogg", "a/./b.ogg", "./tmp/update.tmp",
                            "a//b.ogg", "a/", "bell\x07.ogg", "cr\r", "tab\t.ogg", "del\x7f", "download.lck",
                            "update_manifest.lst", "update_exclude.lst", "tmp/update.tmp", "tmp/other", "tmp"})
        EXPECT_FALSE(mzu_managed_name_allowed(bad)) << bad;
}

TEST(FileManifest, NamesThatCollideWithTheUpdatersOwnFilesInAnyCaseAreRefused) {
    // On a case-insensitive file system these are the updater's files.
    for (const char* bad : {"TMP/update.tmp", "Tmp/Update.TMP", "tMp", "Download.LCK", "UPDATE_MANIFEST.LST",
                            "Update_Exclude.Lst", "update_manifest.lst.tmp-a1b2c3", "UPDATE_MANIFEST.LST.TMP-XYZ123"})
        EXPECT_FALSE(mzu_managed_name_allowed(bad)) << bad;
    // The updater's names are reserved at the top of the tree and as whole components: tmpx is not
    // tmp, and download.lck inside sfx is an ordinary file.
    for (const char* good : {"tmpx/a.ogg", "sfx/TMP/a.ogg", "sfx/download.lck", "Download.lck.ogg"})
        EXPECT_TRUE(mzu_managed_name_allowed(good)) << good;
}

TEST(FileManifest, SaveLoadRoundTripInTheExactFormat) {
    scratch_dir dir;
    mzu_file_manifest manifest;
    manifest.set_entry("first.ogg", "aaaaaaaaaaaaaaaaaaaaaaaa", 12);
    manifest.set_entry("sfx/door open.ogg", hash20.c_str(), 1234);
    manifest.set_entry("first.ogg", "bbbbbbbbbbbbbbbbbbbbbbbb", 13);  // updates in place
    ASSERT_EQ(manifest.count(), 2);
    fs::path path = dir / "update_manifest.lst";
    ASSERT_TRUE(manifest.save_file(path.c_str()));
    // A new entry goes to the head of the list, so the later sfx file is written first, and
    // updating first.ogg did not move it. The size is right-aligned in ten columns after one
    // space: 1234 has seven spaces before it, 13 has nine.
    EXPECT_EQ(read_whole_file(path),
              "# This is an automatically generated file - do not modify\n"
              "# It contains a list of the files currently managed by the\n"
              "# updater.  Changing or deleting it may cause your next\n"
              "# update to download far more things than it needs.\n"
              "\n" +
                  hash20 + "       1234 sfx/door open.ogg\n"
                           "bbbbbbbbbbbbbbbbbbbbbbbb         13 first.ogg\n");
    EXPECT_FALSE(fs::exists(dir / "update_manifest.lst.tmp"));
    // Looks at the whole directory, so a temporary file left behind under another name is caught
    // too.
    for (const auto& entry : fs::directory_iterator(dir.path())) EXPECT_EQ(entry.path().filename(), "update_manifest.lst");

    mzu_file_manifest loaded;
    EXPECT_EQ(loaded.load_file(path.c_str()), 2);
    ASSERT_NE(loaded.first(), nullptr);
    EXPECT_EQ(loaded.first()->name, "sfx/door open.ogg");  // file order kept
    const mzu_file_entry* first = loaded.find("first.ogg");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->hash, "bbbbbbbbbbbbbbbbbbbbbbbb");
    EXPECT_EQ(first->size, 13);
    EXPECT_EQ(loaded.find("First.ogg"), nullptr);  // names are case-sensitive
}

TEST(FileManifest, ShortHashIsReportedAndKept) {
    scratch_dir dir;
    log_capture log;
    mzu_file_manifest manifest;
    // Twelve characters are enough for the parser, which checks ten, but too few for save_file to
    // stay quiet. The entry is still written and must load again unchanged.
    manifest.set_entry("short.ogg", "0123456789ab", 3);
    ASSERT_TRUE(manifest.save_file((dir / "m.lst").c_str()));
    EXPECT_NE(log.text().find("Error in mzu_file_manifest::save_file(), file 'short.ogg' had short hash len of 12."),
              std::string::npos)
        << log.text();
    mzu_file_manifest loaded;
    EXPECT_EQ(loaded.load_file((dir / "m.lst").c_str()), 1);
    EXPECT_EQ(loaded.find("short.ogg")->hash, "0123456789ab");
}

TEST(FileManifest, FailedLoadsAndSaves) {
    scratch_dir dir;
    log_capture log;
    mzu_file_manifest manifest;
    EXPECT_EQ(manifest.load_file((dir / "none.lst").c_str()), -1);
    // One bad line makes the whole load report -1, even with good lines on both sides of it.
    write_file(dir / "bad.lst", hash20 + " 1 good.ogg\nnot a line\n" + hash20 + " 2 after.ogg\n");
    EXPECT_EQ(manifest.load_file((dir / "bad.lst").c_str()), -1);
    write_file(dir / "long.lst", hash20 + " 1 " + std::string(7000, 'n') + "\n");
    // A separate manifest, so that a count of 0 shows the over-long line was not stored with a
    // shortened name.
    mzu_file_manifest long_one;
    EXPECT_EQ(long_one.load_file((dir / "long.lst").c_str()), -1);
    EXPECT_EQ(long_one.count(), 0);

    std::string missing_dir = (dir / "no/such/dir/m.lst").string();
    EXPECT_FALSE(manifest.save_file(missing_dir.c_str()));
    EXPECT_NE(log.text().find("Error in mzu_file_manifest::save_file() - unable to save file '" + missing_dir + "'."),
              std::string::npos);
}

TEST(FileManifest, PruneDropsMissingAndChangedFiles) {
    scratch_dir dir;
    write_file(dir / "kept.ogg", "1234");
    write_file(dir / "sub/kept too.ogg", "12");
    write_file(dir / "resized.ogg", "123456");
    fs::create_directories(dir / "a directory.ogg");
    mzu_file_manifest manifest;
    // The hash is made up and does not belong to the contents, yet the entry must survive: pruning
    // goes by presence and size. resized.ogg has 6 bytes against the 4 listed, and a directory
    // does not count as a file even at size 0.
    manifest.set_entry("kept.ogg", hash20.c_str(), 4);
    manifest.set_entry("sub/kept too.ogg", hash20.c_str(), 2);
    manifest.set_entry("resized.ogg", hash20.c_str(), 4);
    manifest.set_entry("deleted.ogg", hash20.c_str(), 1);
    manifest.set_entry("a directory.ogg", hash20.c_str(), 0);
    // Returns how many entries are left, not how many were dropped: 5 listed, 3 dropped, 2 left.
    // The three dropped were added last and so stand at the head, which means the start of the
    // list has to move as well.
    EXPECT_EQ(manifest.prune_missing(dir.path().c_str()), 2);
    EXPECT_NE(manifest.find("kept.ogg"), nullptr);
    EXPECT_NE(manifest.find("sub/kept too.ogg"), nullptr);
    for (const char* gone : {"resized.ogg", "deleted.ogg", "a directory.ogg"}) EXPECT_EQ(manifest.find(gone), nullptr);
    int listed = 0;
    // Follows the links themselves, so a wrong chain shows even if the returned count is right.
    for (const mzu_file_entry* e = manifest.first(); e; e = e->next) ++listed;
    EXPECT_EQ(listed, 2);
    manifest.set_entry("new.ogg", hash20.c_str(), 1);  // the list still links correctly after removals
    EXPECT_EQ(manifest.first()->name, "new.ogg");
    EXPECT_EQ(manifest.count(), 3);
}

}  // namespace
