// Exact (case-sensitive) word matching for protocol lines, service names and
// certification strings. A word ends at a blank, a tab, a line feed or the end
// of the text. (core/words.h compares without case, which suits commands the
// player types, not protocol tokens.)
#pragma once

// True when the first words of a and b are identical; false if either is null.
bool rpc_word_equal(const char* a, const char* b);
// Start of word number index (0 = the first, leading blanks skipped), or null.
const char* rpc_word_at(const char* text, int index);
// Length of the word starting at text.
int rpc_word_length(const char* text);
