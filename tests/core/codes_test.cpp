/*
 * Checks the base64 encoder and decoder and the CRC-32 function against fixed values. The encoder
 * writes text into a string buffer and returns false when it does not fit. The decoder fills a
 * caller's byte array and returns the byte count, so 0 covers both failure and empty input.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/codes.h"
#include "core/string_buffer.h"
#include "support/log_capture.h"

namespace {
const struct {
    const char* plain;
    const char* encoded;
} rfc4648_vectors[] = {
    {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"}, {"fooba", "Zm9vYmE="},
};
}  // namespace

TEST(base64, rfc4648_vectors_encode_and_decode) {
    for (const auto& v : rfc4648_vectors) {
        kest_string_buffer out;
        EXPECT_TRUE(kest_base64_encode(out, v.plain));
        EXPECT_STREQ(out.text(), v.encoded);

        uint8_t decoded[16] = {};
        int n = kest_base64_decode(decoded, sizeof decoded, v.encoded);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(decoded), static_cast<size_t>(n)), v.plain) << v.encoded;
    }
}

TEST(base64, every_byte_value_round_trips_and_uses_plus_and_slash) {
    std::vector<uint8_t> all(256);
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    kest_string_buffer out;
    ASSERT_TRUE(kest_base64_encode(out, all.data(), all.size()));
    EXPECT_NE(strchr(out.text(), '+'), nullptr);
    EXPECT_NE(strchr(out.text(), '/'), nullptr);
    std::vector<uint8_t> back(256);
    ASSERT_EQ(kest_base64_decode(back.data(), 256, out.text()), 256);
    EXPECT_EQ(back, all);

    // "\xfb\xff" encodes with both of the last two alphabet characters.
    out.clear();
    // The bits 11111011 11111111 10111111 regroup as 62, 63, 62, 63, which gives "+/+/".
    const uint8_t edge[] = {0xfb, 0xff, 0xbf};
    kest_base64_encode(out, edge, sizeof edge);
    EXPECT_STREQ(out.text(), "+/+/");
}

TEST(base64, decode_edge_cases) {
    uint8_t d[8] = {};
    // Stops at the first "=", even with more text after it.
    EXPECT_EQ(kest_base64_decode(d, 8, "Zg==Zm9v"), 1);
    EXPECT_EQ(d[0], 'f');
    // Missing padding decodes the whole bytes it has.
    EXPECT_EQ(kest_base64_decode(d, 8, "Zm8"), 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(d), 2), "fo");
    // A character outside the alphabet counts as "A" (value 0).
    EXPECT_EQ(kest_base64_decode(d, 8, "*m9v"), 3);
    uint8_t with_a[3];
    kest_base64_decode(with_a, 3, "Am9v");
    EXPECT_EQ(memcmp(d, with_a, 3), 0);
    // Exactly filling the destination is fine, one byte more is a failure.
    EXPECT_EQ(kest_base64_decode(d, 3, "Zm9v"), 3);
    // "Zm9vYg==" holds four bytes, "foob". With room for three the result is 0, not a partial
    // count of 3.
    EXPECT_EQ(kest_base64_decode(d, 3, "Zm9vYg=="), 0);
    EXPECT_EQ(kest_base64_decode(d, 0, "Zg=="), 0);
    EXPECT_EQ(kest_base64_decode(d, 8, nullptr), 0);
}

TEST(base64, encode_reports_a_buffer_that_overflowed) {
    log_capture log;
    // "foobar" encodes to 8 characters, which overflow a buffer of 6 but fit in one of 9.
    kest_heap_string_buffer small(6);
    EXPECT_FALSE(kest_base64_encode(small, "foobar"));
    EXPECT_EQ(small.length(), 6);
    kest_heap_string_buffer exact(9);
    EXPECT_TRUE(kest_base64_encode(exact, "foobar"));
}

TEST(crc32, standard_check_values) {
    // 0xCBF43926 is the published CRC-32 check value for these nine digits. Lengths are passed
    // explicitly, so the terminator is not hashed.
    EXPECT_EQ(kest_crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(kest_crc32("", 0), 0u);
    EXPECT_EQ(kest_crc32("The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
}
