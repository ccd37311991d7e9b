/*
 * Checks how a click position in a text becomes the inclusive range of the address under it, and
 * which strings count as addresses. The click rows go through clicked(), which turns the range
 * back into text, so a row needs just a text, a word to click and the result. The last test calls
 * the acceptance rule directly, without the trimming around it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "display/url_finder.h"

namespace {

// The address found when clicking the first occurrence of `at` in the text, or "-".
std::string clicked(const char* text, const char* at) {
    const char* p = strstr(text, at);
    // A mistyped row must not return "-", or it would pass as a click that found nothing.
    if (!p) return "bad test: " + std::string(at);
    int32_t start = 0, end = 0;
    if (!find_url_at(text, static_cast<int32_t>(strlen(text)), static_cast<int32_t>(p - text), &start, &end))
        return "-";
    return std::string(text + start, text + end + 1);
}

}  // namespace

TEST(url_finder, addresses_under_a_click) {
    struct row {
        const char* text;
        const char* click;
        const char* address;
    } rows[] = {
        {"visit http://example.com/a.", "example", "http://example.com/a"},
        {"go to www.example.org, then", "www", "www.example.org"},
        {"(http://en.wiki.org/wiki/Foo_(bar))", "Foo", "http://en.wiki.org/wiki/Foo_(bar)"},
        {"(www.example.com)", "example", "www.example.com"},
        {"mail me at bob@example.com now", "bob", "-"},
        {"https://user@example.com/x", "user", "https://user@example.com/x"},
        {"read notes.txt today", "notes", "notes.txt"},
        {"read notes.TXT today", "notes", "-"},
        {"read notes.abcde today", "notes", "-"},
        {"host example.com:8080/path ok", "example", "example.com:8080/path"},
        {"bad port example.com:0/x", "example", "-"},
        {"a..b.com", "a", "-"},
        {"path/first.com", "path", "-"},
        {"no dots here", "dots", "-"},
        {"say \"www.quoted.net\" loud", "quoted", "www.quoted.net"},
        {"xhttp://example.com", "example", "http://example.com"},
        {"clicking the space  www.a.com", " ", "-"},
        {"ftp://files.example.net/pub?", "files", "ftp://files.example.net/pub"},
        {"[see www.example.com/a]", "see", "-"},
        {"(((", "(", "-"},
    };
    for (const row& r : rows) EXPECT_EQ(clicked(r.text, r.click), r.address) << r.text;
}

TEST(url_finder, click_outside_the_trimmed_address_finds_nothing) {
    const char* text = "end www.example.com.";
    int32_t start = 0, end = 0;
    int32_t full_stop = static_cast<int32_t>(strlen(text)) - 1;
    // The address covers 4 to 18 and the full stop is 19, so trimming puts the click outside.
    // Positions beyond the text, 99 and -1, must also fail.
    EXPECT_FALSE(find_url_at(text, static_cast<int32_t>(strlen(text)), full_stop, &start, &end));
    EXPECT_FALSE(find_url_at(text, static_cast<int32_t>(strlen(text)), 99, &start, &end));
    EXPECT_FALSE(find_url_at(text, static_cast<int32_t>(strlen(text)), -1, &start, &end));
}

TEST(url_finder, looks_like_url_rules) {
    struct row {
        const char* address;
        bool accepted;
    } rows[] = {
        {"http://x", true},      {"www.x", true},          {"example.co.uk", true},  {"a.io", true},
        {"a.b", false},          {"a.museum", false},      {"a.com:80", true},       {"a.com:080", false},
        {"a:b.com", false},      {"x.com/", true},         {"x.info/a/b", true},     {"x.Com", false},
    };
    for (const row& r : rows)
        EXPECT_EQ(looks_like_url(r.address, static_cast<int32_t>(strlen(r.address))), r.accepted) << r.address;
}
