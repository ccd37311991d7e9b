// The review view's lines without a window: what the view is told to cut and
// append keeps it equal to the last lines, a held view gets nothing until it
// is let go, and lines become valid text for the toolkit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/review_lines.h"

namespace {

// The native control's text, changed as the view changes it (positions are characters).
struct view_text {
    std::u32string text;

    void apply(const kest_review_update& update) {
        ASSERT_LE(update.remove_tail_characters, static_cast<int64_t>(text.size()));
        text.erase(text.size() - static_cast<size_t>(update.remove_tail_characters));
        ASSERT_LE(update.remove_characters, static_cast<int64_t>(text.size()));
        text.erase(0, static_cast<size_t>(update.remove_characters));
        text += decode(update.append);
    }

    static std::u32string decode(const std::string& utf8) {
        std::u32string out;
        for (size_t i = 0; i < utf8.size();) {
            auto c = static_cast<unsigned char>(utf8[i]);
            size_t length = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
            char32_t code = length == 1 ? c : c & (0x7f >> length);
            for (size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3f);
            out.push_back(code);
            i += length;
        }
        return out;
    }
};

std::string joined(const std::vector<std::string>& lines, size_t from) {
    std::string out;
    for (size_t i = from; i < lines.size(); ++i) out += (i > from ? "\n" : "") + lines[i];
    return out;
}

}  // namespace

// Batches of lines of different lengths (some with characters of two and
// three bytes) pass through; after each update the view holds exactly the last
// max_lines lines, whether a batch cuts a few lines, all of them, or arrives
// larger than the view.
TEST(ReviewLines, ViewKeepsTheLastLinesThroughEveryUpdate) {
    struct batch_case {
        const char* name;
        size_t max_lines;
        std::vector<size_t> batches;  // lines added before each update
    };
    const batch_case cases[] = {
        {"room to spare", 10, {3, 4}},
        {"cuts a few from the front", 5, {4, 3, 2}},
        {"a batch replaces everything", 3, {2, 3}},
        {"a batch larger than the view", 3, {2, 7, 1}},
        {"one line kept", 1, {1, 2, 1}},
    };
    for (const batch_case& c : cases) {
        SCOPED_TRACE(c.name);
        kest_review_lines lines(c.max_lines);
        view_text view;
        std::vector<std::string> sent;
        for (size_t batch : c.batches) {
            for (size_t i = 0; i < batch; ++i) {
                sent.push_back("line " + std::to_string(sent.size()) + std::string(sent.size() % 3, '!') +
                               (sent.size() % 2 ? "\xc3\xa9" : "\xe2\x82\xac"));
                lines.add(sent.back());
            }
            view.apply(lines.take_update());
            std::string expected = joined(sent, sent.size() > c.max_lines ? sent.size() - c.max_lines : 0);
            EXPECT_EQ(view.text, view_text::decode(expected));
            EXPECT_EQ(lines.shown_text(), expected);
        }
    }
}

// While the player reads in the view nothing changes in it; letting go adds
// everything that arrived meanwhile, cut to the view's size.
TEST(ReviewLines, HeldViewWaitsThenGetsTheNewestLines) {
    kest_review_lines lines(4);
    view_text view;
    lines.add("You are standing in the Training Yard.");
    view.apply(lines.take_update());
    lines.set_held(true);
    for (int i = 0; i < 6; ++i) lines.add("The dummy hits you " + std::to_string(i) + ".");
    EXPECT_TRUE(lines.take_update().empty());
    EXPECT_EQ(lines.shown_text(), "You are standing in the Training Yard.");
    lines.set_held(false);
    view.apply(lines.take_update());
    EXPECT_EQ(view.text, view_text::decode("The dummy hits you 2.\nThe dummy hits you 3.\n"
                                           "The dummy hits you 4.\nThe dummy hits you 5."));
    EXPECT_TRUE(lines.take_update().empty());
}

TEST(ReviewLines, LinesBecomeValidTextWithoutControlCharacters) {
    struct clean_case {
        const char* name;
        std::string line;
        std::string shown;
    };
    const clean_case cases[] = {
        {"plain", "You see a sword.", "You see a sword."},
        {"valid UTF-8 kept", "caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
        {"8-bit text read as Latin-1", "caf\xe9 \xa3", "caf\xc3\xa9 \xc2\xa3"},
        {"overlong form is not UTF-8", "a\xc0\xaf", "a\xc3\x80\xc2\xaf"},
        {"cut-off sequence", "x\xe2\x82", "x\xc3\xa2\xc2\x82"},
        {"control characters dropped, tab kept", "a\rb\x07" "c\td\x7f", "abc\td"},
    };
    for (const clean_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kest_review_lines::clean_line(c.line), c.shown);
    }
}

// A prompt without its line feed is shown last and replaced as it grows,
// completes or goes, also when the lines before it are cut.
TEST(ReviewLines, OpenLineIsShownLastAndReplaced) {
    struct step {
        std::vector<std::string> completed;  // lines completed before the update
        std::string open;                    // the open line at the update
        std::string view;                    // the view's text afterwards
    };
    const step steps[] = {
        {{}, "By what name are you known? ", "By what name are you known? "},
        {{}, "By what name are you known? Ad", "By what name are you known? Ad"},
        {{"By what name are you known? Ada"}, "Choose a password: ", "By what name are you known? Ada\nChoose a password: "},
        {{"Choose a password: ", "Welcome, Ada.", "You are in the Square."}, "",
         "Welcome, Ada.\nYou are in the Square."},
        {{"caf\xe9 is open."}, "\xe2\x82\xac> ", "You are in the Square.\ncaf\xc3\xa9 is open.\n\xe2\x82\xac> "},
        {{}, "", "You are in the Square.\ncaf\xc3\xa9 is open."},
    };
    kest_review_lines lines(2);
    view_text view;
    for (const step& s : steps) {
        SCOPED_TRACE(s.view);
        for (const std::string& line : s.completed) lines.add(line);
        lines.set_open_line(s.open);
        view.apply(lines.take_update());
        EXPECT_EQ(view.text, view_text::decode(s.view));
        EXPECT_EQ(lines.shown_text(), s.view);
    }
}
