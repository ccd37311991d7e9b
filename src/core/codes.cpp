/*
 * Converts bytes to base64 and back, and computes CRC-32 through zlib. The encoder packs up to
 * three bytes into a 24-bit group and emits four characters from it. The decoder collects six bits
 * per character and takes a byte out as soon as eight are there.
 */
#include "core/codes.h"

#include <cstring>
#include <zlib.h>

#include "core/string_buffer.h"

namespace {
const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

uint32_t value_of(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<uint32_t>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<uint32_t>(c - 'a' + 26);
    if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0' + 52);
    if (c == '+') return 62;
    if (c == '/') return 63;
    return 0;
}
}  // namespace

// The single byte 0x4D makes the group 0x4D0000, whose top sextets 19 and 16 give "TQ", and the
// two absent bytes give "==".
bool kest_base64_encode(kest_text_buffer& out, const void* bytes, size_t count) {
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count && !out.overflowed(); i += 3) {
        size_t left = count - i;
        uint32_t group = uint32_t{in[i]} << 16;
        if (left > 1) group |= uint32_t{in[i + 1]} << 8;
        if (left > 2) group |= in[i + 2];
        out.append(alphabet[(group >> 18) & 63]);
        out.append(alphabet[(group >> 12) & 63]);
        out.append(left > 1 ? alphabet[(group >> 6) & 63] : '=');
        out.append(left > 2 ? alphabet[group & 63] : '=');
    }
    return !out.overflowed();
}

bool kest_base64_encode(kest_text_buffer& out, const char* text) {
    if (!text) return !out.overflowed();
    return kest_base64_encode(out, text, strlen(text));
}

int kest_base64_decode(uint8_t* dest, int size, const char* text) {
    if (!dest || !text) return 0;
    int written = 0;
    uint32_t bits = 0;
    int bit_count = 0;
    for (const char* p = text; *p && *p != '='; ++p) {
        bits = (bits << 6) | value_of(*p);
        bit_count += 6;
        if (bit_count >= 8) {
            bit_count -= 8;
            // Bytes decoded before this point are already in dest, although the result is 0.
            if (written >= size) return 0;
            // For "TQ==" the values 19 and 16 make the 12 bits 0x4D0; shifting out 4 leaves 0x4D,
            // and the 4 spare bits are dropped at the end.
            dest[written++] = static_cast<uint8_t>(bits >> bit_count);
            bits &= (1u << bit_count) - 1;
        }
    }
    return written;
}

uint32_t kest_crc32(const void* bytes, size_t count) {
    uLong crc = crc32(0L, Z_NULL, 0);
    const Bytef* p = static_cast<const Bytef*>(bytes);
    // zlib takes 32-bit lengths; feed large blocks in parts.
    while (count > 0) {
        uInt part = count > (1u << 30) ? (1u << 30) : static_cast<uInt>(count);
        crc = crc32(crc, p, part);
        p += part;
        count -= part;
    }
    return static_cast<uint32_t>(crc);
}
