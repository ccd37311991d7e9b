// Directory, file-status and lock-file helpers.
//
// Paths use "/" as separator; "\" is accepted as one too. Nothing here logs
// on an ordinary failure: callers get false (and, where an error buffer is
// given, the path that failed) and report in their own words.
#pragma once

#include <cstdint>
#include <sys/types.h>

class kest_text_buffer;

// Creates every directory named before a separator ("a/b/c" creates "a" and
// "a/b", not "c": end directory paths with "/"). Existing directories are fine.
// On failure the directory that could not be made is appended to error (when given).
bool kest_recursive_mkdir(const char* path, mode_t mode, kest_text_buffer* error);

// Creates the directory (mode 0700) if needed and proves it writable by creating
// and deleting a scratch file in it. An empty path means the current directory.
// On failure the scratch file's path is appended to error (when given).
bool kest_create_and_check_writeable_directory(const char* path, kest_text_buffer* error);

struct kest_file_info {
    bool is_directory = false;
    bool is_regular_file = false;
    int64_t size = 0;               // bytes
    int64_t modification_time = 0;  // seconds since 1970
    int64_t access_time = 0;        // seconds since 1970
    int64_t status_change_time = 0; // seconds since 1970
};

// False when the path does not exist (or out is null, which is logged).
bool kest_filename_get_file_info(const char* path, kest_file_info* out);
// True when the path names an existing regular file (symbolic links followed).
bool kest_file_exists(const char* path);

// A held lock file: an open descriptor, or kest_invalid_lock_file.
using kest_lock_file_handle = int;
constexpr kest_lock_file_handle kest_invalid_lock_file = -1;

// Creates the file if needed and takes an exclusive write lock on its first
// 256 bytes without waiting. The lock belongs to this open file, so a second
// create of the same path fails even inside this process, as it does in any
// other process, until the first is released. Invalid handle when the file
// cannot be created or is locked by someone else.
kest_lock_file_handle kest_lock_file_create(const char* path);
// Unlocks and closes; true when the lock was released.
bool kest_lock_file_release(kest_lock_file_handle handle);
