/*
 * Pulls bytes one at a time from a virtual source and turns them into tags, character data and
 * numbers. Each byte goes through next_char, which remembers the end of the input, and read_block
 * gathers the bytes up to the next bracket. read_tag looks for a '<' itself, while read_data
 * expects to start right behind an opening tag. Opening tags are pushed on the stack and closing
 * tags popped, so calls must follow the nesting of the input. The declaration check uses none of
 * this state.
 */
#include "core/xml_reader.h"

#include <cstring>
#include <string>

#include "core/notify.h"
#include "core/string_buffer.h"
#include "core/words.h"

namespace {

// Tag texts can be long; messages quote at most this much of them.
constexpr int quoted_text_limit = 1000;

std::string quoted(const char* text) { return std::string(text).substr(0, quoted_text_limit); }

void perr(const char* message) { library_code_notify(message, KEST_NOTIFY_PERR, KEST_AREA_XML); }
void sanity(const char* message) { library_code_notify(message, KEST_NOTIFY_SANITY, KEST_AREA_XML); }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

const char* skip_blanks(const char* p) {
    while (is_blank(*p)) ++p;
    return p;
}

// Only text is folded to lower case, so prefix must be given in lower case: "Version=" matches
// "version". A text that ends early fails at its zero byte and is not read further.
bool starts_with_nocase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix) {
        char c = *text;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *prefix) return false;
    }
    return true;
}

// Reads `name = "value"` at p; on success p is moved past the value and trailing blanks.
bool read_header_attribute(const char*& p, const char* name) {
    const char* header = "Warning in kest_xml_reader::check_xml_header_string(), ";
    kest_string_buffer message;
    p = skip_blanks(p + strlen(name));
    if (*p != '=') {
        message.append(header).append_printf("'%s' tag found, but no %s.", name, name);
    } else {
        p = skip_blanks(p + 1);
        if (*p != '"') {
            message.append(header).append_printf("'%s' tag found, but no opening %s quote.", name, name);
        } else {
            const char* close = strchr(p + 1, '"');
            if (!close) {
                message.append(header).append_printf("'%s' tag found, but no closing %s quote.", name, name);
            } else {
                p = skip_blanks(close + 1);
                return true;
            }
        }
    }
    library_code_notify(message.text(), KEST_NOTIFY_PWARN, KEST_AREA_XML);
    return false;
}

void header_warning(const char* reason) {
    kest_string_buffer message;
    message.append("Warning in kest_xml_reader::check_xml_header_string(), ").append(reason);
    library_code_notify(message.text(), KEST_NOTIFY_PWARN, KEST_AREA_XML);
}

}  // namespace

bool kest_xml_reader::check_xml_header_string(const char* text) {
    const char* p = skip_blanks(text ? text : "");
    if (!word_equal(p, "<?xml")) {
        header_warning("missing opening '<?xml' tag.");
        return false;
    }
    p = next_arg(p);
    if (!p) {
        header_warning("didn't get either version or encoding.");
        return false;
    }
    bool got_version = false, got_encoding = false;
    // Each pass takes one attribute, in whatever order they come. For version="1.0" encoding="x"?>
    // the first pass leaves p at encoding and the second at ?>, which ends the loop with both
    // flags set. The end of the text ends it too, so a missing ?> is accepted.
    for (;;) {
        p = skip_blanks(p);
        if (*p == 0 || (p[0] == '?' && p[1] == '>')) break;
        if (starts_with_nocase(p, "version")) {
            if (!read_header_attribute(p, "version")) return false;
            got_version = true;
        } else if (starts_with_nocase(p, "encoding")) {
            if (!read_header_attribute(p, "encoding")) return false;
            got_encoding = true;
        } else {
            header_warning("unknown tag found.");
            return false;
        }
    }
    if (!got_version && !got_encoding) {
        header_warning("didn't get either version or encoding.");
        return false;
    }
    if (!got_encoding) {
        header_warning("didn't get encoding.");
        return false;
    }
    if (!got_version) {
        header_warning("didn't get version.");
        return false;
    }
    return true;
}

int kest_xml_reader::next_char() {
    if (end_seen_) return -1;
    int c = read_char();
    if (c < 0) end_seen_ = true;
    return c;
}

bool kest_xml_reader::read_block(char* dest, int size, bool tag_mode) {
    if (!dest) {
        sanity("Error in kest_xml_reader::read_block(), NULL dest?");
        return false;
    }
    if (size <= 0) {
        sanity("Error in kest_xml_reader::read_block(), dest is too small?");
        return false;
    }
    int stored = 0;
    bool rejected = false;
    int delimiter;
    for (;;) {
        delimiter = next_char();
        if (delimiter < 0) {
            dest[stored] = 0;
            perr("Warning in kest_xml_reader::read_block(), file corruption - got EOF before trailing bracket.");
            return false;
        }
        if (delimiter == '<' || delimiter == '>') break;
        // Bytes that do not fit are still consumed, so the next read starts behind the bracket and
        // not in the middle of this block. With size 4, abcdef is kept as abc. Only stored bytes
        // can reject a block; a single line feed (10) is enough.
        if (stored < size - 1) {
            if (delimiter < 32 || delimiter > 126) rejected = true;
            dest[stored++] = static_cast<char>(delimiter);
        }
    }
    dest[stored] = 0;
    if (tag_mode && delimiter == '<') perr("Warning in kest_xml_reader::read_block(), got second open bracket?");
    if (!tag_mode && delimiter == '>') perr("Warning in kest_xml_reader::read_block(), got second closing bracket?");
    // Tested only now, after the bracket has been consumed. dest keeps the undecoded text in this
    // case.
    if (rejected) return false;
    compact_string(dest);
    return true;
}

