/*
 * Mixes bytes one at a time into a 32-bit value with wrapping unsigned arithmetic, then scrambles
 * the result once more. One function mixes the length in first and the other last, so their
 * results are not interchangeable.
 */
#include "core/hash.h"

#include <cstring>

namespace {
constexpr uint32_t hash_start = 1564184925u;

uint32_t step(uint32_t h, uint8_t byte) {
    h += byte;
    h *= 1025u;
    h ^= h >> 6;
    return h;
}

uint32_t finish(uint32_t h) {
    h *= 9u;
    h ^= h >> 11;
    h *= 32769u;
    return h;
}
}  // namespace

uint32_t kest_hash_bytes(const void* bytes, size_t count) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint32_t h = static_cast<uint32_t>(count) + hash_start;
    for (size_t i = 0; i < count; ++i) h = step(h, p[i]);
    return finish(h);
}

uint32_t kest_hash_string(const char* key) {
    if (!key) key = "";
    uint32_t h = hash_start;
    size_t length = 0;
    for (const char* c = key; *c; ++c, ++length) h = step(h, static_cast<uint8_t>(*c));
    uint32_t n = static_cast<uint32_t>(length);
    // A length of 300 feeds in 44, 1, 0, 0.
    for (int i = 0; i < 4; ++i) h = step(h, static_cast<uint8_t>(n >> (8 * i)));
    return finish(h);
}
