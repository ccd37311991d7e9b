// A save replaces its target whole, and a successful one clears away the
// temporary files that saves killed long ago left beside the same target,
// and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "config/replacement_file.h"
#include "config_scratch.h"

namespace fs = std::filesystem;

namespace {

// The stream is a temporary that closes at the end of its statement, so the text is on disk before
// the time is set; a later write would make the file look new again.
void write_aged(const fs::path& path, const std::string& text, std::chrono::minutes age) {
    std::ofstream(path) << text;
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

}  // namespace

TEST_F(config_scratch, a_save_removes_only_its_own_old_leftover_temporary_files) {
    fs::path dir = fs::path(directory) / "char_configs";
    fs::create_directories(dir);
    using std::chrono::minutes;
    write_aged(dir / "Bob.cfg", "old", minutes(0));
    // Only this file meets all the conditions for removal: the target's own name, ".tmp-" with six
    // characters after it, and enough age. Each file below misses one of them, so the age limit
    // lies between 1 and 60 minutes.
    write_aged(dir / "Bob.cfg.tmp-Ab1xYz", "killed long ago", minutes(60));
    write_aged(dir / "Bob.cfg.tmp-Cd2wVu", "a save still writing", minutes(1));
    write_aged(dir / "Bob.cfg.backup", "the player's own copy", minutes(60));
    write_aged(dir / "Bob.cfg.tmp-Ab1xYz7", "not a temporary name", minutes(60));
    write_aged(dir / "Ann.cfg.tmp-Ab1xYz", "another file's leftover", minutes(60));

    kest_replacement_file out((dir / "Bob.cfg").c_str());
    ASSERT_NE(out.file(), nullptr);
    fputs("new", out.file());
    ASSERT_TRUE(out.commit(true));

    EXPECT_EQ(read_whole_file((dir / "Bob.cfg").string()), "new");
    EXPECT_FALSE(fs::exists(dir / "Bob.cfg.tmp-Ab1xYz"));
    for (const char* kept : {"Bob.cfg.tmp-Cd2wVu", "Bob.cfg.backup", "Bob.cfg.tmp-Ab1xYz7", "Ann.cfg.tmp-Ab1xYz"})
        EXPECT_TRUE(fs::exists(dir / kept)) << kept;
}

TEST_F(config_scratch, a_failed_save_leaves_the_target_and_no_temporary_file) {
    fs::path target = fs::path(directory) / "ormhold.cfg";
    write_aged(target, "old", std::chrono::minutes(0));
    {
        // The inner scope destroys the object before the checks, so they see the directory after
        // its clean-up.
        kest_replacement_file out(target.c_str());
        ASSERT_NE(out.file(), nullptr);
        fputs("half", out.file());
        EXPECT_FALSE(out.commit(false));
    }
    EXPECT_EQ(read_whole_file(target.string()), "old");
    int temporaries = 0;
    for (const auto& entry : fs::directory_iterator(directory))
        temporaries += entry.path().filename().string().rfind("ormhold.cfg.", 0) == 0;
    EXPECT_EQ(temporaries, 0);
}
