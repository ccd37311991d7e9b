/*
 * Scans blank-separated words in place, parses numbers, and copies or reads text into bounded
 * buffers. The word functions return pointers into the caller's text or compare up to the next
 * blank, so a word needs no terminator of its own. List searches walk with skip_blanks and
 * skip_word and hand each position to the comparison functions. Failures come back as null, false
 * or 0, and some are logged too.
 */
#include "core/words.h"

#include <cstdint>
#include <cstdlib>

#include "core/notify.h"
#include "core/string_buffer.h"

namespace {

// Longer words are judged by their first 400 characters alone.
constexpr int max_word_compare = 400;

bool is_word_end(char c) { return c == 0 || c == ' ' || c == '\t' || c == '\n'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
// Changes ASCII letters only, so the bytes of other UTF-8 characters must match exactly.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

const char* skip_blanks(const char* p) {
    while (*p && is_blank(*p)) ++p;
    return p;
}
const char* skip_word(const char* p) {
    while (!is_word_end(*p)) ++p;
    return p;
}

}  // namespace

const char* next_arg(const char* text) {
    if (!text) {
        library_code_notify("Error in next_arg(), NULL pointer passed in.", KEST_NOTIFY_SANITY, KEST_AREA_CORE);
        return nullptr;
    }
    // The inner skip passes leading blanks, so "  kill big rat" still gives "big rat".
    const char* p = skip_blanks(skip_word(skip_blanks(text)));
    return *p ? p : nullptr;
}

const char* last_arg(const char* text) {
    if (!text) {
        library_code_notify("Error in last_arg(), NULL pointer passed in.", KEST_NOTIFY_SANITY, KEST_AREA_CORE);
        return nullptr;
    }
    const char* last = nullptr;
    int words = 0;
    const char* p = skip_blanks(text);
    while (*p) {
        ++words;
        last = p;
        p = skip_blanks(skip_word(p));
    }
    // A lone word returns text itself, leading blanks included; "a b c" returns "c".
    return words < 2 ? text : last;
}

bool word_equal(const char* a, const char* b) {
    if (!a || !b) return false;
    for (int i = 0; i < max_word_compare; ++i) {
        bool end_a = is_word_end(a[i]), end_b = is_word_end(b[i]);
        // Both must end together: "rat" equals "Rat trap" but not "rats", and two empty words are
        // equal.
        if (end_a || end_b) return end_a && end_b;
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool word_in_list(const char* word, const char* list) {
    if (!word || !list) return false;
    for (const char* p = skip_blanks(list); *p; p = skip_blanks(skip_word(p)))
        if (word_equal(word, p)) return true;
    return false;
}

int word_prefix_length(const char* word, const char* target) {
    if (!word || !target || is_word_end(*word)) return 0;
    int i = 0;
    // A target that ends first is a mismatch: "nor" against "north" gives 3, "northern" against
    // "north" gives 0.
    for (; i < max_word_compare && !is_word_end(word[i]); ++i)
        if (is_word_end(target[i]) || lower(word[i]) != lower(target[i])) return 0;
    return i;
}

int word_prefix_length_min(const char* word, const char* target, int minimum) {
    int n = word_prefix_length(word, target);
    if (n == 0) return 0;
    // A short match still counts when it is the whole target word: with minimum 2, "n" fails
    // against "north" but passes against "n".
    if (minimum > 0 && n < minimum && !is_word_end(target[n])) return 0;
    return n;
}

bool word_prefix_in_list(const char* word, const char* list, int minimum) {
    if (!word || !list) return false;
    for (const char* p = skip_blanks(list); *p; p = skip_blanks(skip_word(p)))
        if (word_prefix_length_min(word, p, minimum)) return true;
    return false;
}

bool parse_int_arg(const char* text, int32_t* out) {
    if (!text) return false;
    const char* p = text;
    if (*p == '+' || *p == '-') ++p;
    // On failure out stays untouched; text after the digits is ignored, so "12abc" gives 12.
    if (*p < '0' || *p > '9') return false;
    // Leading digits as atoi reads them, but saturating at the int32 range:
    // the values come from the server and from files, and may be anything.
    bool negative = *text == '-';
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // The cap is one above INT32_MAX so that -2147483648 can be reached; applying it at each
        // digit keeps long input from overflowing int64.
        if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    if (out) *out = static_cast<int32_t>(value);
    return true;
}

bool safe_strcpy(char* dest, const char* src, int size) {
    if (!dest) {
        library_code_notify("Error in safe_strcpy(), NULL dest.", KEST_NOTIFY_SANITY, KEST_AREA_CORE);
        return false;
    }
    if (size <= 0) {
        library_code_notify("Error in safe_strcpy(), dest too short.", KEST_NOTIFY_SANITY, KEST_AREA_CORE);
        return false;
    }
    if (!src) {
        dest[0] = 0;
        library_code_notify("Error in safe_strcpy(), NULL src.", KEST_NOTIFY_SANITY, KEST_AREA_CORE);
        return false;
    }
    int i = 0;
    for (; i < size - 1 && src[i]; ++i) dest[i] = src[i];
    dest[i] = 0;
    // With size 4, "abc" fits and returns true; "abcd" leaves "abc" in dest and goes on to log and
    // return false.
    if (src[i] == 0) return true;
    kest_string_buffer msg;
    msg.append("Error in safe_strcpy(), overflow of dest, size ").append_int(size).append(". String was: ->").append(src).append("<-");
    library_code_notify(msg.text(), KEST_NOTIFY_SANITY, KEST_AREA_CORE);
    return false;
}

int fget_line(FILE* file, char* buffer, int size) {
    if (!file || !buffer || size <= 0) return 0;
    int c = fgetc(file);
    if (c == EOF) {
        buffer[0] = 0;
        return 0;
    }
    int stored = 0;
    while (c != EOF && c != '\n' && c != '\r' && c != 0) {
        // Past the limit, characters are read but dropped, so the next call does not start in the
        // middle of this line.
        if (stored < size - 1) buffer[stored++] = static_cast<char>(c);
        c = fgetc(file);
    }
    buffer[stored] = 0;
    if (stored == size - 1 && size > 1) {
        kest_string_buffer msg;
        msg.append("Warning in fget_line(), string overflow.  String was:").append(buffer);
        library_code_notify(msg.text(), KEST_NOTIFY_SOFTFAIL, KEST_AREA_CORE);
    }
    // The extra 1 tells an empty line, which gives 1, from the end of the file, which gives 0.
    return stored + 1;
}

bool is_word_character(uint32_t c) {
    // Beyond ASCII, only the no-break space is not a word character.
    if (c >= 0x80) return c != 0xa0;
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::string_view utf8_prefix(std::string_view text, size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    // A continuation byte (10xxxxxx) at the cut means a character straddles it;
    // a character has at most three of them.
    auto continues = [&](size_t at) { return (static_cast<unsigned char>(text[at]) & 0xc0) == 0x80; };
    // text[cut] exists because the size exceeds max_bytes. A two-byte character with max_bytes 1
    // moves cut back to 0 and yields an empty view.
    size_t cut = max_bytes;
    for (int backed = 0; cut > 0 && backed < 3 && continues(cut); ++backed) --cut;
    return text.substr(0, cut);
}
