// Plain ASCII from text the player typed, pasted or chose in a dialog.
//
// The input is UTF-8, decoded leniently: a lead byte with too few
// continuation bytes gives the value built so far, a stray continuation byte
// gives its low six bits, a byte 0xF8 or above gives ".". Each code point then
// becomes: below 128, tab, line feed, carriage return and 32..126 unchanged,
// 17 "-", 18 and 19 a double quote, 20 and 21 an apostrophe, other controls
// dropped; 128 and above, its ASCII stand-in from the table, or ".".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/string_buffer.h"

struct kest_transliteration {
    uint32_t code_point;
    const char* ascii;
};
extern const kest_transliteration kest_transliteration_table[];
extern const int32_t kest_transliteration_table_size;

// The ASCII text for one code point (possibly empty: the code point is dropped).
const char* kest_transliterate_code_point(uint32_t code_point);

// Appends to the buffer until it is full.
void transliterate_to_ascii(const char* utf8, kest_text_buffer& out);
// Writes at most size - 1 bytes and always a terminator (nothing when size < 1).
void transliterate_to_ascii(const char* utf8, char* dest, int32_t size);
// At most max_bytes of ASCII (a NUL byte in the input ends it, as in the forms above).
std::string transliterate_to_ascii(const std::string& utf8, size_t max_bytes);
