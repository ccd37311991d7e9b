// Fixed-capacity text buffers in which messages, paths and lines are built.
//
// Appends never fail: text past the capacity is silently dropped and the buffer
// counts as "overflowed" once its length reaches the capacity. The overflow is
// reported to the log when the buffer is cleared, reassigned or destroyed.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <ctime>

class kest_text_buffer {
public:
    kest_text_buffer(const kest_text_buffer&) = delete;
    kest_text_buffer& operator=(const kest_text_buffer&) = delete;

    const char* text() const { return text_; }
    int32_t length() const { return length_; }
    int32_t capacity() const { return capacity_; }
    bool overflowed() const { return length_ >= capacity_; }

    // A null text appends "(null)".
    kest_text_buffer& append(const char* text);
    kest_text_buffer& append(char c);
    kest_text_buffer& append_int(int32_t value);
    // printf-style append, cut at the capacity like every append.
    kest_text_buffer& append_printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    kest_text_buffer& append_vprintf(const char* format, va_list args);
    // Appends up to (not including) the first newline; returns the new length.
    int32_t append_line(const char* text);
    // The standard ctime text without its line end, or "ctime_s() failed".
    kest_text_buffer& append_ctime(time_t when);
    // count characters "0"-"9","a"-"v", each the top five bits of one step of the process-wide generator.
    kest_text_buffer& append_random_base32(int count);
    // count characters from 0-9 and a-z, avoiding the easily confused letters.
    kest_text_buffer& append_random_id_chars(int count);

    // Reports an overflow first, then empties the buffer.
    void clear();
    // clear() then append(); a null text leaves the buffer empty.
    kest_text_buffer& assign(const char* text);

protected:
    kest_text_buffer(char* storage, int32_t capacity);
    ~kest_text_buffer() = default;
    // Logs the overflow report; heap buffers hold secrets and never show their text.
    void report_overflow_if_needed() const;

    char* text_;
    int32_t capacity_;
    int32_t length_ = 0;
    bool secret_ = false;
};

// The ordinary buffer: 5999 characters plus terminator, never allocates.
class kest_string_buffer : public kest_text_buffer {
public:
    static constexpr int32_t buffer_capacity = 5999;

    kest_string_buffer() : kest_text_buffer(storage_, buffer_capacity) {}
    explicit kest_string_buffer(const char* text) : kest_string_buffer() { append(text); }
    // Reports an overflow, then writes "(dead)" over the start so late use shows it.
    ~kest_string_buffer();

private:
    char storage_[buffer_capacity + 1];
};

// Heap-backed buffer for sensitive text (keys, authentication): its storage is
// wiped before it is freed, and its overflow report never shows the text.
class kest_heap_string_buffer : public kest_text_buffer {
public:
    explicit kest_heap_string_buffer(int32_t capacity);
    ~kest_heap_string_buffer();
};
