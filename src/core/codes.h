// Standard base64 (RFC 4648 alphabet, "=" padding) and CRC-32 (IEEE 802.3,
// the same function as zlib's crc32).
#pragma once

#include <cstddef>
#include <cstdint>

class kest_text_buffer;

// Appends the base64 text of count bytes; true when the buffer did not overflow.
bool kest_base64_encode(kest_text_buffer& out, const void* bytes, size_t count);
// The same for a zero-terminated text (its terminator is not encoded).
bool kest_base64_encode(kest_text_buffer& out, const char* text);

// Decodes into dest and returns the number of bytes written. Decoding stops at
// the first "=" or the end of the text; a character outside the alphabet counts
// as the value 0. Returns 0 when a decoded byte does not fit into size bytes.
int kest_base64_decode(uint8_t* dest, int size, const char* text);

uint32_t kest_crc32(const void* bytes, size_t count);
