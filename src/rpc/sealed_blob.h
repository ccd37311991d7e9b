// Sealed blobs: key texts built into the client, scrambled with a blob key.
//
// Layout: bytes 0-15 a random salt, bytes 16-31 a check value (the first 16
// bytes of SHA-256 of the text), from byte 32 the text. Bytes 16 to the end
// are scrambled with kest_trivial_crypt_block under the key
// "<blob key><separator><32 lower-case hex digits of the salt>".
#pragma once

#include <cstdint>
#include <vector>

class kest_text_buffer;

inline constexpr int32_t kest_sealed_blob_header_size = 32;
// The largest text a blob may hold, in bytes.
inline constexpr int32_t kest_sealed_blob_max_text = 262144;

// Seals text; false when the text is too long or no salt could be drawn.
bool kest_seal_blob(std::vector<uint8_t>& out, const char* text, const char* blob_key);

// Opens a blob into out (which should be a kest_heap_string_buffer: the text
// is secret). False, with out left empty, when the blob is too short or too
// long, the blob key is wrong or the blob was damaged.
bool kest_open_blob(const uint8_t* blob, int32_t length, const char* blob_key, kest_text_buffer& out);
