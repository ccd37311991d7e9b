// Saves a file so that a crash or a full disk never leaves half of it: the
// text goes to a temporary file in the same directory, which is renamed over
// the target only when everything was written and flushed to the disk.
//
//   kest_replacement_file out("char_configs/Bob.cfg");
//   if (!out.file()) ...;          // the temporary file could not be created
//   ...write to out.file()...
//   if (!out.commit(writes_ok)) ...;  // nothing replaced; the old file stays
//
// Destroying it without a successful commit deletes the temporary file. A
// process killed mid-save cannot, so a successful commit also removes the
// target's temporary files that are more than ten minutes old.
#pragma once

#include <cstdio>
#include <string>

class kest_replacement_file {
public:
    explicit kest_replacement_file(const char* target_path);
    ~kest_replacement_file();
    kest_replacement_file(const kest_replacement_file&) = delete;
    kest_replacement_file& operator=(const kest_replacement_file&) = delete;

    // Open for binary writing, or null when the temporary file could not be made.
    FILE* file() const { return file_; }
    // Closes the temporary file and renames it over the target. writes_ok is
    // the caller's own verdict (for example an XML writer's write_failed());
    // when false, or when flushing, closing or renaming fails, the target is
    // left as it was and the result is false.
    bool commit(bool writes_ok);

private:
    void discard();

    std::string target_;
    std::string temporary_;
    FILE* file_ = nullptr;
};
