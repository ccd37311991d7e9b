#include "config/replacement_file.h"

#include <cstdlib>
#include <unistd.h>
#include <vector>

kest_replacement_file::kest_replacement_file(const char* target_path) : target_(target_path ? target_path : "") {
    if (target_.empty()) return;
    std::string pattern = target_ + ".XXXXXX";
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
    bool ok = writes_ok && fflush(file_) == 0 && fsync(fileno(file_)) == 0;
    ok = fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (ok && rename(temporary_.c_str(), target_.c_str()) == 0) {
        temporary_.clear();
        return true;
    }
    discard();
    return false;
}
