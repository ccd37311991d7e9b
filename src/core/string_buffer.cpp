/*
 * Builds text in place in storage the derived class supplies, dropping what does not fit. The
 * appends keep length_ at or below capacity_ and a terminator at text_[length_], so text() is a
 * complete string after each call. A length that reaches capacity_ is itself the overflow mark,
 * and clear() and the two destructors report it before the text is lost. The report is built in a
 * second buffer and sent to the log.
 */
#include "core/string_buffer.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/notify.h"
#include "core/random.h"

kest_text_buffer::kest_text_buffer(char* storage, int32_t capacity)
    : text_(storage), capacity_(capacity) {
    // Storage must hold capacity + 1 bytes, because the terminator may sit at text_[capacity_].
    text_[0] = 0;
}

kest_text_buffer& kest_text_buffer::append(const char* text) {
    if (!text) text = "(null)";
    while (*text && length_ < capacity_) text_[length_++] = *text++;
    text_[length_] = 0;
    return *this;
}

kest_text_buffer& kest_text_buffer::append(char c) {
    if (length_ < capacity_) {
        text_[length_++] = c;
        text_[length_] = 0;
    }
    return *this;
}

kest_text_buffer& kest_text_buffer::append_int(int32_t value) {
    char digits[16];
    int n = 0;
    // Work in unsigned so the most negative value prints correctly.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        // Digits come out lowest first, so 42 is stored as 2, 4 and then read back from the end.
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0) append('-');
    while (n) append(digits[--n]);
    return *this;
}

kest_text_buffer& kest_text_buffer::append_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    append_vprintf(format, args);
    va_end(args);
    return *this;
}

kest_text_buffer& kest_text_buffer::append_vprintf(const char* format, va_list args) {
    if (length_ >= capacity_) return *this;
    int room = capacity_ - length_ + 1;
    int wanted = vsnprintf(text_ + length_, static_cast<size_t>(room), format, args);
    if (wanted < 0) {
        text_[length_] = 0;
        return *this;
    }
    // vsnprintf returns the length it wanted, not what it wrote. With capacity 10 and length 7,
    // room is 4; a 6-character result stores 3 and length_ becomes 10.
    length_ += wanted < room ? wanted : room - 1;
    text_[length_] = 0;
    return *this;
}

int32_t kest_text_buffer::append_line(const char* text) {
    if (!text) return length_;
    while (*text && *text != '\n' && length_ < capacity_) text_[length_++] = *text++;
    text_[length_] = 0;
    return length_;
}

kest_text_buffer& kest_text_buffer::append_ctime(time_t when) {
    char buf[64];
    if (!ctime_r(&when, buf)) return append("ctime_s() failed");
    buf[63] = 0;
    for (int i = 0; buf[i]; ++i) {
        if (buf[i] == '\n' || buf[i] == '\r') break;
        append(buf[i]);
    }
    return *this;
}

kest_text_buffer& kest_text_buffer::append_random_base32(int count) {
    for (int i = 0; i < count; ++i) {
        uint32_t v = kest_random_next() >> 27;
        append(static_cast<char>(v < 10 ? '0' + v : 'a' + (v - 10)));
    }
    return *this;
}

kest_text_buffer& kest_text_buffer::append_random_id_chars(int count) {
    char previous = 0;
    for (int i = 0; i < count; ++i) {
        uint32_t d = ((kest_random_next() >> 16) * 36u) >> 16;
        char c = static_cast<char>(d < 10 ? '0' + d : 'a' + (d - 10));
        if (c == 'h') c = 'i';
        else if (c == 'j') c = 'k';
        else if (c == 's') c = 't';
        else if (c == 'g' && previous == 'g') c = 'l';
        append(c);
        // Holds the letter after replacement, so three g in a row come out as g, l, g.
        previous = c;
    }
    return *this;
}

void kest_text_buffer::report_overflow_if_needed() const {
    // Text that fits exactly counts as an overflow too, since dropped text leaves no other trace.
    if (length_ < capacity_) return;
    // At most 100 characters are copied into it, so this buffer cannot overflow and report in
    // turn.
    kest_string_buffer report;
    if (secret_) {
        report.append("String Buffer overflow in a protected buffer, text not shown.");
    } else {
        report.append("String Buffer overflow, first few chars were ->");
        for (int i = 0; i < 100 && text_[i]; ++i) {
            unsigned char c = static_cast<unsigned char>(text_[i]);
            report.append(c >= 32 && c <= 126 ? static_cast<char>(c) : '.');
        }
        report.append("<-");
    }
    library_code_notify(report.text(), KEST_NOTIFY_SOFTFAIL, KEST_AREA_CORE);
}

void kest_text_buffer::clear() {
    report_overflow_if_needed();
    length_ = 0;
    text_[0] = 0;
}

kest_text_buffer& kest_text_buffer::assign(const char* text) {
    // Empties the buffer first, so text must not point into it.
    clear();
    if (text) append(text);
    return *this;
}

kest_string_buffer::~kest_string_buffer() {
    report_overflow_if_needed();
    memcpy(storage_, "(dead)", 7);
}

// A capacity below 1 is raised to 1 in both places, so the allocation and the limit agree.
kest_heap_string_buffer::kest_heap_string_buffer(int32_t capacity)
    : kest_text_buffer(new char[static_cast<size_t>(capacity < 1 ? 1 : capacity) + 1],
                       capacity < 1 ? 1 : capacity) {
    secret_ = true;
}

kest_heap_string_buffer::~kest_heap_string_buffer() {
    report_overflow_if_needed();
    // volatile so the wipe of secrets is not optimised away
    volatile char* p = text_;
    // Runs to capacity_ inclusive to cover the terminator's byte.
    for (int32_t i = 0; i <= capacity_; ++i) p[i] = 0;
    delete[] text_;
}
