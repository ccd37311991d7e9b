/*
 * Checks the XML writer's output byte for byte, and its behaviour on misuse and on failing files.
 * The writer keeps a stack of open tags, from which it takes both the indentation and the name to
 * close. The flag given to write_tag and end_tag chooses the layout: true puts the element's
 * content on lines of its own, false keeps text and closing tag on one line.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/debug_log.h"
#include "core/xml_writer.h"
#include "support/log_capture.h"

namespace {

// A file writer on an in-memory stream; text() closes the writer's file and returns what was written.
class memory_file {
public:
    memory_file() : file(open_memstream(&buffer, &size)) {}
    // The order matters: closing may still write to the buffer, and memory from open_memstream
    // belongs to the caller, who must free it afterwards.
    ~memory_file() {
        if (file) fclose(file);
        free(buffer);
    }
    // A flush is enough to bring buffer and size up to date, so the stream stays open and the
    // writer can go on.
    std::string text() {
        fflush(file);
        return std::string(buffer, size);
    }
    FILE* file;

private:
    char* buffer = nullptr;
    size_t size = 0;
};

}  // namespace

TEST(xml_writer, configuration_layout_with_escapes_and_nesting) {
    memory_file out;
    {
        kest_xml_file_writer w(out.file);
        w.write_header();
        w.write_tag("list", true);
        w.write_tag("name", false);
        w.write_string("a<b&c>d");
        w.end_tag("name", false);
        // The attribute text goes into the opening tag as given, and the closing tag has the name
        // alone.
        w.write_tag("inner", true, "kind=\"x\"");
        w.write_tag("x", false);
        w.write_string("48");
        // A null name closes whatever was opened last: here "x", then "inner", then "list".
        w.end_tag(nullptr, false);
        w.end_tag(nullptr, true);
        w.end_tag(nullptr, true);
        w.write_newline();
        EXPECT_FALSE(w.write_failed());
    }
    EXPECT_EQ(out.text(),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
              "<list>\n"
              "  <name>a&lt;b&amp;c&gt;d</name>\n"
              "  <inner kind=\"x\">\n"
              "    <x>48</x>\n"
              "  </inner>\n"
              "</list>\n"
              "\n");
}

TEST(xml_writer, misuse_is_logged_and_writing_goes_on) {
    log_capture log;
    memory_file out;
    kest_xml_file_writer w(out.file);
    w.write_tag(nullptr, true);
    w.write_string(nullptr);
    w.write_tag("open", false);
    w.end_tag("other", false);  // closes "open" all the same
    w.end_tag(nullptr, false);  // nothing left open
    // The null tag and the null string leave no trace in the output. Closing with an empty stack
    // still writes a line, with a placeholder name.
    EXPECT_EQ(out.text(), "<open></open>\n</_BOGUS_ENDING_TAG_>\n");
    std::string logged = log.text();
    EXPECT_NE(logged.find("kest_xml.sanity Error in kest_xml_writer::write_tag(), NULL tag.\n"), std::string::npos);
    EXPECT_NE(logged.find("kest_xml.sanity Error in kest_xml_writer::write_string(), NULL data.\n"), std::string::npos);
    EXPECT_NE(logged.find("kest_xml.perr Warning in kest_xml_writer::end_tag(), tried to close wrong tag.\n"),
              std::string::npos);
    EXPECT_NE(logged.find("kest_xml.sanity Error in kest_xml_writer::end_tag(), tag stack empty.\n"), std::string::npos);
}

TEST(xml_writer, long_element_name_is_closed_with_its_first_999_characters) {
    memory_file out;
    std::string name(1200, 'n');
    kest_xml_file_writer w(out.file);
    w.write_tag(name.c_str(), false);
    w.end_tag(nullptr, false);
    // The opening tag is written from the caller's string in full; only the name kept for closing
    // is limited.
    EXPECT_EQ(out.text(), "<" + name + "></" + std::string(999, 'n') + ">\n");
}

TEST(xml_writer, failed_file_writes_are_noticed) {
    FILE* full = fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    // Writes to /dev/full fail for lack of space. Without buffering the failure appears at the
    // write itself and not at a later flush, after write_failed() has been asked.
    setvbuf(full, nullptr, _IONBF, 0);
    kest_xml_file_writer w(full);
    w.write_header();
    EXPECT_TRUE(w.write_failed());
    fclose(full);

    log_capture log;
    kest_xml_file_writer none(nullptr);
    none.write_newline();
    EXPECT_TRUE(none.write_failed());
    EXPECT_NE(log.text().find("kest_xml.hardfail Error in kest_xml_file_writer::kest_xml_file_writer(), NULL file handle."),
              std::string::npos);
}
