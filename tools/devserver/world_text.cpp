/*
 * Builds and filters strings byte by byte for the world's messages. The functions keep no state
 * and return new strings; valid_utf8 relies on utf8_sequence_length to step through its input.
 */
#include "world_text.h"

std::string tagged(std::string_view name, std::string_view data) {
    std::string out = ";s";
    out += name;
    out += ';';
    // Only the data is filtered; a ';' in the name would break the tag.
    for (char c : data)
        if (c != ';') out += c;
    out += ";e";
    out += name;
    out += ';';
    return out;
}

std::string simple_tag(std::string_view name) {
    std::string out = ";t";
    out += name;
    out += ';';
    return out;
}

std::string escape_semicolons(std::string_view text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == ';') out += ';';
    }
    return out;
}

std::string escape_tildes(std::string_view text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '~') out += '~';
    }
    return out;
}

std::string printable(std::string_view text) {
    std::string out;
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        // Newlines and tabs go too, but bytes 128 to 254 stay so that UTF-8 letters survive.
        if (b >= 32 && b != 127 && b != 255) out += c;
    }
    return out;
}

size_t utf8_sequence_length(std::string_view s) {
    if (s.empty()) return 0;
    auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = b(0);
    if (c < 0x80) return 1;
    // Lead bytes 0x80 to 0xc1 and those above 0xf4 cannot start a valid sequence and give 0.
    size_t n = c >= 0xf0 && c <= 0xf4 ? 4 : c >= 0xe0 && c < 0xf0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
    if (n == 0 || s.size() < n) return 0;
    for (size_t i = 1; i < n; ++i)
        if ((b(i) & 0xc0) != 0x80) return 0;
    if (n == 3 && c == 0xe0 && b(1) < 0xa0) return 0;  // overlong
    if (n == 3 && c == 0xed && b(1) >= 0xa0) return 0;  // surrogate
    if (n == 4 && c == 0xf0 && b(1) < 0x90) return 0;   // overlong
    if (n == 4 && c == 0xf4 && b(1) >= 0x90) return 0;  // above U+10FFFF
    return n;
}

std::string valid_utf8(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        size_t n = utf8_sequence_length(text);
        if (n == 0) {
            out += '?';
            n = 1;
        } else {
            out.append(text.substr(0, n));
        }
        text.remove_prefix(n);
    }
    return out;
}
