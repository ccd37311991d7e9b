// The framework's 32-bit hashes, used by the hash tables.
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t kest_hash_bytes(const void* bytes, size_t count);
// Hashes the characters, then the four bytes of the length (least significant first).
uint32_t kest_hash_string(const char* key);
