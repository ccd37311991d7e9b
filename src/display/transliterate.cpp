/*
 * Turns UTF-8 into ASCII one code point at a time. The shared template decodes each one, looks up
 * its replacement string and hands the characters singly to a callback, which returns false to
 * stop the whole run. The output forms apply their own limits in that callback, so a replacement
 * of several characters can be cut in the middle.
 */
#include "display/transliterate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

// Decodes one code point at text (not at its terminator) and moves past it.
// Returns UINT32_MAX for a byte that can start nothing (0xF8 and above).
uint32_t next_code_point(const unsigned char*& text) {
    unsigned char lead = *text++;
    if (lead < 0x80) return lead;
    if (lead < 0xC0) return lead & 0x3F;  // stray continuation byte
    if (lead >= 0xF8) return UINT32_MAX;
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    // The mask narrows as the sequence grows: 0x1F, 0x0F or 0x07 for one, two or three more bytes.
    // For C3 A9 the lead leaves 3, which is shifted to 0xC0 and joined with 0x29 to give 0xE9.
    uint32_t value = lead & (0x3F >> more);
    // The terminating zero is no continuation byte, so a sequence cut short stops on it and is
    // never read past.
    for (; more > 0 && (*text & 0xC0) == 0x80; more--) value = (value << 6) | (*text++ & 0x3F);
    return value;
}

template <typename Emit>
void transliterate(const char* utf8, Emit emit) {
    if (!utf8) return;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        uint32_t cp = next_code_point(p);
        const char* ascii = cp == UINT32_MAX ? "." : kest_transliterate_code_point(cp);
        for (; *ascii; ascii++)
            if (!emit(*ascii)) return;
    }
}

}  // namespace

const char* kest_transliterate_code_point(uint32_t cp) {
    // Each entry is a character and a zero, a string of its own; being static, it outlives the
    // call that returns it.
    static const auto single = [] {
        std::array<std::array<char, 2>, 128> table{};
        for (int i = 0; i < 128; i++) table[i][0] = static_cast<char>(i);
        return table;
    }();
    if (cp < 128) {
        switch (cp) {
            case 17: return "-";
            case 18:
            case 19: return "\"";
            case 20:
            case 21: return "'";
            case '\t':
            case '\n':
            case '\r': break;
            default:
                if (cp < 32 || cp == 127) return "";
        }
        return single[cp].data();
    }
    const kest_transliteration* end = kest_transliteration_table + kest_transliteration_table_size;
    // The binary search needs the table sorted by rising code point.
    const kest_transliteration* found = std::lower_bound(
        kest_transliteration_table, end, cp,
        [](const kest_transliteration& entry, uint32_t value) { return entry.code_point < value; });
    return found != end && found->code_point == cp ? found->ascii : ".";
}

void transliterate_to_ascii(const char* utf8, kest_text_buffer& out) {
    transliterate(utf8, [&](char c) {
        if (out.overflowed()) return false;
        out.append(c);
        return true;
    });
}

void transliterate_to_ascii(const char* utf8, char* dest, int32_t size) {
    if (!dest || size < 1) return;
    int32_t used = 0;
    transliterate(utf8, [&](char c) {
        if (used >= size - 1) return false;
        dest[used++] = c;
        return true;
    });
    dest[used] = 0;
}

std::string transliterate_to_ascii(const std::string& utf8, size_t max_bytes) {
    std::string out;
    out.reserve(std::min(utf8.size(), max_bytes));
    transliterate(utf8.c_str(), [&](char c) {
        if (out.size() >= max_bytes) return false;
        out += c;
        return true;
    });
    return out;
}
