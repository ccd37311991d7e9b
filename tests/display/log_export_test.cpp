// The saved logs of a known display, byte for byte, and the HTML read back by
// an independent parser.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "display/ansi_display_model.h"
#include "display/line_limit.h"
#include "display/log_export.h"
#include "support/log_capture.h"
#include "support/text_helpers.h"
#include "ansi_test_view.h"

namespace {

// White text with markup characters, dim red, default again, then bright default.
const char* const known_display =
    "Hello <world> & \"co\"\n\x1b[31m\x1b[2mdim red\x1b[0m\n\x1b[1mbright default\n\tend";

// The title shows the epoch because save() passes 0 as the time and SetUp() selects UTC. A line
// feed belongs to the run that was active when it arrived: the first one sits inside the white
// span, while the one after the dim red text follows a reset and so gets a white span of its own.
// Double quotes stay as they are; only the angle brackets and the ampersand become entities.
const char* const expected_html =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
    "<html>\n<head>\n<title>Ormhold Logfile - Thu Jan  1 00:00:00 1970</title>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\" >\n"
    "<style type=\"text/css\">\n"
    "body     {background-color:#000000}\n"
    ".dwhite  {color:#606060}\n"
    ".white   {color:#a0a0a0}\n"
    ".bwhite  {color:#ffffff}\n"
    ".dred    {color:#550000}\n"
    ".red     {color:#aa0000}\n"
    ".bred    {color:#ff5555}\n"
    ".dyellow {color:#774000}\n"
    ".yellow  {color:#aa8800}\n"
    ".byellow {color:#ffff55}\n"
    ".dgreen  {color:#005500}\n"
    ".green   {color:#00aa00}\n"
    ".bgreen  {color:#55ff55}\n"
    ".dcyan   {color:#008060}\n"
    ".cyan    {color:#0080aa}\n"
    ".bcyan   {color:#40ffff}\n"
    ".dblue   {color:#000088}\n"
    ".blue    {color:#0000cc}\n"
    ".bblue   {color:#5050ff}\n"
    ".dpurple {color:#550088}\n"
    ".purple  {color:#aa00cc}\n"
    ".bpurple {color:#ff40ff}\n"
    "</style>\n"
    "</head>\n"
    "<body><pre><tt>\n"
    "<span class=\"white\">Hello &lt;world&gt; &amp; \"co\"\n</span>"
    "<span class=\"dred\">dim red</span>"
    "<span class=\"white\">\n</span>"
    "<span class=\"bwhite\">bright default\n\tend</span>"
    "\n</tt></pre></body>\n</html>\n";

// Gives each test its own temporary file, created in SetUp() and removed in TearDown(). Whatever a
// test saves replaces the file's earlier content, so one test can save several times.
class saved_log : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected title and line times are written in UTC, so the machine's own zone must not
        // matter. tzset() makes the C library take up the changed variable.
        setenv("TZ", "UTC", 1);
        tzset();
        char name[] = "/tmp/ormhold_savedlog_XXXXXX";
        // mkstemp() writes the final name into the array, which is why it is a local array and not
        // a string literal. Only the name is needed afterwards: the descriptor is closed and the
        // empty file keeps the name taken.
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        path = name;
    }
    void TearDown() override { unlink(path.c_str()); }

    // Shows known_display on a new view and model, saves it as HTML or plain text and returns the
    // bytes of the file. Nothing carries over between calls except the path. The file is opened in
    // binary mode for an exact comparison and closed before it is read back, so that buffered
    // output has reached it.
    std::string save(bool html, int32_t palette = KEST_PALETTE_DEFAULT) {
        ansi_test_view view;
        kest_ansi_display_model model(view);
        model.set_palette(palette);
        model.xdisplay_ansi_text(known_display, static_cast<int32_t>(strlen(known_display)));
        FILE* file = fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        bool ok = html ? model.render_get_html_color(file, 0) : model.write_plain_log(file);
        EXPECT_TRUE(ok);
        fclose(file);
        return read_whole_file(path);
    }

    std::string path;
};

