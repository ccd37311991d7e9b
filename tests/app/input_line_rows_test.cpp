// Where the input line wraps, and that an edit lays out again only from the
// row before it: the rows after any sequence of edits match a fresh layout,
// and a key typed at the end of a long line measures a row or two, not the line.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/input_line_rows.h"

namespace {

// Every character one pixel wide, except 'W' (two).
int32_t narrow_and_wide(wchar_t c) { return c == L'W' ? 2 : 1; }

std::vector<std::wstring> rows_of(kest_input_line_rows& rows, const std::wstring& text) {
    std::vector<std::wstring> out;
    for (int32_t row = 0;; ++row) {
        out.push_back(text.substr(rows.row_start(row), rows.row_end(row) - rows.row_start(row)));
        if (rows.is_last_row(row)) return out;
    }
}

std::vector<size_t> starts_of(kest_input_line_rows& rows) {
    std::vector<size_t> out;
    for (int32_t row = 0; row < rows.row_count(); ++row) out.push_back(rows.row_start(row));
    return out;
}

}  // namespace

TEST(InputLineRows, WrapsAtSpacesBetweenCharactersAndAtLineBreaks) {
    struct wrap_case {
        std::wstring text;
        int32_t width;
        std::vector<std::wstring> rows;
    };
    const wrap_case cases[] = {
        {L"", 5, {L""}},
        {L"abc", 5, {L"abc"}},
        {L"abcde", 5, {L"abcde"}},
        {L"aaaa bbbb", 5, {L"aaaa ", L"bbbb"}},
        {L"aaaaa bbb", 5, {L"aaaaa ", L"bbb"}},  // the space at the edge stays on the row
        {L"a bcdefgh", 4, {L"a ", L"bcde", L"fgh"}},
        {L"abcdefghij", 4, {L"abcd", L"efgh", L"ij"}},
        {L"ab\ncd", 10, {L"ab", L"cd"}},
        {L"ab\n", 10, {L"ab", L""}},
        {L"\n\n", 10, {L"", L"", L""}},
        {L"WWW", 5, {L"WW", L"W"}},
        {L"abc", 0, {L"a", L"b", L"c"}},  // one character always fits
    };
    for (const auto& c : cases) {
        std::wstring text = c.text;
        kest_input_line_rows rows(text, narrow_and_wide);
        rows.set_width(c.width);
        EXPECT_EQ(rows_of(rows, text), c.rows) << "text '" << std::string(text.begin(), text.end()) << "'";
    }
}

TEST(InputLineRows, TheCaretShowsOnTheRowItStartsExceptAtTheEnd) {
    std::wstring text = L"aaaa bbbb cc";
    kest_input_line_rows rows(text, narrow_and_wide);
    rows.set_width(5);  // "aaaa ", "bbbb ", "cc"
    EXPECT_EQ(rows.row_of(0), 0);
    EXPECT_EQ(rows.row_of(4), 0);
    EXPECT_EQ(rows.row_of(5), 1) << "where a row wraps the caret begins the next row";
    EXPECT_EQ(rows.row_of(12), 2);
    EXPECT_EQ(rows.row_count(), 3);
    text = L"ab\n";
    rows.text_changed(0);
    EXPECT_EQ(rows.row_of(3), 1) << "after a final line break the caret is on the empty row";
}

TEST(InputLineRows, AfterAnyEditsTheRowsMatchAFreshLayout) {
    std::mt19937 random(15);
    const std::wstring pieces[] = {L"a", L" ", L"word ", L"W", L"\n", L"longerword", L"  "};
    std::wstring text;
    kest_input_line_rows rows(text, narrow_and_wide);
    rows.set_width(9);
    for (int step = 0; step < 3000; ++step) {
        size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        size_t erase = random() % 3 == 0 ? random() % 6 : 0;
        if (erase && at < text.size()) {
            text.erase(at, erase);
        } else {
            text.insert(at, pieces[random() % std::size(pieces)]);
        }
        rows.text_changed(at);
        // Ask about a part of the text only, as drawing a few rows does.
        rows.row_of(std::min(at, text.size()));
        if (step % 7 == 0) {
            std::wstring copy = text;
            kest_input_line_rows fresh(copy, narrow_and_wide);
            fresh.set_width(9);
            ASSERT_EQ(starts_of(rows), starts_of(fresh)) << "step " << step;
        }
    }
}

TEST(InputLineRows, TypingAtTheEndOfALongLineMeasuresOnlyTheLastRows) {
    int64_t measured = 0;
    std::wstring text;
    kest_input_line_rows rows(text, [&](wchar_t) {
        ++measured;
        return 1;
    });
    rows.set_width(100);
    for (int i = 0; i < 7000; ++i) text += (i % 8 == 7) ? L' ' : L'a';
    rows.text_changed(0);
    ASSERT_EQ(rows.row_of(text.size()), 72) << "96 characters a row: twelve words of eight";

    for (size_t length : {1000, 7000}) {
        text.resize(length);
        rows.text_changed(length);
        rows.row_of(text.size());
        measured = 0;
        text += L'b';
        rows.text_changed(text.size() - 1);
        rows.row_of(text.size());
        EXPECT_LE(measured, 3 * 100) << "a key at the end of " << length << " characters: two rows, not the line";
    }
}
