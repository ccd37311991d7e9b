#include "core/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/notify.h"
#include "core/string_buffer.h"

namespace {
bool is_separator(char c) { return c == '/' || c == '\\'; }

bool make_one_directory(const char* path, mode_t mode) {
    if (mkdir(path, mode) == 0) return true;
    if (errno != EEXIST) return false;
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

bool kest_recursive_mkdir(const char* path, mode_t mode, kest_text_buffer* error) {
    if (!path) {
        library_code_notify("Error in kest_recursive_mkdir(), NULL path.", KEST_NOTIFY_SANITY, KEST_AREA_CORE);
        return false;
    }
    kest_string_buffer built;
    const char* p = path;
    // An absolute path starts at the root, which always exists.
    if (is_separator(*p)) {
        built.append('/');
        while (is_separator(*p)) ++p;
    }
    while (*p) {
        const char* end = p;
        while (*end && !is_separator(*end)) ++end;
        if (!*end) break;  // the last part, after the last separator, is not a directory to make
        if (end > p) {
            for (const char* c = p; c < end; ++c) built.append(*c);
            if (built.overflowed() || !make_one_directory(built.text(), mode)) {
                if (error) error->append(built.text());
                return false;
            }
            built.append('/');
        }
        p = end + 1;
    }
    return true;
}

bool kest_create_and_check_writeable_directory(const char* path, kest_text_buffer* error) {
    if (!path) {
        library_code_notify("Error in kest_create_and_check_writeable_directory(), NULL path.", KEST_NOTIFY_SANITY,
                            KEST_AREA_CORE);
        return false;
    }
    kest_string_buffer scratch;
    if (*path) {
        scratch.append(path).append('/');
        // A failure here shows up as the scratch file failing below.
        kest_recursive_mkdir(scratch.text(), 0700, nullptr);
    }
    scratch.append("xx").append_random_base32(6).append(".qqq");
    // O_EXCL: never write through a link or over a file someone else left there.
    int fd = scratch.overflowed() ? -1 : open(scratch.text(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) error->append(scratch.text());
        return false;
    }
    close(fd);
    unlink(scratch.text());
    return true;
}

bool kest_filename_get_file_info(const char* path, kest_file_info* out) {
    if (!out) {
        library_code_notify("Error in kest_filename_get_file_info(), NULL dest.", KEST_NOTIFY_SANITY, KEST_AREA_CORE);
        return false;
    }
    struct stat st;
    if (!path || stat(path, &st) != 0) return false;
    out->is_directory = S_ISDIR(st.st_mode);
    out->is_regular_file = S_ISREG(st.st_mode);
    out->size = static_cast<int64_t>(st.st_size);
    out->modification_time = static_cast<int64_t>(st.st_mtime);
    out->access_time = static_cast<int64_t>(st.st_atime);
    out->status_change_time = static_cast<int64_t>(st.st_ctime);
    return true;
}

bool kest_file_exists(const char* path) {
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

namespace {
// Open-file-description locks conflict between two opens in one process too;
// plain process locks are the fallback where they are missing.
#ifdef F_OFD_SETLK
constexpr int lock_command = F_OFD_SETLK;
#else
constexpr int lock_command = F_SETLK;
#endif

bool set_lock(int fd, short type) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 256;
    return fcntl(fd, lock_command, &lock) == 0;
}
}  // namespace

kest_lock_file_handle kest_lock_file_create(const char* path) {
    if (!path) return kest_invalid_lock_file;
    int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return kest_invalid_lock_file;
    if (!set_lock(fd, F_WRLCK)) {
        close(fd);
        return kest_invalid_lock_file;
    }
    // Emptied only once held, so a holder's file is never touched; stale content is harmless.
    int emptied = ftruncate(fd, 0);
    (void)emptied;
    return fd;
}

bool kest_lock_file_release(kest_lock_file_handle handle) {
    if (handle < 0) return false;
    bool unlocked = set_lock(handle, F_UNLCK);
    bool closed = close(handle) == 0;
    return unlocked && closed;
}
