/*
 * Checks the text helpers: splitting and matching words, parsing integers, bounded copying,
 * reading lines and cutting UTF-8. Most tests walk a table of inputs and name the failing row in
 * the message. Where a helper reports bad input, the captured log is compared as a whole, so an
 * extra or reordered message fails too.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/words.h"
#include "support/log_capture.h"

static std::string or_null(const char* p) { return p ? p : "<null>"; }

// next_arg skips the first word and the blanks after it, and gives null when no second word
// follows. last_arg falls back to the text it was given, leading blanks included, so "  one" comes
// back unchanged. Both return the tail as it stands, which is why "north " keeps its trailing
// space.
TEST(words, next_and_last_arg) {
    struct row {
        const char* text;
        const char* next;
        const char* last;
    } rows[] = {
        {"  look   north ", "north ", "north "},
        {"look", "<null>", "look"},
        {"a b c", "b c", "c"},
        {"  one", "<null>", "  one"},
        {"", "<null>", ""},
        {"say\thello world", "hello world", "world"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(or_null(next_arg(r.text)), r.next) << r.text;
        EXPECT_EQ(or_null(last_arg(r.text)), r.last) << r.text;
    }
}

TEST(words, null_arguments_are_reported) {
    log_capture log;
    EXPECT_EQ(next_arg(nullptr), nullptr);
    EXPECT_EQ(last_arg(nullptr), nullptr);
    EXPECT_EQ(log.text(),
              "kest_core.sanity Error in next_arg(), NULL pointer passed in.\n"
              "kest_core.sanity Error in last_arg(), NULL pointer passed in.\n");
}

TEST(words, matching_rules) {
    // Case is ignored and the second text is compared only up to the end of its first word, but
    // both words must match in full: neither "nor" nor "north" may be a mere prefix of the other.
    EXPECT_TRUE(word_equal("NORTH", "north rest"));
    EXPECT_FALSE(word_equal("nor", "north"));
    EXPECT_FALSE(word_equal("north", "nor"));
    EXPECT_TRUE(word_in_list("South", "north  south east"));
    EXPECT_FALSE(word_in_list("sou", "north south"));

    // The result is the length of the whole typed word when it begins the other, else 0. "northx"
    // gives 0 although five characters agree.
    EXPECT_EQ(word_prefix_length("NO", "north"), 2);
    EXPECT_EQ(word_prefix_length("", "north"), 0);
    EXPECT_EQ(word_prefix_length("northx", "north"), 0);

    // The minimum applies to abbreviations only: "NO" is too short for 3, while "north" passes
    // with 9 because it is the complete word.
    struct row {
        const char* word;
        int minimum;
        bool in_list;
    } rows[] = {
        {"NO", 1, true}, {"NO", 3, false}, {"north", 9, true}, {"nor", 3, true}, {"so", 0, true}, {"x", 1, false},
    };
    for (const row& r : rows)
        EXPECT_EQ(word_prefix_in_list(r.word, "north south", r.minimum), r.in_list) << r.word << " " << r.minimum;
}

TEST(words, parse_int_arg_follows_atoi_after_a_digit) {
    int32_t v = -1;
    EXPECT_TRUE(parse_int_arg("42abc", &v));
    EXPECT_EQ(v, 42);
    EXPECT_TRUE(parse_int_arg("-7", &v));
    EXPECT_EQ(v, -7);
    // The destination may be null when the caller only wants to know whether a number is there.
    EXPECT_TRUE(parse_int_arg("+3", nullptr));
    EXPECT_FALSE(parse_int_arg("abc", &v));
    EXPECT_FALSE(parse_int_arg("- 3", &v));
    EXPECT_FALSE(parse_int_arg(nullptr, &v));
    // Still the -7 from above, so the failed calls did not touch the destination.
    EXPECT_EQ(v, -7);
}

TEST(words, parse_int_arg_saturates_at_the_int32_range) {
    struct row {
        const char* text;
        int32_t value;
    };
    // "+4294967297" is 2^32 + 1 and would wrap to 1 in 32-bit arithmetic. The zero-padded 12 shows
    // that the value decides on saturation, not the number of digits.
    const row rows[] = {
        {"2147483647", 2147483647},   {"2147483648", 2147483647},  {"99999999999999999999999", 2147483647},
        {"-2147483648", INT32_MIN},    {"-2147483649", INT32_MIN},   {"-99999999999999999999x", INT32_MIN},
        {"+4294967297", 2147483647},  {"000000000000000000012", 12},
    };
    for (const row& r : rows) {
        int32_t v = 0;
        EXPECT_TRUE(parse_int_arg(r.text, &v)) << r.text;
        EXPECT_EQ(v, r.value) << r.text;
    }
}

TEST(words, safe_strcpy_cuts_and_reports) {
    log_capture log;
    char dest[4];
    EXPECT_FALSE(safe_strcpy(dest, "abcdef", 4));
    EXPECT_STREQ(dest, "abc");
    // Three characters and the terminator fill the four bytes exactly, so this call succeeds and
    // adds nothing to the log.
    EXPECT_TRUE(safe_strcpy(dest, "abc", 4));
    EXPECT_FALSE(safe_strcpy(dest, nullptr, 4));
    EXPECT_STREQ(dest, "");
    EXPECT_FALSE(safe_strcpy(dest, "a", 0));
    EXPECT_FALSE(safe_strcpy(nullptr, "a", 4));
    EXPECT_EQ(log.text(),
              "kest_core.sanity Error in safe_strcpy(), overflow of dest, size 4. String was: ->abcdef<-\n"
              "kest_core.sanity Error in safe_strcpy(), NULL src.\n"
              "kest_core.sanity Error in safe_strcpy(), dest too short.\n"
              "kest_core.sanity Error in safe_strcpy(), NULL dest.\n");
}

TEST(words, fget_line_splits_on_cr_and_lf) {
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    fputs("ab\r\ncd", f);
    // C requires repositioning between writing to a stream and reading from it.
    rewind(f);
    char buf[16];
    // The result is the stored length plus one, so an empty line gives 1 and only the end of the
    // input gives 0. The \r and the \n each end a line, which puts an empty line between "ab" and
    // "cd"; "cd" counts 3 although no line break follows it.
    EXPECT_EQ(fget_line(f, buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "ab");
    EXPECT_EQ(fget_line(f, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(fget_line(f, buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "cd");
    EXPECT_EQ(fget_line(f, buf, sizeof buf), 0);
    fclose(f);
}

TEST(words, fget_line_drops_what_does_not_fit) {
    log_capture log;
    FILE* f = tmpfile();
    fputs("abcdefgh\nxy\n", f);
    rewind(f);
    char buf[4];
    // "abc" and its terminator fill the buffer. The remaining "defgh" is read and dropped, so the
    // next call starts at "xy" and not in the middle of this line.
    EXPECT_EQ(fget_line(f, buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(fget_line(f, buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "xy");
    fclose(f);
    EXPECT_EQ(log.text(), "kest_core.softfail Warning in fget_line(), string overflow.  String was:abc\n");
}

TEST(words, word_characters_are_letters_digits_underscore_and_any_non_ascii_but_the_no_break_space) {
    for (uint32_t c : std::initializer_list<uint32_t>{'a', 'Z', '0', '9', '_', 0xe9, 0x80, 0xff, 0x4e2d})
        EXPECT_TRUE(is_word_character(c)) << c;
    for (uint32_t c : std::initializer_list<uint32_t>{' ', '\t', '\n', '-', '.', ',', '\'', '~', '@', 0, 0x7f, 0xa0})
        EXPECT_FALSE(is_word_character(c)) << c;
}

TEST(words, utf8_prefix_cuts_at_the_last_character_start_within_the_limit) {
    // One-, two-, three- and four-byte characters: "a", "é", "€", "😀", "b".
    const std::string text = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80" "b";
    const size_t starts[] = {0, 1, 3, 6, 10, 11};  // character boundaries, the end included
    // Runs one past the 11 bytes to cover a limit beyond the end. With a limit of 5 the expected
    // cut is 3, because the three-byte character occupies bytes 3 to 5 and would be split.
    for (size_t max = 0; max <= text.size() + 1; ++max) {
        size_t expected = 0;
        for (size_t start : starts)
            if (start <= max) expected = start;
        EXPECT_EQ(utf8_prefix(text, max), text.substr(0, expected)) << "max " << max;
    }
}

// In the first text the byte after the limit is a space, which starts a character, so nothing is
// given up. In the second every byte looks like the middle of a character, and 10 - 3 leaves 7.
TEST(words, utf8_prefix_of_bytes_that_are_not_utf8_stays_near_the_limit) {
    // Latin-1 bytes are all lead bytes or ASCII: cut where asked.
    EXPECT_EQ(utf8_prefix("caf\xe9 au lait", 4), "caf\xe9");
    // A run of stray continuation bytes backs off three at the most.
    EXPECT_EQ(utf8_prefix(std::string(20, '\x80'), 10).size(), 7u);
    EXPECT_EQ(utf8_prefix("", 0), "");
}
