/*
 * Checks the XML reader on small texts, both well formed and damaged. Callers alternate read_tag,
 * which opens an element, with read_data, which takes the element's text together with its closing
 * tag; skip_data passes over an element that is not wanted. The reader keeps a stack of open tags,
 * seen here through depth(), and logs what it finds wrong while mostly carrying on. The tests
 * therefore check three things: the return value, the destination, and where the next read
 * continues.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/debug_log.h"
#include "core/xml_reader.h"
#include "support/log_capture.h"

namespace {

// A file reader over a fixed text, through a real FILE stream.
class text_reader {
public:
    // Members are initialised in the order of their declaration, so copy_ must stay before file_
    // and file_ before reader. The stream reads straight from copy_'s storage, which has to
    // outlive it; the destructor body closes the stream while copy_ still exists.
    explicit text_reader(const std::string& text)
        : copy_(text), file_(fmemopen(copy_.data(), copy_.size() ? copy_.size() : 1, "r")), reader(file_) {
        if (copy_.empty()) fgetc(file_);  // fmemopen needs one byte; consume it so the input is empty
    }
    ~text_reader() { fclose(file_); }

private:
    std::string copy_;
    FILE* file_;

public:
    kest_xml_file_reader reader;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(xml_reader, header_check) {
    const std::string prefix = "kest_xml.pwarn Warning in kest_xml_reader::check_xml_header_string(), ";
    // A null warning means that the log must stay empty. The accepted rows show that case,
    // attribute order and blanks around '=' do not matter, and that the values themselves are not
    // judged: encoding "whatever" passes.
    struct row {
        const char* line;
        bool accepted;
        const char* warning;
    } rows[] = {
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", true, nullptr},
        {"<?XML ENCODING = \"whatever\"   VERSION=\"9\" ?>", true, nullptr},
        {"<?xml version=\"1.0\"?>", false, "didn't get encoding."},
        {"<?xml encoding=\"x\"", false, "didn't get version."},
        {"<?xml", false, "didn't get either version or encoding."},
        {"<?xml ?>", false, "didn't get either version or encoding."},
        {"<xml version=\"1\" encoding=\"x\"?>", false, "missing opening '<?xml' tag."},
        {"<single_config>", false, "missing opening '<?xml' tag."},
        {"<?xml version=\"1\" standalone=\"yes\"?>", false, "unknown tag found."},
        {"<?xml version \"1\" encoding=\"x\"?>", false, "'version' tag found, but no version."},
        {"<?xml version=1 encoding=\"x\"?>", false, "'version' tag found, but no opening version quote."},
        {"<?xml version=\"1 encoding=x?>", false, "'version' tag found, but no closing version quote."},
        {"<?xml encoding \"x\" version=\"1\"?>", false, "'encoding' tag found, but no encoding."},
        {"<?xml encoding=x version=\"1\"?>", false, "'encoding' tag found, but no opening encoding quote."},
        {"<?xml version=\"1\" encoding=\"x", false, "'encoding' tag found, but no closing encoding quote."},
        {"", false, "missing opening '<?xml' tag."},
    };
    for (const row& r : rows) {
        // A fresh capture for each row, so that one row's warning cannot satisfy the next.
        log_capture log;
        EXPECT_EQ(kest_xml_reader::check_xml_header_string(r.line), r.accepted) << r.line;
        if (r.warning)
            EXPECT_EQ(log.text(), prefix + r.warning + "\n") << r.line;
        else
            EXPECT_EQ(log.text(), "") << r.line;
    }
}

TEST(xml_reader, reads_tags_data_numbers_and_entities) {
    text_reader in(
        "<?xml version=\"1.0\"?>\n<list>\n  <name>a&lt;b&amp;c&gt;</name>\n  <n>+12</n>\n  <m>-7</m>\n"
        "  <bad>x12</bad>\n  <odd>a&b</odd>\n</list>\n");
    log_capture log;
    char tag[100], data[100];
    int32_t n = 5;
    ASSERT_TRUE(in.reader.read_tag(tag, sizeof(tag)));  // the declaration, as a tag like any other
    EXPECT_STREQ(tag, "?xml version=\"1.0\"?");
    ASSERT_TRUE(in.reader.read_tag(tag, sizeof(tag)));
    EXPECT_STREQ(tag, "list");
    ASSERT_TRUE(in.reader.read_tag(tag, sizeof(tag)));
    EXPECT_STREQ(tag, "name");
    // The entities are decoded and </name> is consumed as well, which is why the following
    // read_tag already finds <n>.
    ASSERT_TRUE(in.reader.read_data(data, sizeof(data)));
    EXPECT_STREQ(data, "a<b&c>");
    ASSERT_TRUE(in.reader.read_tag(tag, sizeof(tag)));
    ASSERT_TRUE(in.reader.read_data(&n));
    EXPECT_EQ(n, 12);
    ASSERT_TRUE(in.reader.read_tag(tag, sizeof(tag)));
    ASSERT_TRUE(in.reader.read_data(&n));
    EXPECT_EQ(n, -7);
    ASSERT_TRUE(in.reader.read_tag(tag, sizeof(tag)));
    // A value that is not a number leaves n at -7, yet its element is used up, so the next tag
    // read is <odd>.
    EXPECT_FALSE(in.reader.read_data(&n));
    EXPECT_EQ(n, -7);
    ASSERT_TRUE(in.reader.read_tag(tag, sizeof(tag)));
    ASSERT_TRUE(in.reader.read_data(data, sizeof(data)));
    // An '&' that starts no known entity is kept as it is and only logged.
    EXPECT_STREQ(data, "a&b");
    EXPECT_EQ(in.reader.depth(), 2u);  // the declaration and "list"
    // A closing tag makes read_tag return false, just as a failure does. The caller tells them
    // apart by the destination, which holds the name with its slash. The tag is popped all the
    // same, so depth falls from 2 to 1, and the declaration, which has no closing tag, stays on
    // the stack.
    EXPECT_FALSE(in.reader.read_tag(tag, sizeof(tag)));
    EXPECT_STREQ(tag, "/list");
    EXPECT_EQ(in.reader.depth(), 1u);
    // The newline after </list> is still unread, so the end is noticed only by the next attempt to
    // read.
    EXPECT_FALSE(in.reader.end_of_input());
    EXPECT_FALSE(in.reader.read_tag(tag, sizeof(tag)));
    EXPECT_TRUE(in.reader.end_of_input());

    std::string logged = log.text();
    EXPECT_TRUE(contains(logged, "kest_xml.perr Warning in kest_xml_reader::read_data(int) - got non-number'x12'.\n"));
    EXPECT_TRUE(contains(logged, "kest_xml.perr Warning in kest_xml_reader::compact_string(), unknown '&' conversion found?\n"));
}

TEST(xml_reader, rejected_blocks_leave_the_reader_able_to_go_on) {
    // A newline, a tab and a byte above 126 inside data; a control byte inside a tag.
    text_reader in("<a>line\nbreak</a><b>caf\xe9</b><c>t\tab</c><d\x01></d><e>ok</e>");
    char tag[100], data[100];
    for (const char* name : {"a", "b", "c"}) {
        ASSERT_TRUE(in.reader.read_tag(tag, sizeof(tag)));
        EXPECT_STREQ(tag, name);
        // The refused text is consumed up to and including its closing tag. Otherwise the next
        // pass of the loop would not find the next name.
        EXPECT_FALSE(in.reader.read_data(data, sizeof(data))) << name;
    }
    EXPECT_FALSE(in.reader.read_tag(tag, sizeof(tag)));  // "<d\x01>" is rejected...
    // The destination is emptied on rejection, so the "c" from the earlier read cannot be mistaken
    // for this tag.
    EXPECT_STREQ(tag, "");
    EXPECT_FALSE(in.reader.end_of_input());
    EXPECT_FALSE(in.reader.read_tag(tag, sizeof(tag)));  // ...its closing tag is an ordinary one
    ASSERT_TRUE(in.reader.read_tag(tag, sizeof(tag)));
    EXPECT_STREQ(tag, "e");
    ASSERT_TRUE(in.reader.read_data(data, sizeof(data)));
    EXPECT_STREQ(data, "ok");
}

TEST(xml_reader, blocks_are_cut_to_the_destination_and_truncation_is_reported) {
    text_reader in("<abcdefgh>0123456789</abcdefgh><x>unfinished");
    log_capture log;
    char small[5];
    // Five bytes hold four characters and the terminator. The rest of the block is read and
    // dropped, so the data that follows is found in its place.
    ASSERT_TRUE(in.reader.read_tag(small, sizeof(small)));
    EXPECT_STREQ(small, "abcd");
    ASSERT_TRUE(in.reader.read_data(small, sizeof(small)));
    EXPECT_STREQ(small, "0123");
    char tag[100], data[100];
    ASSERT_TRUE(in.reader.read_tag(tag, sizeof(tag)));
    // The input ends before an opening bracket comes, so the call fails, but what was read up to
    // there is still delivered.
    EXPECT_FALSE(in.reader.read_data(data, sizeof(data)));
    EXPECT_STREQ(data, "unfinished");
    EXPECT_TRUE(in.reader.end_of_input());
    EXPECT_TRUE(contains(log.text(), "kest_xml.perr Warning in kest_xml_reader::read_block(), file corruption - got EOF "
                                     "before trailing bracket.\n"));
    // The stack remembers the cut name "abcd", which the full closing tag cannot match. This is
    // logged only: the reading of <x> above went on normally.
    EXPECT_TRUE(contains(log.text(), "popped tag 'abcdefgh' did not match expected tag 'abcd'."));
}

TEST(xml_reader, bad_arguments_and_stray_brackets_are_reported) {
    text_reader in("<a<b>x>y</b>");
    log_capture log;
    char buffer[100];
    // None of these refused calls may consume input: the first proper read_tag below still has to
    // find "a".
    EXPECT_FALSE(in.reader.read_tag(nullptr, 10));
    EXPECT_FALSE(in.reader.read_tag(buffer, 0));
    EXPECT_FALSE(in.reader.read_data(nullptr, 10));
    EXPECT_FALSE(in.reader.read_data(buffer, -1));
    EXPECT_FALSE(in.reader.read_data(static_cast<int32_t*>(nullptr)));
    EXPECT_FALSE(in.reader.read_block(nullptr, 10, true));
    EXPECT_FALSE(in.reader.read_block(buffer, 0, true));
    in.reader.skip_data();  // nothing open yet
    // The second '<' ends this block early as "a", and the '>' ends the next one as "b". Each
    // gives a warning but counts as success.
    ASSERT_TRUE(in.reader.read_tag(buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "a");
    ASSERT_TRUE(in.reader.read_block(buffer, sizeof(buffer), false));
    EXPECT_STREQ(buffer, "b");
    std::string logged = log.text();
    for (const char* message : {
             "kest_xml.sanity Error in kest_xml_reader::read_tag(), NULL dest?\n",
             "kest_xml.sanity Error in kest_xml_reader::read_tag(), dest is too small?\n",
             "kest_xml.sanity Error in kest_xml_reader::read_data(char[]), NULL dest?\n",
             "kest_xml.sanity Error in kest_xml_reader::read_data(char[]), dest is too small?\n",
             "kest_xml.sanity Error in kest_xml_reader::read_data(int), NULL dest?\n",
             "kest_xml.sanity Error in kest_xml_reader::read_block(), NULL dest?\n",
             "kest_xml.sanity Error in kest_xml_reader::read_block(), dest is too small?\n",
             "kest_xml.sanity Error in kest_xml_reader::skip_data() - you must read at least the opening tag before "
             "skipping data.\n",
             "kest_xml.perr Warning in kest_xml_reader::read_block(), got second open bracket?\n",
             "kest_xml.perr Warning in kest_xml_reader::read_block(), got second closing bracket?\n",
         })
        EXPECT_TRUE(contains(logged, message)) << message;
}

TEST(xml_reader, skip_data_passes_nested_elements_and_comments) {
    text_reader in(
        "<top><skip><inner><deep>1</deep></inner><!-- note --><inner>2</inner>text</skip><keep>3</keep></top>");
    char tag[100];
    int32_t n = 0;
    ASSERT_TRUE(in.reader.read_tag(tag, sizeof(tag)));
    ASSERT_TRUE(in.reader.read_tag(tag, sizeof(tag)));
    EXPECT_STREQ(tag, "skip");
    // Called after the opening tag of the element to drop. It reads on until that element is
    // closed, counting the nested ones and leaving the comment out of the count, so depth returns
    // to 1, with only "top" open.
    in.reader.skip_data();
    EXPECT_EQ(in.reader.depth(), 1u);
    ASSERT_TRUE(in.reader.read_tag(tag, sizeof(tag)));
    EXPECT_STREQ(tag, "keep");
    ASSERT_TRUE(in.reader.read_data(&n));
    EXPECT_EQ(n, 3);
}

TEST(xml_reader, skip_data_stops_at_the_end_of_a_truncated_file) {
    text_reader in("<top><skip><inner>1</inner>");
    log_capture log;
    char tag[100];
    ASSERT_TRUE(in.reader.read_tag(tag, sizeof(tag)));
    ASSERT_TRUE(in.reader.read_tag(tag, sizeof(tag)));
    // Neither <skip> nor <top> is ever closed, so the loop inside has to stop at the failed read
    // rather than wait for the depth to fall.
    in.reader.skip_data();
    EXPECT_TRUE(in.reader.end_of_input());
    EXPECT_TRUE(contains(log.text(), "kest_xml.perr Warning in kest_xml_reader::skip_data() - unable to read chunk?\n"));
}

TEST(xml_reader, null_file_is_reported_and_reads_as_empty) {
    log_capture log;
    // The constructor only logs the null handle and leaves a usable object, whose reads fail as at
    // the end of a file.
    kest_xml_file_reader reader(nullptr);
    char tag[10];
    EXPECT_FALSE(reader.read_tag(tag, sizeof(tag)));
    EXPECT_TRUE(reader.end_of_input());
    EXPECT_TRUE(contains(log.text(),
                         "kest_xml.hardfail Error in kest_xml_file_reader::kest_xml_file_reader(), NULL file handle.\n"));
}
