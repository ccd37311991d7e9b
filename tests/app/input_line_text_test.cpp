// The input line's own editing: typing over a selection, deleting and moving
// by character and by word, selecting a word, and what each edit reports as
// the first position it changed.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/input_line_text.h"

namespace {

// The text with "|" at the caret and "[" "]" around a selection.
std::wstring shown(const kest_input_line_text& line) {
    std::wstring out = line.text();
    if (!line.has_selection()) return out.insert(line.caret(), L"|");
    // The end mark goes in first, because an insertion shifts what follows it: "say" with 2 to 3
    // selected gives "sa[y]", while start first would give "sa[]y". The marks do not tell which
    // end holds the caret.
    out.insert(line.selection_end(), L"]");
    return out.insert(line.selection_start(), L"[");
}

// Takes the caret before the anchor, the reverse of select(). The text must be set first, since
// select() clamps positions to it; equal positions mean no selection.
kest_input_line_text at(const std::wstring& text, size_t caret, size_t anchor) {
    kest_input_line_text line;
    line.set_text(text);
    line.select(anchor, caret);
    return line;
}

}  // namespace

TEST(InputLineText, EditsAndCaretMoves) {
    using edit = std::function<size_t(kest_input_line_text&)>;
    // The moves report no position, so this wrapper returns unchanged for them and they fit the
    // same table as the edits. The move is captured by value because the returned function
    // outlives this call.
    auto no_change = [](auto move) -> edit {
        return [move](kest_input_line_text& line) {
            move(line);
            return kest_input_line_text::unchanged;
        };
    };
    struct edit_case {
        const char* name;
        std::wstring text;
        size_t caret, anchor;
        edit apply;
        std::wstring after;
        // The first position the edit touched, not where the caret stood: with the caret at 9 and
        // the anchor at 4, typing over the selection gives 4.
        size_t changed;
    };
    const size_t none = kest_input_line_text::unchanged;
    // Word steps pass spaces first, then one word: back from 11 in "say hello  " they cross two
    // spaces and "hello" to reach 4. A hyphen ends a word, so from 13 in "go north-east" the caret
    // stops at 9. A plain left on a selection goes to its start, 1, not one step back from the
    // caret at 3.
    const edit_case cases[] = {
        {"type", L"say", 3, 3, [](auto& l) { return l.insert(L"!"); }, L"say!|", 3},
        {"type over a selection", L"say hello", 9, 4, [](auto& l) { return l.insert(L"bye"); }, L"say bye|", 4},
        {"backspace", L"say", 3, 3, [](auto& l) { return l.erase_backward(false); }, L"sa|", 2},
        {"backspace at the start", L"say", 0, 0, [](auto& l) { return l.erase_backward(false); }, L"|say", none},
        {"backspace a word", L"say hello  ", 11, 11, [](auto& l) { return l.erase_backward(true); }, L"say |", 4},
        {"delete", L"say", 0, 0, [](auto& l) { return l.erase_forward(false); }, L"|ay", 0},
        {"delete at the end", L"say", 3, 3, [](auto& l) { return l.erase_forward(false); }, L"say|", none},
        {"delete a word", L"say hello there", 3, 3, [](auto& l) { return l.erase_forward(true); }, L"say| there", 3},
        {"delete the selection", L"say hello", 1, 3, [](auto& l) { return l.erase_forward(false); }, L"s| hello", 1},
        {"left", L"say", 2, 2, no_change([](auto& l) { l.move_left(false, false); }), L"s|ay", none},
        {"left on a selection", L"say", 3, 1, no_change([](auto& l) { l.move_left(false, false); }), L"s|ay", none},
        {"shift left", L"say", 3, 3, no_change([](auto& l) { l.move_left(false, true); }), L"sa[y]", none},
        {"word left", L"go north-east", 13, 13, no_change([](auto& l) { l.move_left(true, false); }), L"go north-|east",
         none},
        {"word right", L"go north-east", 2, 2, no_change([](auto& l) { l.move_right(true, false); }), L"go north|-east",
         none},
        {"right at the end", L"go", 2, 2, no_change([](auto& l) { l.move_right(false, false); }), L"go|", none},
        {"shift end", L"go", 0, 0, no_change([](auto& l) { l.move_to(99, true); }), L"[go]", none},
        {"word at", L"cast fire ball", 6, 6, no_change([](auto& l) { l.select_word_at(6); }), L"cast [fire] ball",
         none},
        {"spaces at", L"a   b", 2, 2, no_change([](auto& l) { l.select_word_at(2); }), L"a[   ]b", none},
        {"word at the end", L"a bc", 4, 4, no_change([](auto& l) { l.select_word_at(4); }), L"a [bc]", none},
        {"accented word", L"h\u00e9llo w\u00f6rld", 0, 0, no_change([](auto& l) { l.move_right(true, false); }),
         L"h\u00e9llo| w\u00f6rld", none},
    };
    for (const auto& c : cases) {
        kest_input_line_text line = at(c.text, c.caret, c.anchor);
        size_t changed = c.apply(line);
        EXPECT_EQ(shown(line), c.after) << c.name;
        EXPECT_EQ(changed, c.changed) << c.name;
    }
}

TEST(InputLineText, SelectionIsClampedAndReadInTextOrder) {
    kest_input_line_text line;
    line.set_text(L"north");
    EXPECT_EQ(shown(line), L"north|");
    // The anchor is given first: 99 is clamped to the length, 5, and the caret goes to 1. The
    // selected text still runs from the lower position to the higher, 1 to 5.
    line.select(99, 1);
    EXPECT_EQ(line.anchor(), 5u);
    EXPECT_EQ(line.selected_text(), L"orth");
    line.select_all();
    EXPECT_EQ(line.selected_text(), L"north");
    // Replacing the text reports position 0 and drops the selection that select_all() made.
    EXPECT_EQ(line.set_text(L""), 0u);
    EXPECT_FALSE(line.has_selection());
}
