// The scrollback line limit: the oldest text lines go, and the view, the
// selection, clicks, colours and the saved log stay on the text that is
// kept. Also the byte store the text lives in (blocks of 64 KiB).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ansi_test_view.h"
#include "display/text_store.h"
#include "textctrl_test_support.h"

namespace {

// Sets the limit of every display for one test.
class scrollback_limit : public ::testing::Test {
protected:
    void limit(int64_t lines) { kest_textctrl_set_line_limit(lines); }
    void TearDown() override { kest_textctrl_set_line_limit(kest_default_scrollback_lines); }
};

void add_numbered(test_textctrl& t, int from, int to) {
    for (int i = from; i <= to; i++) t.add_text(("line " + std::to_string(i) + "\n").c_str());
}

std::string plain_log(kest_ansi_display_model& model) {
    FILE* file = tmpfile();
    model.write_plain_log(file);
    std::string out(static_cast<size_t>(ftell(file)), '\0');
    rewind(file);
    size_t got = fread(out.data(), 1, out.size(), file);
    out.resize(got);
    fclose(file);
    return out;
}

}  // namespace

TEST_F(scrollback_limit, drops_whole_text_lines_with_their_colours) {
    limit(3);
    test_textctrl t;  // 60 px: 9 characters a line
    t.set_colors(kest_rgb(255, 0, 0), kest_rgb(0, 0, 0));
    t.add_text("aaaa bbbbbbbb\n");  // two display lines
    t.add_text("1\n");
    t.set_colors(kest_rgb(0, 0, 255), kest_rgb(0, 0, 0));
    t.add_text("2\n3");
    EXPECT_EQ(t.layout(), "aaaa /bbbbbbbb\n1\n2\n3");
    t.add_text("\n4");
    EXPECT_EQ(t.layout(), "1\n2\n3\n4");
    EXPECT_EQ(t.text_lines(), 3);
    EXPECT_EQ(t.dropped_lines(), 2);

    // "1" keeps the red it came in, the rest their blue; rows from the top: 1, 2, 3, 4.
    kest_bitmap b(60, 50);
    t.paint_into(b);
    EXPECT_EQ(b.GetPixel(2, 43 - 30), kest_rgb(254, 0, 0));
    EXPECT_EQ(b.GetPixel(2, 43 - 20), kest_rgb(0, 0, 254));
    EXPECT_EQ(b.GetPixel(2, 43), kest_rgb(0, 0, 254));

    // Re-wrapping works from the kept text only.
    t.set_geometry(30, 50, 0);
    EXPECT_EQ(t.layout(), "1\n2\n3\n4");
}

TEST_F(scrollback_limit, a_view_scrolled_back_stays_on_its_text_until_it_is_dropped) {
    limit(20);
    test_textctrl t;  // 5 visible rows
    add_numbered(t, 1, 20);
    t.scroll_up_lines(2);
    t.scroll_up_lines(2);
    ASSERT_FALSE(t.is_following());
    std::string shown = t.line_text(t.view_position());
    ASSERT_EQ(shown, "line 17");

    add_numbered(t, 21, 30);
    EXPECT_EQ(t.line_text(t.view_position()), shown);
    EXPECT_EQ(t.line_text(0), "line 11");
    // A click in the bottom row still finds the line shown there.
    EXPECT_EQ(t.line_text(t.translate_xy_to_line_and_offset(3, 45).line), shown);

    // Once its text is gone the view rests at the oldest kept text, still locked.
    add_numbered(t, 31, 60);
    EXPECT_FALSE(t.is_following());
    EXPECT_EQ(t.view_position(), 4);
    EXPECT_EQ(t.line_text(0), "line 41");

    // A following view stays at the end.
    test_textctrl following;
    add_numbered(following, 1, 50);
    EXPECT_EQ(following.line_text(following.view_position()), "");
    EXPECT_EQ(following.line_text(following.view_position() - 1), "line 50");
}

TEST_F(scrollback_limit, a_selection_is_kept_clipped_or_cleared_with_its_text) {
    struct row {
        int32_t from_line, from_offset, to_line, to_offset;
        int dropped;  // text lines added after selecting, each dropping one
        bool kept;
        const char* text;
    } rows[] = {
        {3, 0, 4, 5, 2, true, "line 3\r\nline 4"},
        {1, 2, 3, 3, 2, true, "line 2\r\nline"},  // began in dropped text: clipped to the first kept line
        {0, 0, 1, 6, 2, false, ""},       // wholly dropped: cleared
    };
    limit(5);
    for (const row& r : rows) {
        test_textctrl t(600);
        for (int i = 0; i < 5; i++) t.add_text(("line " + std::to_string(i) + "\n").c_str());
        t.select({r.from_line, r.from_offset}, {r.to_line, r.to_offset});
        for (int i = 0; i < r.dropped; i++) t.add_text("new\n");
        EXPECT_EQ(t.has_selection(), r.kept) << r.text;
        std::string text;
        if (r.kept) {
            ASSERT_TRUE(t.selection_text(&text));
            EXPECT_EQ(text, r.text);
        }
    }
}

