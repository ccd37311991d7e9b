/*
 * Checks how the string buffers fill up, cut, report overflow and format what is appended. An
 * append past the end keeps what fits and marks the buffer as overflowed; the log line comes
 * later, when the buffer is cleared or destroyed. The tests therefore hold a log_capture open
 * across that moment.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/string_buffer.h"
#include "support/log_capture.h"

TEST(string_buffer, appends_cut_at_capacity_and_report_overflow_on_clear) {
    log_capture log;
    kest_string_buffer b;
    std::string six_thousand(6000, 'x');
    // The tab shows up as a dot in the report, which quotes the first 100 characters: three x, the
    // dot and 96 more x.
    six_thousand[3] = '\t';
    b.append(six_thousand.c_str());
    EXPECT_EQ(b.length(), 5999);
    EXPECT_TRUE(b.overflowed());
    b.append("more");
    EXPECT_EQ(b.length(), 5999);
    b.clear();
    EXPECT_EQ(b.length(), 0);
    EXPECT_STREQ(b.text(), "");
    std::string expected = "kest_core.softfail String Buffer overflow, first few chars were ->xxx." +
                           std::string(96, 'x') + "<-\n";
    EXPECT_EQ(log.text(), expected);
}

TEST(string_buffer, exactly_capacity_counts_as_overflow_but_one_less_does_not) {
    log_capture log;
    {
        kest_string_buffer b;
        b.append(std::string(5998, 'a').c_str());
        EXPECT_FALSE(b.overflowed());
    }
    // The buffer's scope has to end before the log is read, since with no clear() the destructor
    // is what would report.
    EXPECT_EQ(log.text(), "");
    {
        kest_string_buffer b;
        b.append(std::string(5999, 'a').c_str());
        EXPECT_TRUE(b.overflowed());
    }
    EXPECT_NE(log.text().find("String Buffer overflow"), std::string::npos);
}

TEST(string_buffer, heap_buffer_overflow_report_never_shows_the_text) {
    log_capture log;
    {
        kest_heap_string_buffer secret(16);
        // Of these 26 characters the buffer keeps "-----BEGIN SECRE". A report quoting the buffer
        // would contain BEGIN, and one quoting the source would contain SECRET as well.
        secret.append("-----BEGIN SECRET KEY-----");
        EXPECT_EQ(secret.length(), 16);
    }
    std::string text = log.text();
    EXPECT_NE(text.find("String Buffer overflow"), std::string::npos);
    EXPECT_EQ(text.find("SECRET"), std::string::npos);
    EXPECT_EQ(text.find("BEGIN"), std::string::npos);
}

TEST(string_buffer, appends_of_every_kind) {
    kest_string_buffer b;
    // Null is treated differently by the two calls: append writes a visible marker, assign leaves
    // the buffer empty.
    b.append(nullptr);
    EXPECT_STREQ(b.text(), "(null)");
    b.assign(nullptr);
    EXPECT_STREQ(b.text(), "");
    b.append_int(INT32_MIN).append(' ').append_int(0).append(' ').append_int(42);
    EXPECT_STREQ(b.text(), "-2147483648 0 42");
    b.clear();
    // The line break and what follows it are not copied, and the result counts the 5 characters
    // added.
    EXPECT_EQ(b.append_line("first\nsecond"), 5);
    EXPECT_STREQ(b.text(), "first");
    b.assign("x=").append_printf("%d/%s", 7, "y");
    EXPECT_STREQ(b.text(), "x=7/y");
    b.clear();
    b.append_ctime(0);
    // ctime ends its text with a newline, which must not reach the buffer.
    EXPECT_EQ(std::string(b.text()).find('\n'), std::string::npos);
    EXPECT_NE(std::string(b.text()).find("1970"), std::string::npos);
}

TEST(string_buffer, random_texts_use_their_alphabets) {
    kest_string_buffer b;
    b.append_random_base32(200);
    for (char c : std::string(b.text())) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'v')) << c;
    b.clear();
    b.append_random_id_chars(2000);
    std::string ids = b.text();
    ASSERT_EQ(ids.size(), 2000u);
    for (size_t i = 0; i < ids.size(); ++i) {
        char c = ids[i];
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) << c;
        // With h, j and s left out, 33 symbols remain. Even draws would put about two "gg" pairs
        // into 2000 characters, so the text is long enough to have a fair chance of exposing one.
        EXPECT_TRUE(c != 'h' && c != 'j' && c != 's') << c;
        if (i > 0) {
            EXPECT_FALSE(c == 'g' && ids[i - 1] == 'g');
        }
    }
}

TEST(string_buffer, printf_append_cuts_at_capacity) {
    kest_string_buffer b;
    b.append(std::string(5990, 'a').c_str());
    b.append_printf("%s", "0123456789ABCDEF");
    EXPECT_EQ(b.length(), 5999);
    // Only 9 of the 16 formatted characters fit: 5990 + 9 = 5999.
    EXPECT_EQ(std::string(b.text()).substr(5990), "012345678");
    // Opened before clear(), because that call logs the overflow.
    log_capture log;
    b.clear();
}
