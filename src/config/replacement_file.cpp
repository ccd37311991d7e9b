/*
 * Writes to a temporary file beside the target and renames it into place. The constructor creates
 * and opens it; commit flushes, closes and renames; discard, run by the destructor and by a failed
 * commit, closes and deletes what is left. A null file_ means nothing is left to close, an empty
 * temporary_ nothing to delete.
 */
#include "config/replacement_file.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

// Temporary files are "<target>.tmp-" and six characters from mkstemp.
constexpr const char* temporary_infix = ".tmp-";
constexpr size_t temporary_suffix_length = 6;
// No save takes this long, so a temporary file this old was left by a save
// that was killed before it could rename or delete it.
constexpr auto stale_after = std::chrono::minutes(10);

// Matches by prefix and exact length: for "a.cfg" the prefix "a.cfg.tmp-" has 10 characters, so
// only names of 16 qualify. Errors end the listing or skip the entry and do not affect the save.
void remove_stale_temporaries(const std::string& target) {
    namespace fs = std::filesystem;
    fs::path path(target);
    fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    const std::string prefix = path.filename().string() + temporary_infix;
    const auto now = fs::file_time_type::clock::now();
    std::error_code listing;
    for (fs::directory_iterator entry(dir, listing), end; !listing && entry != end; entry.increment(listing)) {
        std::string name = entry->path().filename().string();
        if (name.size() != prefix.size() + temporary_suffix_length || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::error_code error;
        auto written = fs::last_write_time(entry->path(), error);
        if (!error && now - written > stale_after) fs::remove(entry->path(), error);
    }
}

}  // namespace

kest_replacement_file::kest_replacement_file(const char* target_path) : target_(target_path ? target_path : "") {
    if (target_.empty()) return;
    std::string pattern = target_ + temporary_infix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    int fd = mkstemp(name.data());
    if (fd < 0) return;
    temporary_ = name.data();
    file_ = fdopen(fd, "wb");
    if (!file_) {
        ::close(fd);
        unlink(temporary_.c_str());
        temporary_.clear();
    }
}

kest_replacement_file::~kest_replacement_file() { discard(); }

void kest_replacement_file::discard() {
    if (file_) fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
}

bool kest_replacement_file::commit(bool writes_ok) {
    if (!file_) return false;
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    bool ok = writes_ok && fflush(file_) == 0 && fsync(fileno(file_)) == 0;
    // fclose stands first so that it runs even when ok is already false.
    ok = fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (ok && rename(temporary_.c_str(), target_.c_str()) == 0) {
        temporary_.clear();
        remove_stale_temporaries(target_);
        return true;
    }
    discard();
    return false;
}
