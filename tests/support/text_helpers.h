// Small text helpers the tests share: a file read back whole, and how often a
// piece of text occurs (log lines, display text, recordings).
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

// The file's bytes, or "" when it cannot be read.
inline std::string read_whole_file(const std::filesystem::path& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return {};
    std::string s;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) s.append(buffer, n);
    fclose(f);
    return s;
}

// Occurrences of part in text, overlapping ones included.
inline size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}
