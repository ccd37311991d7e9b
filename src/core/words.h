// Word parsing for command lines and blank-separated lists.
// A word ends at a blank, a tab, a newline or the end of the text; there is no quoting.
// Also what a double click takes as a word, and cutting names to a length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

// Start of the second word (blanks skipped), or null when there is none.
const char* next_arg(const char* text);
// Start of the last word, trailing blanks included; the text itself when it
// holds fewer than two words.
const char* last_arg(const char* text);
// Case-insensitive (A-Z) comparison of two words, at most 400 characters.
bool word_equal(const char* a, const char* b);
bool word_in_list(const char* word, const char* list);
// The word's length when it is a non-empty case-insensitive prefix of target's first word, else 0.
int word_prefix_length(const char* word, const char* target);
// As word_prefix_length, but a word shorter than a positive minimum must equal the whole target.
int word_prefix_length_min(const char* word, const char* target, int minimum);
bool word_prefix_in_list(const char* word, const char* list, int minimum);
// The leading number of text when it starts with an optional sign and a digit
// (later characters ignored, as atoi does), saturated to the int32 range; false otherwise.
bool parse_int_arg(const char* text, int32_t* out);

// Copies src into size bytes; false (and logged) when src did not fit or an argument is bad.
bool safe_strcpy(char* dest, const char* src, int size);
// Reads one line ended by newline, carriage return, zero byte or end of file.
// Returns 0 at end of file, otherwise stored characters + 1.
int fget_line(FILE* file, char* buffer, int size);

// Letters and digits of any script, and the underscore: what a double click
// selects as one word and Control-Left and Control-Right skip. Every code
// point from 0x80 counts as a letter except the no-break space (0xa0), so a
// byte of Latin-1 or UTF-8 text can be judged alone.
bool is_word_character(uint32_t c);

// The first bytes of text, at most max_bytes of them, cut where a character
// starts: a UTF-8 sequence is kept whole or dropped whole, never split (a
// split one turns the whole name invalid for the toolkit). Text that is not
// UTF-8 is cut at most 3 bytes short of max_bytes.
std::string_view utf8_prefix(std::string_view text, size_t max_bytes);
