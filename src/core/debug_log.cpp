/*
 * Keeps one process-wide logfile on a raw file descriptor, with formatted and time-stamped helpers
 * that all end in kest_signal_safe_logfile::write(). Opening a file closes the one before it, and
 * writing with nothing open falls back to stdout. The handle, the stdout flag and the name
 * describe the same target and are reset together by close().
 */
#include "core/debug_log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "core/notify.h"

std::atomic<int32_t> debug_level{1};

// Built on first use, so code that logs during static initialisation finds it ready.
kest_signal_safe_logfile& kest_debug_logfile() {
    static kest_signal_safe_logfile logfile;
    return logfile;
}

// One ::write may take only part of the text, so the loop goes on from where it stopped. An
// interrupting signal means a retry; after another error, part of the text may already be out.
static bool write_all(int fd, const char* text) {
    size_t left = strlen(text);
    while (left > 0) {
        ssize_t n = ::write(fd, text, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool kest_signal_safe_logfile::open(const char* new_name) {
    if (!new_name) return open_stdout();

    bool had_handle = handle >= 0;
    bool old_was_stdout = is_stdout;
    // Copied because close() clears the name and the redirect notice below still quotes it.
    kest_string_buffer old_name(name.text());
    if (had_handle) {
        if (announce) {
            kest_string_buffer msg;
            msg.append("(warning - opening new logfile '").append(new_name).append("', automatically closing this one)\n");
            write_all(handle, msg.text());
        }
        close();
    }

    // Cut at once: a new session's lines must not lie over an older one's remains.
    int fd = ::open(new_name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // The previous log is already closed here, so a failure leaves none open and the next write()
    // turns to stdout.
    if (fd < 0) return false;
    handle = fd;
    is_stdout = false;

    if (announce && had_handle) {
        kest_string_buffer msg;
        if (old_was_stdout)
            msg.append("(warning - output redirected from previously opened stdout)\n");
        else
            msg.append("(warning - output redirected from previous logfile '").append(old_name.text()).append("')\n");
        write_all(handle, msg.text());
    }
    name.assign(new_name);
    return true;
}

bool kest_signal_safe_logfile::open_stdout() {
    close();
    // Fails when descriptor 1 is closed, in which case the log stays without a handle.
    if (fcntl(STDOUT_FILENO, F_GETFD) < 0) return false;
    handle = STDOUT_FILENO;
    is_stdout = true;
    return true;
}

void kest_signal_safe_logfile::close() {
    // Stdout is let go but not closed, since the rest of the process shares it.
    if (handle >= 0 && !is_stdout) ::close(handle);
    handle = -1;
    is_stdout = false;
    name.clear();
}

bool kest_signal_safe_logfile::write(const char* text) {
    if (handle < 0) {
        if (!open_stdout()) return false;
        if (announce) write_all(handle, "(warning - auto open of stdout for logging)\n");
    }

    // Bounds the recursion that arises if the notifier logs through this same file. Level 25
    // reports and still writes; a write nested in that report arrives at level 26 and returns
    // false.
    int32_t level = ++depth;
    if (level == 25)
        library_code_notify("Error in kest_signal_safe_logfile::write(), recursion limiter triggered.",
                            KEST_NOTIFY_SOFTFAIL, KEST_AREA_SIGSAFE_LOGFILE);
    if (level >= 26) {
        --depth;
        return false;
    }

    bool ok = handle >= 0 && write_all(handle, text ? text : "(null)");
    if (ok) {
        write_failed = false;
    } else if (!write_failed) {
        // Set before notifying, so a nested write that fails as well does not report again. The
        // next success re-arms the report.
        write_failed = true;
        library_code_notify("Error in kest_signal_safe_logfile::write(), write failed.",
                            KEST_NOTIFY_SOFTFAIL, KEST_AREA_SIGSAFE_LOGFILE);
    }
    --depth;
    return ok;
}

bool debug_printf(const char* format, ...) {
    char buf[10240];
    va_list args;
    va_start(args, format);
    // Output longer than 10239 characters is cut off there.
    vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return kest_debug_logfile().write(buf);
}

bool debug_log_open(const char* file_name) {
    bool ok = kest_debug_logfile().open(file_name);
    // Also runs after a failed open, where write() sends the stamp to stdout.
    debug_log_stamped("Opening logfile.");
    return ok;
}

bool debug_log_close() {
    kest_signal_safe_logfile& log = kest_debug_logfile();
    if (!log.is_open()) return false;
    // Stamped while the file is still open; after close() the write would open stdout instead. The
    // is_open() test above prevents the same thing.
    debug_log_stamped("Closing logfile.");
    log.close();
    return true;
}

const char* debug_log_name() { return kest_debug_logfile().file_name(); }

bool debug_log_is_open() { return kest_debug_logfile().is_open(); }

bool debug_log_write(const char* text) { return kest_debug_logfile().write(text); }

static void append_stamp(kest_string_buffer& out) {
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so a tm_mon of 2 prints as 03.
    out.append_printf("%04d%02d%02d%02d%02d%02d: ", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                      local.tm_hour, local.tm_min, local.tm_sec);
}

// Stamp, text and line end are joined first, so the line goes out in a single write() call.
bool debug_log_stamped(const char* text) {
    kest_string_buffer line;
    append_stamp(line);
    line.append(text).append('\n');
    return debug_log_write(line.text());
}

bool debug_log_stamped_tag(const char* tag, const char* text) {
    kest_string_buffer line;
    append_stamp(line);
    line.append(tag).append(' ').append(text).append('\n');
    return debug_log_write(line.text());
}
