#include "world_text.h"

std::string tagged(std::string_view name, std::string_view data) {
    std::string out = ";s";
    out += name;
    out += ';';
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
        if (b >= 32 && b != 127 && b != 255) out += c;
    }
    return out;
}