TEST_F(saved_log, html_byte_for_byte) {
    EXPECT_EQ(save(true), expected_html);
}

TEST_F(saved_log, html_style_sheet_is_the_default_palette_whatever_is_selected) {
    // The runs keep their classes; only the colours on screen would differ.
    EXPECT_EQ(save(true, KEST_PALETTE_GMUD), expected_html);
}

TEST_F(saved_log, plain_text_byte_for_byte) {
    // The escape sequences are gone, the markup characters are not turned into entities, and no
    // line feed is added after the unfinished last line.
    EXPECT_EQ(save(false), "Hello <world> & \"co\"\ndim red\nbright default\n\tend");
}

// python3's html.parser reads the page back: every span's class and text,
// entities decoded, must be what was displayed.
TEST_F(saved_log, html_is_read_back_by_an_independent_parser) {
    // Called for the file it leaves at path, which the script then reads; the returned text is not
    // needed.
    save(true);
    // Prints one line per span, as class, bar and text. Line feeds and tabs inside the text are
    // printed as backslash sequences, so a real line feed in the output can only end a span's
    // line. Tags without an end tag are not pushed on the stack; any other mismatch leaves through
    // sys.exit() with a message, which gives a non-zero status.
    std::string script =
        "import sys, html.parser\n"
        "class P(html.parser.HTMLParser):\n"
        "    def __init__(s):\n"
        "        super().__init__(convert_charrefs=True); s.cls=None; s.out=[]; s.stack=[]\n"
        "    def handle_starttag(s, tag, attrs):\n"
        "        if tag in ('meta', 'br', 'link'): return\n"
        "        s.stack.append(tag)\n"
        "        if tag == 'span': s.cls = dict(attrs)['class']; s.out.append([s.cls, ''])\n"
        "    def handle_endtag(s, tag):\n"
        "        if not s.stack or s.stack[-1] != tag: sys.exit('unbalanced ' + tag)\n"
        "        s.stack.pop(); s.cls = None\n"
        "    def handle_data(s, d):\n"
        "        if s.cls: s.out[-1][1] += d\n"
        "p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read()); p.close()\n"
        "if p.stack: sys.exit('unclosed ' + ' '.join(p.stack))\n"
        "for c, t in p.out: print(c + '|' + t.replace('\\n', '\\\\n').replace('\\t', '\\\\t'))\n";
    std::string script_path = path + ".py";
    {
        // The inner block closes the stream, so the whole script is on disk before python3 starts.
        std::ofstream out(script_path);
        out << script;
    }
    std::string command = "python3 " + script_path + " " + path;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string result;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.append(buffer, n);
    // pclose() waits for python3 to end, so the script can be deleted after it. The status is
    // checked because the parser's complaints go to standard error, which this pipe does not
    // carry.
    int status = pclose(pipe);
    unlink(script_path.c_str());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(result,
              "white|Hello <world> & \"co\"\\n\n"
              "dred|dim red\n"
              "white|\\n\n"
              "bwhite|bright default\\n\\tend\n");
}

TEST_F(saved_log, html_is_accepted_by_xmllint) {
    save(true);
    // xmllint writes its complaints to standard error; the redirection brings them into the pipe,
    // where the test can demand that there are none.
    std::string command = "xmllint --html --noout " + path + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string complaints;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) complaints.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << complaints;
    EXPECT_EQ(complaints, "");
}

