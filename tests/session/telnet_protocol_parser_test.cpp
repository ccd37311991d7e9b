// The tagged-text parser fed canned byte streams: whole, one byte at a time
// and split at random points must all give the same text, tags and controls.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "session/telnet_protocol_parser.h"
#include "support/log_capture.h"

namespace {

// Records what the parser produced; adjacent text runs are merged unless asked otherwise.
class recorder : public kest_telnet_parser_client {
public:
    // A batch is opened here and closed by parser_batch_end; the two are counted apart so a
    // missing close would show.
    void parser_batch_begin() override { ++batches; }
    void parser_text(const char* text, int32_t length) override {
        runs.push_back(length);
        // A run that follows another run is joined to it, so calls with "a", ";" and "b" leave one
        // event "text:a;b", the same as a single call would. Without this the split streams could
        // not be compared with the table. A bell is no event and does not break a run.
        if (!events.empty() && events.back().rfind("text:", 0) == 0)
            events.back().append(text, length);
        else
            events.push_back("text:" + std::string(text, length));
    }
    // For strlen to agree with length, the data must end in a zero byte and hold none earlier. A
    // tag without data is recorded as "tag:group=".
    void parser_tag(const char* name, const char* data, int32_t length) override {
        EXPECT_EQ(static_cast<size_t>(length), strlen(data)) << "length and terminator agree";
        events.push_back("tag:" + std::string(name) + "=" + std::string(data, length));
    }
    void parser_echo(bool visible) override { events.push_back(visible ? "echo:on" : "echo:off"); }
    // Counted apart: a bell sounds when it is met, while text is handed on in runs.
    void parser_bell() override { ++bells; }
    void parser_batch_end() override { ++batch_ends; }

    std::vector<std::string> events;
    // Length of each parser_text call before merging, which events no longer shows.
    std::vector<int32_t> runs;
    int bells = 0;
    int batches = 0;
    int batch_ends = 0;
};

void feed(telnet_protocol_parser& parser, const std::string& bytes) {
    // The length is passed explicitly, so a zero byte inside the input does not end it. Some
    // callers pass a temporary string, so the parser must keep unfinished input itself between
    // calls.
    parser.process_tagged_rx_text(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
}

struct parse_case {
    const char* name;
    std::string input;
    std::vector<std::string> events;
    int bells = 0;
};

// Some literals are broken after a hex escape because a following b or c would be read as another
// hex digit. The row with a zero byte gives its length, 5 (a, bell, b, zero, c), since a plain
// literal would stop at the zero.
const std::vector<parse_case> cases = {
    {"double semicolon is one", "a;;b", {"text:a;b"}},
    {"start and end tag", "before;smap;some data;emap;after", {"text:before", "tag:map=some data", "text:after"}},
    {"simple tag", ";tgroup;x", {"tag:group=", "text:x"}},
    {"carriage returns dropped from data", ";sgroup;1 2\r\n3 4\r\n;egroup;", {"tag:group=1 2\n3 4\n"}},
    {"mismatched end tag still delivers", ";sfoo;d;ebar;z", {"tag:foo=d", "text:z"}},
    {"semicolon before another byte stays text", "a;xb", {"text:a;xb"}},
    {"ansi passes through", "\x1b[1m\x1b[31mred\x1b[0m", {"text:\x1b[1m\x1b[31mred\x1b[0m"}},
    {"bell and zero bytes", std::string("a\x07" "b\0c", 5), {"text:abc"}, 1},
    {"password mode on and off", "Password: \xff\xfe\x01...\xff\xfd\x01ok",
     {"text:Password: ", "echo:off", "text:...", "echo:on", "text:ok"}},
    {"other negotiations ignored", "a\xff\xfb\x01" "b\xff\xfc\x01" "c\xff\xfd\x02" "d\xff\xfe\x03" "e",
     {"text:abcde"}},
    {"IAC with another byte drops both", "a\xff\x41" "b\xff\xff" "c", {"text:abc"}},
    {"semicolon then bell keeps the bell", "x;\x07y", {"text:x;y"}, 1},
    {"two tags in a row", ";tone;;ttwo;", {"tag:one=", "tag:two="}},
};

TEST(telnet_protocol_parser, streams_give_the_same_result_whole_byte_by_byte_and_randomly_split) {
    // The fixed seed repeats the same splits on every run, so a failing round can be reproduced.
    std::mt19937 random(1234);
    for (const parse_case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder whole;
        telnet_protocol_parser whole_parser(whole);
        feed(whole_parser, c.input);
        EXPECT_EQ(whole.events, c.events);
        EXPECT_EQ(whole.bells, c.bells);
        // Batches are compared for this feed alone: one call, one begin and one end.
        EXPECT_EQ(whole.batches, 1);
        EXPECT_EQ(whole.batch_ends, 1);

        recorder bytes;
        telnet_protocol_parser byte_parser(bytes);
        for (char ch : c.input) feed(byte_parser, std::string(1, ch));
        EXPECT_EQ(bytes.events, c.events) << "one byte per message";
        EXPECT_EQ(bytes.bells, c.bells);

        for (int round = 0; round < 20; ++round) {
            recorder split;
            telnet_protocol_parser split_parser(split);
            size_t at = 0;
            while (at < c.input.size()) {
                // Takes from 1 byte to all that remain, so the loop advances and stops exactly at
                // the end. With 4 bytes left, a random value of 6 gives 1 + 6 % 4 = 3.
                size_t n = 1 + random() % (c.input.size() - at);
                feed(split_parser, c.input.substr(at, n));
                at += n;
            }
            EXPECT_EQ(split.events, c.events) << "random split, round " << round;
            EXPECT_EQ(split.bells, c.bells);
        }
    }
}

TEST(telnet_protocol_parser, plain_text_reaches_the_display_in_runs_of_ten_thousand) {
    recorder r;
    telnet_protocol_parser parser(r);
    feed(parser, std::string(25000, 'x'));
    // Nothing in the input interrupts the text, so length alone makes the cuts, and the last 5000
    // must not be held back.
    EXPECT_EQ(r.runs, (std::vector<int32_t>{10000, 10000, 5000}));
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0].size(), 5u + 25000u);
}

