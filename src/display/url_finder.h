// Finding the web address under a click in a line of text.
#pragma once

#include <cstdint>

// Looks for an address around byte offset of text (length bytes, no
// terminator needed). On success stores the first and last byte of the
// address (inclusive) and returns true.
//
// Address characters are the bytes 33..126 except ! " ' * < > and `. The
// address runs left from the click to a scheme ("http://", "https://",
// "ftp://") or to the first non-address character, and right to the last
// address character; leading ( ) , . ? [ ] { } and trailing , . ? are
// trimmed, and an unbalanced closing bracket after the first path slash ends
// it (so "(see www.x.org/a_(b))" gives "www.x.org/a_(b)"). Without a scheme
// an address holding "@" is refused (mail addresses are not opened). The
// result must hold a dot and pass looks_like_url.
bool find_url_at(const char* text, int32_t length, int32_t offset, int32_t* start, int32_t* end);

// True at once for "http://", "https://", "ftp://" and "www." addresses.
// Otherwise false when a colon is not followed by a digit 1..9, two dots
// touch, or a slash comes before any dot; then true only when a dot is
// followed by 2..4 lower-case letters and then the end, a slash, or a colon
// with a port number (1..9 then digits, then the end or a slash).
bool looks_like_url(const char* address, int32_t length);
