// The framework's block scrambler: XOR with a keystream of SHA-256 blocks.
// It hides built-in key material from casual reading; it is not encryption
// against anyone who has the client binary.
#pragma once

#include <cstdint>

// Scrambles or unscrambles (the same operation) length bytes of src into dest.
// Keystream block n (32 bytes) is SHA-256 of "<H>:<n>:", where H is the
// lower-case hex SHA-256 of key. src and dest may be the same buffer.
// Returns the number of bytes processed, or 0 on a null key or source or a
// destination smaller than length (each reported).
int32_t kest_trivial_crypt_block(uint8_t* dest, int32_t dest_size, const uint8_t* src, int32_t length,
                                 const char* key);