TEST_F(scrollback_limit, memory_levels_off_once_the_limit_is_reached) {
    limit(2000);
    test_textctrl t(600);
    const std::string line = "You hit the goblin. [12] It hits you back. [7]\n";
    for (int i = 0; i < 4000; i++) t.add_text(line.c_str());
    size_t at_limit = t.memory_bytes();
    for (int i = 0; i < 40000; i++) t.add_text(line.c_str());
    EXPECT_EQ(t.text_lines(), 2000);
    // A block of text not yet given back, and the colour and line records around it.
    EXPECT_LE(t.memory_bytes(), at_limit + kest_text_store::block_size + 4096);
}

TEST_F(scrollback_limit, the_saved_log_keeps_the_same_lines_starting_at_a_line) {
    limit(3);
    ansi_test_view view;
    kest_ansi_display_model model(view);
    const char* text = "a\nb\x1b[31mc\nd\n\x1b[32me\nf\n";
    model.xdisplay_ansi_text(text, static_cast<int32_t>(strlen(text)));
    EXPECT_EQ(plain_log(model), "d\ne\nf\n");
    ASSERT_EQ(model.render_list().size(), 2u);
    EXPECT_EQ(model.render_list()[0].text, "d\n");
    EXPECT_EQ(model.render_list()[0].code, 49);  // the cut run keeps its colour
    EXPECT_EQ(model.render_list()[1].code, 50);
}

TEST_F(scrollback_limit, a_run_that_ends_a_dropped_line_keeps_the_start_of_the_next) {
    limit(2);
    ansi_test_view view;
    kest_ansi_display_model model(view);
    // "b" begins the second line in the run that ends the first: the first goes, "b" stays.
    const char* text = "a\nb\x1b[31mc\nd\n";
    model.xdisplay_ansi_text(text, static_cast<int32_t>(strlen(text)));
    EXPECT_EQ(plain_log(model), "bc\nd\n");
}

TEST_F(scrollback_limit, resuming_after_drops_shows_each_kept_line_once) {
    limit(4);
    struct row {
        int lines_while_suspended;
        int clears;  // the view is rebuilt when text never shown was dropped
        const char* shown;
    } rows[] = {
        {2, 0, "old 0\nold 1\nold 2\nold 3\nnew 0\nnew 1\n"},
        {6, 1, "new 2\nnew 3\nnew 4\nnew 5\n"},
    };
    for (const row& r : rows) {
        ansi_test_view view;
        kest_ansi_display_model model(view);
        for (int i = 0; i < 4; i++) {
            std::string line = "old " + std::to_string(i) + "\n";
            model.xdisplay_ansi_text(line.data(), static_cast<int32_t>(line.size()));
        }
        model.suspend_updates();
        for (int i = 0; i < r.lines_while_suspended; i++) {
            std::string line = "\x1b[3" + std::to_string(1 + i % 2) + "mnew " + std::to_string(i) + "\n";
            model.xdisplay_ansi_text(line.data(), static_cast<int32_t>(line.size()));
        }
        model.resume_updates();
        EXPECT_EQ(view.clears, r.clears) << r.lines_while_suspended;
        // The recording view keeps everything; the real one drops by the same limit.
        EXPECT_EQ(view.all_text(), r.shown) << r.lines_while_suspended;
    }
}

TEST(text_store, positions_survive_blocks_and_drops) {
    kest_text_store store;
    std::string text;
    for (int i = 0; i < 30000; i++) text += "abc" + std::to_string(i % 10);
    store.append(text.data(), text.size());  // 120,000 bytes: two blocks
    EXPECT_EQ(store.copy(65530, 65540), text.substr(65530, 10));
    EXPECT_EQ(store.at(100000), text[100000]);
    EXPECT_EQ(store.memory_bytes(), 2 * kest_text_store::block_size);

    store.drop_before(70000);
    EXPECT_EQ(store.begin(), 70000u);
    EXPECT_EQ(store.memory_bytes(), kest_text_store::block_size);
    EXPECT_EQ(store.copy(70000, 70010), text.substr(70000, 10));

    // A piece that would cross into the next block starts there instead.
    std::string piece(12000, 'x');
    uint64_t at = store.append_in_one_piece(piece.data(), piece.size());
    EXPECT_EQ(at, 2 * kest_text_store::block_size);
    EXPECT_EQ(std::string(store.piece(at), piece.size()), piece);
}

TEST(textctrl_text, text_across_store_blocks_wraps_and_copies_as_one) {
    test_textctrl t(300);  // 49 characters a line
    std::string text;
    while (text.size() < 3 * kest_text_store::block_size)
        text += "some words of a line that wraps somewhere near the edge " + std::to_string(text.size()) + "\n";
    // Added in uneven pieces, so that lines and pieces straddle block ends.
    for (size_t at = 0; at < text.size(); at += 999) t.add_text(text.substr(at, 999).c_str());
    std::string joined;
    for (int32_t i = 0; i <= t.last_line(); i++) joined += t.line_text(i) + (t.line_hard_end(i) ? "\n" : "");
    EXPECT_EQ(joined, text);
    t.select({0, 0}, {t.last_line(), 0});
    std::string copied;
    ASSERT_TRUE(t.selection_text(&copied));
    EXPECT_EQ(copied.size(), text.size() + t.text_lines());  // every line feed as "\r\n"
}