TEST(telnet_protocol_parser, malformed_tags_are_logged_at_level_two_and_skipped) {
    // Built before debug_level is raised, because it saves the level it finds and restores it at
    // the end.
    log_capture log;
    debug_level = 2;
    recorder r;
    telnet_protocol_parser parser(r);
    feed(parser, "a;xb");
    feed(parser, ";sfoo;d;ebar;");
    feed(parser, ";slong;" + std::string(15000, 'd') + "rest");
    // Of these 64 letters the warning is expected to show 63.
    feed(parser, ";s" + std::string(64, 'n') + " ");
    feed(parser, ";e;");
    feed(parser, ";tok;");
    std::string text = log.text();
    EXPECT_NE(text.find("Warning in telnet_protocol_parser::process_tagged_rx_text(), semicolon found?\n"
                        "Current string data ->a;xb<-\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Warning telnet_protocol_parser::process_tagged_rx_text(), zce tag 'bar' does not match zcs tag 'foo'."),
              std::string::npos);
    EXPECT_NE(text.find("tagged data was too long, discarding."), std::string::npos);
    EXPECT_NE(text.find("zcs tag '" + std::string(63, 'n') + "' too long?"), std::string::npos);
    EXPECT_NE(text.find("end tag '' without start tag."), std::string::npos);
    // The over-long data is gone, the text after it is not, and the parser still reads tags.
    std::vector<std::string> tags;
    std::string all_text;
    for (const std::string& e : r.events) {
        if (e.rfind("tag:", 0) == 0) tags.push_back(e);
        if (e.rfind("text:", 0) == 0) all_text += e.substr(5);
    }
    // The mismatched pair arrives under its start name; the over-long, over-named and unstarted
    // ones give no tag.
    EXPECT_EQ(tags, (std::vector<std::string>{"tag:foo=d", "tag:ok="}));
    EXPECT_NE(all_text.find("rest"), std::string::npos);
    // The data of foo is a single d inside a tag, so ddd could only come from the discarded block.
    EXPECT_EQ(all_text.find("ddd"), std::string::npos);

    // Turns the same process-wide log to a second file, which is why the first was read into text
    // beforehand. This one is destroyed first and restores level 2, then the outer one restores
    // the level before the test.
    log_capture quiet;
    debug_level = 1;
    feed(parser, "a;xb");
    EXPECT_EQ(quiet.text().find("semicolon found"), std::string::npos) << "only at debug level 2";
}

TEST(telnet_protocol_parser, reset_forgets_a_half_read_tag) {
    recorder r;
    telnet_protocol_parser parser(r);
    feed(parser, ";smap;partial map");
    parser.reset();
    // Were the start tag still remembered, hello would be collected as its data and no text would
    // appear.
    feed(parser, "hello;;");
    EXPECT_EQ(r.events, (std::vector<std::string>{"text:hello;"}));
}

}  // namespace
