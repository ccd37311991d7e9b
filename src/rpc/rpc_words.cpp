/*
 * Works on the caller's text in place without copying, so a returned word pointer is not
 * null-terminated at the word's end and needs rpc_word_length.
 */
#include "rpc/rpc_words.h"

namespace {
bool is_word_end(char c) { return c == 0 || c == ' ' || c == '\t' || c == '\n'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
}  // namespace

bool rpc_word_equal(const char* a, const char* b) {
    if (!a || !b) return false;
    for (int i = 0;; ++i) {
        bool end_a = is_word_end(a[i]), end_b = is_word_end(b[i]);
        // Both words must end at the same index: "ab" against "abc" stops at index 2 with only one
        // ended, so the result is false.
        if (end_a || end_b) return end_a && end_b;
        if (a[i] != b[i]) return false;
    }
}

const char* rpc_word_at(const char* text, int index) {
    if (!text) return nullptr;
    const char* p = text;
    while (is_blank(*p)) ++p;
    for (int i = 0; i < index && *p; ++i) {
        while (!is_word_end(*p)) ++p;
        while (is_blank(*p)) ++p;
    }
    return *p ? p : nullptr;
}

int rpc_word_length(const char* text) {
    int n = 0;
    while (text && !is_word_end(text[n])) ++n;
    return n;
}
