#include <gtest/gtest.h>

#include <string>

#include "display/transliterate.h"

namespace {

std::string ascii(const char* utf8) {
    char out[256];
    transliterate_to_ascii(utf8, out, sizeof(out));
    return out;
}

}  // namespace

TEST(transliterate, table_is_sorted_and_complete) {
    EXPECT_EQ(kest_transliteration_table_size, 643);
    for (int32_t i = 1; i < kest_transliteration_table_size; i++)
        EXPECT_LT(kest_transliteration_table[i - 1].code_point, kest_transliteration_table[i].code_point);
}

TEST(transliterate, code_points_and_lenient_decoding) {
    struct row {
        const char* utf8;
        const char* ascii;
    } rows[] = {
        {"plain text\t\r\n", "plain text\t\r\n"},
        {"caf\xC3\xA9 na\xC3\xAFve", "cafe naive"},               // U+00E9, U+00EF
        {"\xC3\x84pfel \xC3\x9F", "Aepfel ss"},                     // U+00C4, U+00DF
        {"\xE2\x82\xAC 5 \xE2\x80\x94 \xE2\x80\x9Cq\xE2\x80\x9D", "EU 5 - \"q\""},  // euro, em dash, quotes
        {"\xC2\xBD \xC2\xA9 \xE2\x84\xA2", "1/2 (C) TM"},
        {"\xE2\x80\xA6", "..."},
        {"\xE6\x97\xA5", "."},                                      // not in the table
        {"\x01\x07x\x7F", "x"},                                     // controls dropped
        {"\x11\x12\x14", "-\"'"},
        {"\xF8z", ".z"},                                            // 0xF8 and above
        {"\xC3", ""},                                               // lead byte alone: value 3, a control, dropped
        {"\xA0", " "},                                              // stray continuation: low six bits (32)
        {"\xC3" "A", "A"},                                          // missing continuation: the 3 built so far is dropped
        {"\xE2\x82", ","},                                          // cut three-byte sequence: the value so far is U+0082
    };
    for (const row& r : rows) EXPECT_EQ(ascii(r.utf8), r.ascii) << r.utf8;
}

TEST(transliterate, output_limits) {
    char small[5];
    transliterate_to_ascii("\xC3\x84\xC3\x84\xC3\x84", small, sizeof(small));  // AeAeAe
    EXPECT_STREQ(small, "AeAe");
    char one[1] = {'x'};
    transliterate_to_ascii("abc", one, 1);
    EXPECT_STREQ(one, "");

    kest_string_buffer buffer;
    std::string long_text(7000, 'q');
    transliterate_to_ascii(long_text.c_str(), buffer);
    EXPECT_EQ(buffer.length(), kest_string_buffer::buffer_capacity);
}
