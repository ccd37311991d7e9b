// Gzip-compressing text in memory (zlib, gzip wrapper), for tests and fuzz
// targets that feed readers of compressed downloads.
#pragma once

#include <string>
#include <zlib.h>

// Level 1 is fastest, 9 smallest.
inline std::string gzip(const std::string& text, int level = 9) {
    z_stream stream{};
    deflateInit2(&stream, level, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, text.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}
