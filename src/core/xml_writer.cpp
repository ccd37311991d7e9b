/*
 * Turns calls into XML text and sends it all through the virtual write, so a subclass only decides
 * where the text goes. write_tag and end_tag move depth and the name stack together: depth sets
 * the indentation, the stack supplies the name for the closing tag. Calls must therefore be nested
 * like the elements they write.
 */
#include "core/xml_writer.h"

#include <cstring>
#include <string>

#include "core/notify.h"

void kest_xml_writer::write_header() { write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"); }

void kest_xml_writer::write_newline() { write("\n"); }

void kest_xml_writer::write_indent(int32_t levels) {
    for (int32_t i = 0; i < levels; ++i) write("  ");
}

void kest_xml_writer::write_tag(const char* name, bool newline_after, const char* attributes) {
    if (!name) {
        library_code_notify("Error in kest_xml_writer::write_tag(), NULL tag.", KEST_NOTIFY_SANITY, KEST_AREA_XML);
        return;
    }
    // The name is kept unescaped, for the comparison in end_tag, and depth grows only after the
    // line is written: the outermost tag gets no blanks, its child two.
    stack.push(name);
    write_indent(depth);
    write("<");
    write_string(name);
    if (attributes) {
        write(" ");
        write(attributes);
    }
    write(newline_after ? ">\n" : ">");
    ++depth;
}

void kest_xml_writer::write_string(const char* text) {
    if (!text) {
        library_code_notify("Error in kest_xml_writer::write_string(), NULL data.", KEST_NOTIFY_SANITY, KEST_AREA_XML);
        return;
    }
    // Plain runs are written in pieces of up to 255 characters; the bytes are the same.
    char run[256];
    size_t used = 0;
    auto flush = [&] {
        if (used == 0) return;
        run[used] = 0;
        write(run);
        used = 0;
    };
    for (const char* p = text; *p; ++p) {
        const char* entity = nullptr;
        if (*p == '<') entity = "&lt;";
        else if (*p == '>') entity = "&gt;";
        else if (*p == '&') entity = "&amp;";
        if (entity) {
            flush();
            write(entity);
            continue;
        }
        run[used++] = *p;
        // Flushed at 255 to leave room for the zero byte: 300 plain characters go out as 255 and
        // 45.
        if (used == sizeof(run) - 1) flush();
    }
    flush();
}

void kest_xml_writer::end_tag(const char* expected, bool indent) {
    // Lowered first, so that the closing tag lines up with its opening tag.
    --depth;
    if (indent && depth >= 1) write_indent(depth);
    write("</");
    std::string name;
    if (stack.pop(name)) {
        if (expected && name != expected)
            library_code_notify("Warning in kest_xml_writer::end_tag(), tried to close wrong tag.", KEST_NOTIFY_PERR,
                                KEST_AREA_XML);
        // Escaped like the opening tag, so the pair matches in the file.
        write_string(name.c_str());
    } else {
        library_code_notify("Error in kest_xml_writer::end_tag(), tag stack empty.", KEST_NOTIFY_SANITY, KEST_AREA_XML);
        write("_BOGUS_ENDING_TAG_");
    }
    write(">\n");
}

kest_xml_file_writer::kest_xml_file_writer(FILE* file) : file_(file) {
    if (!file_) {
        library_code_notify("Error in kest_xml_file_writer::kest_xml_file_writer(), NULL file handle.",
                            KEST_NOTIFY_HARDFAIL, KEST_AREA_XML);
        failed_ = true;
    }
}

void kest_xml_file_writer::write(const char* text) {
    if (!file_ || !text) return;
    size_t length = strlen(text);
    // A short write is remembered for good; later successes do not clear it.
    if (fwrite(text, 1, length, file_) != length) failed_ = true;
}

void kest_xml_writer::write_leaf(const char* tag, const char* value) {
    write_tag(tag, false);
    write_string(value);
    // No name to check against, since write_tag has just pushed it.
    end_tag(nullptr, false);
}

void kest_xml_writer::write_leaf(const char* tag, int32_t value) {
    // Enough for the longest value, -2147483648: 11 characters and the zero byte.
    char number[16];
    snprintf(number, sizeof number, "%d", value);
    write_leaf(tag, number);
}