// Decodes in place, which works because an entity is longer than the one character it becomes, so
// out never overtakes in. A decoded character is not looked at again: "&amp;lt;" ends as "&lt;"
// and not as "<". An unknown entity is logged and copied as it is.
void kest_xml_reader::compact_string(char* text) {
    char* out = text;
    for (const char* in = text; *in;) {
        if (*in == '&') {
            if (strncmp(in, "&lt;", 4) == 0) {
                *out++ = '<';
                in += 4;
                continue;
            }
            if (strncmp(in, "&gt;", 4) == 0) {
                *out++ = '>';
                in += 4;
                continue;
            }
            if (strncmp(in, "&amp;", 5) == 0) {
                *out++ = '&';
                in += 5;
                continue;
            }
            perr("Warning in kest_xml_reader::compact_string(), unknown '&' conversion found?");
        }
        *out++ = *in++;
    }
    *out = 0;
}

bool kest_xml_reader::read_tag(char* dest, int size) {
    if (!dest) {
        sanity("Error in kest_xml_reader::read_tag(), NULL dest?");
        return false;
    }
    if (size <= 0) {
        sanity("Error in kest_xml_reader::read_tag(), dest is too small?");
        return false;
    }
    dest[0] = 0;
    for (;;) {
        int c = next_char();
        if (c < 0) return false;
        if (c == '<') break;
    }
    if (!read_block(dest, size, true)) {
        // Emptied so that the caller does not take a rejected or unfinished block beginning with
        // '/' for a closing tag.
        dest[0] = 0;
        return false;
    }
    if (dest[0] == '/') {
        pop_stack_entry(dest);
        return false;
    }
    stack.push(dest);
    return true;
}

bool kest_xml_reader::read_data(char* dest, int size) {
    if (!dest) {
        sanity("Error in kest_xml_reader::read_data(char[]), NULL dest?");
        return false;
    }
    if (size <= 0) {
        sanity("Error in kest_xml_reader::read_data(char[]), dest is too small?");
        return false;
    }
    if (!read_block(dest, size, false)) return false;
    char closing[1000];
    // The '<' was consumed with the data, so the closing tag is read as a bare block: for 5</size>
    // the data is 5 and closing becomes /size. The result can be ignored because read_block ends
    // the buffer with a zero byte even when it fails.
    read_block(closing, sizeof(closing), true);
    pop_stack_entry(closing);
    return true;
}

bool kest_xml_reader::read_data(int32_t* dest) {
    if (!dest) {
        sanity("Error in kest_xml_reader::read_data(int), NULL dest?");
        return false;
    }
    char data[100];
    if (!read_block(data, sizeof(data), false)) return false;
    int32_t value = 0;
    // Text after the digits does not matter: 12px gives 12, while px fails and leaves dest alone.
    // The closing tag is read in both cases, to keep the stack in step with the input.
    bool is_number = parse_int_arg(data, &value);
    if (is_number)
        *dest = value;
    else
        perr(("Warning in kest_xml_reader::read_data(int) - got non-number'" + quoted(data) + "'.").c_str());
    char closing[1000];
    read_block(closing, sizeof(closing), true);
    pop_stack_entry(closing);
    return is_number;
}

// Removes one entry whatever its name is, so a wrong closing tag is logged but still lowers the
// depth by one. With an empty stack nothing is popped or compared.
void kest_xml_reader::pop_stack_entry(const char* closing_tag) {
    const char* name = closing_tag;
    if (*name == '/')
        ++name;
    else
        perr(("Warning in kest_xml_reader::pop_stack_entry() - got bad closing tag '" + quoted(closing_tag) + "'?")
                 .c_str());
    std::string top;
    if (!stack.pop(top)) return;
    if (top != name)
        perr(("Warning in kest_xml_reader::pop_stack_entry() - popped tag '" + quoted(name) +
              "' did not match expected tag '" + quoted(top.c_str()) + "'.")
                 .c_str());
}

void kest_xml_reader::skip_data() {
    if (stack.empty()) {
        sanity("Error in kest_xml_reader::skip_data() - you must read at least the opening tag before skipping data.");
        return;
    }
    // The skip ends when the element that was innermost at the start is closed.
    const size_t skipped_depth = stack.depth();
    char tag[999];
    for (;;) {
        int c;
        do {
            c = next_char();
            if (c == '>') perr("Warning in kest_xml_reader::skip_chunk(), got closing bracket?");
        } while (c >= 0 && c != '<');
        if (c < 0) {
            perr("Warning in kest_xml_reader::skip_data() - unable to read chunk?");
            return;
        }
        if (!read_block(tag, sizeof(tag), true)) {
            perr("Warning in kest_xml_reader::skip_data() - unable to read block?");
            return;
        }
        // Comments and declarations have no closing tag, so pushing one would leave an entry that
        // nothing is meant to pop.
        if (tag[0] == '!') continue;
        if (tag[0] == '/') {
            pop_stack_entry(tag);
            // Started at depth 2, a nested element raises it to 3 and its end brings it back to 2,
            // which is not yet the end; the next closing tag, giving 1, stops the skip.
            if (stack.depth() < skipped_depth) return;
        } else {
            stack.push(tag);
        }
    }
}

kest_xml_file_reader::kest_xml_file_reader(FILE* file) : file_(file) {
    if (!file_)
        library_code_notify("Error in kest_xml_file_reader::kest_xml_file_reader(), NULL file handle.",
                            KEST_NOTIFY_HARDFAIL, KEST_AREA_XML);
}

int kest_xml_file_reader::read_char() {
    if (!file_) return -1;
    // fgetc gives a byte as 0..255, so 0xff is 255 and cannot be mistaken for the end. A read
    // error also comes back as EOF and ends the input.
    int c = fgetc(file_);
    return c == EOF ? -1 : c;
}
