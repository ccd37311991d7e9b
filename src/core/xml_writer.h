// Streaming writer of the framework's small XML dialect (configuration files).
//
// Elements only: write_tag opens one (pushing its name), write_string writes
// character data with "<", ">" and "&" escaped, end_tag closes the innermost
// one. Indentation is two blanks per open element. A leaf is written as
//   write_tag(name, false); write_string(value); end_tag(nullptr, false);
// which gives one indented line "<name>value</name>"; a block as
//   write_tag(name, true); ...children...; end_tag(nullptr, true);
// Problems are logged (area kest_xml) and writing goes on; nothing throws.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/xml_tag_stack.h"

class kest_xml_writer {
public:
    virtual ~kest_xml_writer() = default;
    // Emits a zero-terminated text unchanged.
    virtual void write(const char* text) = 0;

    // <?xml version="1.0" encoding="ISO-8859-1"?> and a line end.
    void write_header();
    void write_newline();
    // attributes, when given, are written after the name exactly as they are.
    void write_tag(const char* name, bool newline_after, const char* attributes = nullptr);
    // Character data; no escaping besides the three entities, no encoding conversion.
    void write_string(const char* text);
    // Closes the innermost element. A differing expected name is logged but the
    // open element is still closed; with nothing open "_BOGUS_ENDING_TAG_" is written.
    void end_tag(const char* expected, bool indent);
    // One indented line "<tag>value</tag>".
    void write_leaf(const char* tag, const char* value);
    void write_leaf(const char* tag, int32_t value);

protected:
    int32_t depth = 0;  // open elements; signed so an extra end_tag shows as negative
    kest_xml_tag_stack stack;

private:
    void write_indent(int32_t levels);
};

// Writes to a file the caller opened (and closes after the writer is gone).
class kest_xml_file_writer : public kest_xml_writer {
public:
    explicit kest_xml_file_writer(FILE* file);
    void write(const char* text) override;
    // True once any write to the file failed (disk full, closed stream, ...);
    // callers check it before trusting the file.
    bool write_failed() const { return failed_; }

private:
    FILE* file_;
    bool failed_ = false;
};
