// The debug log: one unbuffered, allocation-free, lock-free file writer for
// the whole process, safe from any thread and from error paths.
//
// Callers test debug_level themselves before printing:
//   if (debug_level >= 2) debug_printf("...\n");
// Level 1 (default) errors and warnings, 2 trace, 3 verbose. Values above 3
// behave like 3 and negative values like 0; nothing clamps the value.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/string_buffer.h"

// Read on every thread that logs (the updater, name lookups) and changed by
// the player's debug command, so it is atomic.
extern std::atomic<int32_t> debug_level;

class kest_signal_safe_logfile {
public:
    // A null name means standard output. The file starts empty: what an
    // earlier run left in it is cut away.
    bool open(const char* name);
    bool open_stdout();
    // Writes the text with one write call; with nothing open, standard output is opened first.
    bool write(const char* text);
    void close();

    bool is_open() const { return handle >= 0; }
    const char* file_name() const { return name.length() ? name.text() : nullptr; }

    bool announce = true;

private:
    friend class kest_logfile_test_access;  // sets the nesting depth in tests
    int handle = -1;
    std::atomic<int32_t> depth{0};
    bool write_failed = false;
    bool is_stdout = false;
    kest_string_buffer name;
};

kest_signal_safe_logfile& kest_debug_logfile();

// Formats into a 10240-byte stack buffer (cut at 10239 characters) and writes it as is.
bool debug_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool debug_log_open(const char* file_name);
bool debug_log_close();
const char* debug_log_name();
bool debug_log_is_open();
bool debug_log_write(const char* text);
// "YYYYMMDDhhmmss: text\n" in local time.
bool debug_log_stamped(const char* text);
bool debug_log_stamped_tag(const char* tag, const char* text);
