#include "display/url_finder.h"

#include <cstring>

namespace {

bool is_address_char(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 33 && u <= 126 && !strchr("!\"'*<>`", c);
}

bool starts_with(const char* text, int32_t length, const char* prefix) {
    int32_t n = static_cast<int32_t>(strlen(prefix));
    return length >= n && memcmp(text, prefix, static_cast<size_t>(n)) == 0;
}

bool scheme_at(const char* text, int32_t length) {
    return starts_with(text, length, "http://") || starts_with(text, length, "https://") ||
           starts_with(text, length, "ftp://");
}

bool is_digit_1_9(char c) { return c >= '1' && c <= '9'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// A port number at text: 1..9, any digits, then the end or a slash.
bool port_at(const char* text, int32_t length) {
    if (length < 1 || !is_digit_1_9(text[0])) return false;
    int32_t i = 1;
    while (i < length && is_digit(text[i])) i++;
    return i == length || text[i] == '/';
}

}  // namespace

bool looks_like_url(const char* a, int32_t length) {
    if (!a || length <= 0) return false;
    if (scheme_at(a, length) || starts_with(a, length, "www.")) return true;

    bool seen_dot = false;
    for (int32_t i = 0; i < length; i++) {
        if (a[i] == ':' && !(i + 1 < length && is_digit_1_9(a[i + 1]))) return false;
        if (a[i] == '.' && i + 1 < length && a[i + 1] == '.') return false;
        if (a[i] == '/' && !seen_dot) return false;
        if (a[i] == '.') seen_dot = true;
    }
    for (int32_t i = 0; i < length; i++) {
        if (a[i] != '.') continue;
        int32_t j = i + 1;
        while (j < length && is_lower(a[j])) j++;
        int32_t letters = j - i - 1;
        // A dot that fails does not end the search: in "a.b.cde" the first has one letter after
        // it, the second three, which passes.
        if (letters < 2 || letters > 4) continue;
        if (j == length || a[j] == '/') return true;
        if (a[j] == ':' && port_at(a + j + 1, length - j - 1)) return true;
    }
    return false;
}

bool find_url_at(const char* text, int32_t length, int32_t offset, int32_t* start_out, int32_t* end_out) {
    if (!text || offset < 0 || offset >= length || !is_address_char(text[offset])) return false;

    int32_t start = offset;
    while (!scheme_at(text + start, length - start) && start > 0 && is_address_char(text[start - 1])) start--;
    int32_t end = offset;
    while (end + 1 < length && is_address_char(text[end + 1])) end++;

    while (start < end && strchr("(),.?[]{}", text[start])) start++;
    while (end > start && strchr(",.?", text[end])) end--;

    // Brackets are balanced from just after the first path slash (the first
    // slash of "://" does not count), so a host in parentheses loses its ")".
    int32_t balance_from = start;
    for (int32_t i = start; i <= end; i++) {
        if (text[i] != '/') continue;
        bool scheme_slash = i > start && text[i - 1] == ':' && i + 1 <= end && text[i + 1] == '/';
        if (scheme_slash) continue;
        balance_from = i + 1;
        break;
    }
    int32_t round = 0, curly = 0, square = 0;
    // For "/a_(b))" the depth is 1 after the opening bracket and 0 after the first closing one;
    // the second finds 0 and cuts the address before itself. An opening bracket left unclosed cuts
    // nothing.
    for (int32_t i = balance_from; i <= end; i++) {
        char c = text[i];
        int32_t* depth = c == '(' || c == ')' ? &round : c == '{' || c == '}' ? &curly
                       : c == '[' || c == ']' ? &square : nullptr;
        if (!depth) continue;
        if (c == '(' || c == '{' || c == '[') {
            (*depth)++;
        } else if (*depth == 0) {
            end = i - 1;
            break;
        } else {
            (*depth)--;
        }
    }

    // A click on a trimmed character finds no address. This also catches an end cut to before the
    // start, so the length below is at least 1.
    if (offset < start || offset > end) return false;
    int32_t address_length = end - start + 1;
    const char* address = text + start;
    if (!scheme_at(address, address_length) && memchr(address, '@', static_cast<size_t>(address_length)))
        return false;
    // looks_like_url accepts a scheme at once, so a host without a dot has to be refused here.
    if (!memchr(address, '.', static_cast<size_t>(address_length))) return false;
    if (!looks_like_url(address, address_length)) return false;
    *start_out = start;
    *end_out = end;
    return true;
}
