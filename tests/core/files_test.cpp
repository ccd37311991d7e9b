/*
 * Tests the file helpers on a real file system: directory creation, the writeability check, file
 * information and lock files. Each test works inside its own scratch_dir, whose destructor removes
 * the tree, so tests leave nothing for one another. Failures are checked through the return value
 * together with the error buffer or the captured log.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/files.h"
#include "core/string_buffer.h"
#include "support/log_capture.h"

namespace {
// A fresh scratch directory per test, removed with everything in it.
class scratch_dir {
public:
    scratch_dir() {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/ormhold_files_XXXXXX";
        path_ = mkdtemp(name);
    }
    ~scratch_dir() {
        std::string cmd = "rm -rf '" + path_ + "'";
        // A fatal ASSERT cannot be used in a destructor, so a failed removal is reported with
        // EXPECT.
        EXPECT_EQ(system(cmd.c_str()), 0);
    }
    std::string operator/(const std::string& rest) const { return path_ + "/" + rest; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int entries_in(const std::string& dir) {
    int n = 0;
    DIR* d = opendir(dir.c_str());
    // A directory that cannot be opened gives a null handle and counts as 0 entries, so callers
    // should check that it exists first.
    while (dirent* e = d ? readdir(d) : nullptr) {
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++n;
    }
    if (d) closedir(d);
    return n;
}
}  // namespace

TEST(recursive_mkdir, creates_directories_before_each_separator_only) {
    scratch_dir dir;
    // The last component has no separator after it and is treated as a file name, so "c" is not
    // created. A trailing slash, as in "rel/x/" below, makes the last one a directory too.
    ASSERT_TRUE(kest_recursive_mkdir((dir / "a/b/c").c_str(), 0700, nullptr));
    EXPECT_TRUE(is_directory(dir / "a"));
    EXPECT_TRUE(is_directory(dir / "a/b"));
    EXPECT_FALSE(is_directory(dir / "a/b/c"));
    // Existing directories, doubled and backslash separators are all fine.
    EXPECT_TRUE(kest_recursive_mkdir((dir / "a//b\\d/").c_str(), 0700, nullptr));
    EXPECT_TRUE(is_directory(dir / "a/b/d"));

    // A relative path works from the current directory.
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // The current directory belongs to the whole process. The check after this is an EXPECT, so
    // that the test still reaches the chdir back when it fails.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    EXPECT_TRUE(kest_recursive_mkdir("rel/x/", 0700, nullptr));
    EXPECT_EQ(chdir(here), 0);
    EXPECT_TRUE(is_directory(dir / "rel/x"));
}

TEST(recursive_mkdir, failure_names_the_directory_that_could_not_be_made) {
    scratch_dir dir;
    std::ofstream(dir / "plain_file") << "x";
    kest_string_buffer error;
    EXPECT_FALSE(kest_recursive_mkdir((dir / "plain_file/sub/").c_str(), 0700, &error));
    // A regular file stands where the first directory is needed, so the error names that path,
    // without its trailing separator, and not the deeper "sub".
    EXPECT_EQ(std::string(error.text()), dir / "plain_file");

    log_capture log;
    EXPECT_FALSE(kest_recursive_mkdir(nullptr, 0700, nullptr));
    EXPECT_EQ(log.text(), "kest_core.sanity Error in kest_recursive_mkdir(), NULL path.\n");
}

TEST(writeable_directory, creates_the_directory_and_leaves_no_scratch_file) {
    scratch_dir dir;
    kest_string_buffer error;
    EXPECT_TRUE(kest_create_and_check_writeable_directory((dir / "new/deeper").c_str(), &error));
    EXPECT_TRUE(is_directory(dir / "new/deeper"));
    EXPECT_EQ(entries_in(dir / "new/deeper"), 0);
    EXPECT_EQ(error.length(), 0);

    log_capture log;
    EXPECT_FALSE(kest_create_and_check_writeable_directory(nullptr, nullptr));
    EXPECT_NE(log.text().find("Error in kest_create_and_check_writeable_directory(), NULL path."), std::string::npos);
}

TEST(writeable_directory, unusable_directory_fails_with_the_scratch_path) {
    scratch_dir dir;
    std::ofstream(dir / "plain_file") << "x";
    kest_string_buffer error;
    EXPECT_FALSE(kest_create_and_check_writeable_directory((dir / "plain_file").c_str(), &error));
    std::string failed = error.text();
    std::string stem = dir / "plain_file/xx";
    // rfind with position 0 matches only at the start. The whole name is the stem ending in "xx",
    // six varying characters and ".qqq", hence the 6 + 4 in the size.
    EXPECT_EQ(failed.rfind(stem, 0), 0u) << failed;
    EXPECT_EQ(failed.size(), stem.size() + 6 + 4);
    EXPECT_EQ(failed.substr(failed.size() - 4), ".qqq");
}

TEST(file_info, kinds_sizes_and_missing_files) {
    scratch_dir dir;
    std::ofstream(dir / "five") << "12345";
    kest_file_info info;
    ASSERT_TRUE(kest_filename_get_file_info((dir / "five").c_str(), &info));
    EXPECT_TRUE(info.is_regular_file);
    EXPECT_FALSE(info.is_directory);
    EXPECT_EQ(info.size, 5);
    EXPECT_GT(info.modification_time, 1600000000);

    ASSERT_TRUE(kest_filename_get_file_info(dir.path().c_str(), &info));
    EXPECT_TRUE(info.is_directory);
    EXPECT_FALSE(info.is_regular_file);
    EXPECT_FALSE(kest_filename_get_file_info((dir / "missing").c_str(), &info));

    EXPECT_TRUE(kest_file_exists((dir / "five").c_str()));
    // A directory does not count as an existing file here, although kest_filename_get_file_info
    // succeeds on it.
    EXPECT_FALSE(kest_file_exists(dir.path().c_str()));
    EXPECT_FALSE(kest_file_exists((dir / "missing").c_str()));

    log_capture log;
    EXPECT_FALSE(kest_filename_get_file_info((dir / "five").c_str(), nullptr));
    EXPECT_EQ(log.text(), "kest_core.sanity Error in kest_filename_get_file_info(), NULL dest.\n");
}

namespace {
// Asks a child process whether it can take the lock; true when it could.
bool other_process_can_lock(const std::string& path) {
    pid_t child = fork();
    if (child == 0) {
        kest_lock_file_handle h = kest_lock_file_create(path.c_str());
        // _exit skips the exit handlers and the flushing of stdio buffers inherited from the
        // parent, so test output is not written twice. A lock the child took ends with the
        // process.
        _exit(h == kest_invalid_lock_file ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child that was killed by a signal counts as unable to lock.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}  // namespace

TEST(lock_file, held_lock_excludes_other_processes_and_other_opens) {
    scratch_dir dir;
    std::string path = dir / "download.lck";
    kest_lock_file_handle held = kest_lock_file_create(path.c_str());
    ASSERT_NE(held, kest_invalid_lock_file);
    EXPECT_FALSE(other_process_can_lock(path));
    // A second open in the same process is refused too, which ordinary POSIX fcntl record locks
    // would not do, since they belong to the process.
    EXPECT_EQ(kest_lock_file_create(path.c_str()), kest_invalid_lock_file);

    EXPECT_TRUE(kest_lock_file_release(held));
    EXPECT_TRUE(other_process_can_lock(path));
    kest_lock_file_handle again = kest_lock_file_create(path.c_str());
    EXPECT_NE(again, kest_invalid_lock_file);
    EXPECT_TRUE(kest_lock_file_release(again));

    EXPECT_FALSE(kest_lock_file_release(kest_invalid_lock_file));
    // Creating a lock file does not create the directories above it.
    EXPECT_EQ(kest_lock_file_create((dir / "no/such/dir.lck").c_str()), kest_invalid_lock_file);
}