// The code picks the colour family, with 0 and 55 both giving white. Flag 4 adds the b prefix and
// flag 8 the d prefix, while 2 and 16 leave the plain class: 49 with 8 is dred, 49 with 2 is red.
TEST(html_class, families_and_attributes) {
    struct class_case {
        int32_t code;
        int32_t flags;
        const char* name;
    };
    const class_case cases[] = {
        {0, 0, "white"},   {55, 4, "bwhite"}, {0, 8, "dwhite"},  {49, 8, "dred"},   {49, 0, "red"},
        {50, 4, "bgreen"}, {51, 0, "yellow"}, {52, 8, "dblue"},  {53, 4, "bpurple"}, {54, 0, "cyan"},
        {54, 16, "cyan"},  {49, 2, "red"},
    };
    for (const class_case& c : cases) {
        EXPECT_STREQ(kest_html_class_for(c.code, c.flags), c.name) << c.code << " " << c.flags;
    }
    // The capture must exist before the bad call, since it is there to catch the message. An
    // unknown code still returns a usable string, "bogus".
    log_capture log;
    EXPECT_STREQ(kest_html_class_for(48, 0), "bogus");
    EXPECT_EQ(log.text(), "error in render_get_html_color() - bad color '48'?\n");
}

}  // namespace

namespace {

// A clock that moves only when a test changes now. It starts at 8 * 3600 seconds, which prints as
// 08:00:00 in UTC.
class test_clock : public kest_wall_clock {
public:
    int64_t now_s() const override { return now; }
    int64_t now = 8 * 3600;
};

}  // namespace

// With timestamps on, each saved line starts with the second its first byte
// arrived (test clock); lines the limit dropped take their times with them.
TEST_F(saved_log, lines_carry_their_arrival_times) {
    test_clock clock;
    ansi_test_view view;
    kest_ansi_display_model model(view);
    // Set before any text is shown, because a line's time is taken when its first byte arrives.
    model.set_clock(clock);
    auto show = [&](const char* text) { model.xdisplay_ansi_text(text, static_cast<int32_t>(strlen(text))); };
    show("dropped\nfirst \x1b[31mred");
    // The line begun above continues two seconds later and must keep 08:00:00; only "second",
    // which starts now, gets 08:00:02.
    clock.now += 2;
    show(" still first\x1b[0m\nsecond\n");
    clock.now += 3;
    // The leading line feed completes an empty line, which gets a time of its own. The prompt
    // begins at 08:00:05 and is finished by the next call.
    show("\nprompt> ");
    show("x\n");
    kest_textctrl_set_line_limit(4);  // five lines: "dropped" goes when the list is next flushed, on saving

    // Saves the same model in either format with times on. It runs twice below, so saving must
    // leave the kept lines in place.
    auto saved = [&](bool html) {
        FILE* file = fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        EXPECT_TRUE(html ? model.render_get_html_color(file, 0, true) : model.write_plain_log(file, true));
        fclose(file);
        return read_whole_file(path);
    };
    EXPECT_EQ(saved(false),
              "[08:00:00] first red still first\n"
              "[08:00:02] second\n"
              "[08:00:05] \n"
              "[08:00:05] prompt> x\n");
    std::string html = saved(true);
    // 16 is the length of the searched text including its line feed, so the body starts right
    // after it. The head is left to the byte-for-byte test.
    std::string body = html.substr(html.find("<body><pre><tt>\n") + 16);
    // Each time stands in its own dwhite span before the line's runs. The red text from two
    // separate calls comes out as one span.
    EXPECT_EQ(body,
              "<span class=\"dwhite\">[08:00:00] </span><span class=\"white\">first </span>"
              "<span class=\"red\">red still first</span><span class=\"white\">\n</span>"
              "<span class=\"dwhite\">[08:00:02] </span><span class=\"white\">second\n</span>"
              "<span class=\"dwhite\">[08:00:05] </span><span class=\"white\">\n</span>"
              "<span class=\"dwhite\">[08:00:05] </span><span class=\"white\">prompt&gt; x\n</span>"
              "\n</tt></pre></body>\n</html>\n");
    // The limit is not a setting of this model, so it is put back for the tests that run later in
    // the same process.
    kest_textctrl_set_line_limit(kest_default_scrollback_lines);
}
