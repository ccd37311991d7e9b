// The updater's record of the files it manages: names, hashes and sizes, in
// memory and in the manifest file "update_manifest.lst".
//
// The same line syntax serves the manifest file and the remote file list:
//   <hash> <size> <name>
// where the hash starts with 10 lower-case hexadecimal digits (the client
// never computes it, it only compares it as text), the size is a byte count
// of 0..2147483647 and the name is the rest of the line, inner and trailing
// blanks included, relative to the soundpack directory with "/" separators.
// Lines starting with "#" and blank lines are no entry.
#pragma once

#include <cstdint>
#include <string>

#include "core/pointer_map.h"

struct mzu_file_entry {
    std::string name;
    std::string hash;
    int32_t size = 0;  // bytes
    mzu_file_entry* next = nullptr;
};

// 1 with entry filled in; 0 for a comment or blank line; -1 for a syntax
// error, reported as "Syntax error in <source> - ..." and then the line.
int32_t parse_manifest_line(const char* source, const char* line, mzu_file_entry* entry);

// True when a name from the network may become a file under the soundpack
// directory: it stays inside (kest_name_stays_inside), has no empty or "."
// part, and is none of the updater's own files in any letter case
// ("download.lck", "update_exclude.lst", "update_manifest.lst" and its save's
// temporaries, anything under "tmp/").
bool mzu_managed_name_allowed(const char* name);

class mzu_file_manifest {
public:
    // Bytes of the longest manifest line read back; longer lines are bad lines.
    static constexpr int32_t line_buffer_size = 6144;

    mzu_file_manifest() = default;
    ~mzu_file_manifest() { clear(); }
    mzu_file_manifest(const mzu_file_manifest&) = delete;
    mzu_file_manifest& operator=(const mzu_file_manifest&) = delete;

    // Appends the file's entries in file order. The number of entries read,
    // or -1 when the file cannot be opened or holds a bad line (the entries
    // before that line stay).
    int32_t load_file(const char* path);
    // Drops every entry whose file (directory + "/" + name) is missing, not a
    // regular file or of another size. Returns the entries left.
    int32_t prune_missing(const char* directory);
    mzu_file_entry* find(const char* name) const;
    // Updates the entry of that name or puts a new one at the head.
    void set_entry(const char* name, const char* hash, int32_t size);
    // Writes the whole file to a temporary file and renames it into place, so
    // the manifest on disk is always complete. False (logged) when it could not.
    bool save_file(const char* path) const;

    mzu_file_entry* first() const { return head_; }
    int32_t count() const { return count_; }
    void clear();

private:
    void append(mzu_file_entry* entry);
    void add_to_map(mzu_file_entry* entry);

    mzu_file_entry* head_ = nullptr;
    mzu_file_entry* tail_ = nullptr;
    int32_t count_ = 0;
    kest_void_pointer_map by_name_;
};
