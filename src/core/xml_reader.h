// Streaming pull reader of the framework's small XML dialect.
//
// The reader hands out opening tags (read_tag), character data (read_data)
// and skips whole elements (skip_data), keeping a stack of open element names.
// Attributes are not parsed: read_tag returns the whole tag text. Only
// printable ASCII (32..126) is accepted in a block; anything else rejects the
// block, and the input is then positioned after the block's delimiter so the
// caller can go on with read_tag. Problems are logged (area kest_xml); nothing
// throws and no input can make it read past the end or overflow a buffer.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/xml_tag_stack.h"

class kest_xml_reader {
public:
    virtual ~kest_xml_reader() = default;
    // Next byte as 0..255, or -1 at the end of the input.
    virtual int read_char() = 0;

    // True when text (a file's first line) is an XML declaration with both a
    // version and an encoding, in any order and case; the values are not checked.
    static bool check_xml_header_string(const char* text);

    // True when an opening tag was read into dest (size bytes, cut to fit) and
    // pushed. False at the end of input, for a rejected block (dest then empty)
    // and for a closing tag, which is popped and left in dest as "/name":
    // callers end the current element when dest starts with '/'.
    bool read_tag(char* dest, int size);
    // Character data up to the next '<', then its closing tag. False when the
    // data was rejected; nothing more is read then.
    bool read_data(char* dest, int size);
    // As read_data, for data that starts with an optional sign and a digit.
    // A non-number is logged, its closing tag still read, and dest kept.
    bool read_data(int32_t* dest);
    // Reads up to the next '<' or '>' (consumed, not stored), storing at most
    // size - 1 bytes, and decodes &lt; &gt; &amp;. tag_mode only selects which
    // delimiter is the expected one.
    bool read_block(char* dest, int size, bool tag_mode);
    // Skips the rest of the innermost open element, nested elements included.
    void skip_data();

    bool end_of_input() const { return end_seen_; }
    // Open elements.
    size_t depth() const { return stack.depth(); }

protected:
    kest_xml_tag_stack stack;

private:
    int next_char();
    void pop_stack_entry(const char* closing_tag);
    void compact_string(char* text);

    bool end_seen_ = false;
};

// Reads one byte at a time from a file the caller opened (and closes).
class kest_xml_file_reader : public kest_xml_reader {
public:
    explicit kest_xml_file_reader(FILE* file);
    int read_char() override;

private:
    FILE* file_;
};
