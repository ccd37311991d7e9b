// The group display's member list and its picture: the "group" tag's lines
// parsed whole, byte-split through the tag parser and malformed; the panel
// drawn into a bitmap with each bar at its share of the width.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "block_font.h"
#include "core/debug_log.h"
#include "panels/group_members.h"
#include "panels/group_painter.h"
#include "session/telnet_protocol_parser.h"
#include "support/log_capture.h"

namespace {

const kest_rgb black(0, 0, 0);

// The fields after valid matter only for lines that parse; the loop skips them for the rest, so
// name may be null there.
struct line_case {
    const char* line;
    bool valid;
    int32_t kind;
    const char* name;
    int32_t hp, hp_max;
};

// Collects the "group" tags the parser finds.
struct tag_collector : kest_telnet_parser_client {
    std::vector<std::string> groups;
    void parser_batch_begin() override {}
    void parser_text(const char*, int32_t) override {}
    void parser_tag(const char* name, const char* data, int32_t length) override {
        // The data comes with a length, so the copy does not rely on a terminator, and it remains
        // after the callback returns.
        if (strcmp(name, "group") == 0) groups.emplace_back(data, static_cast<size_t>(length));
    }
    void parser_echo(bool) override {}
    void parser_bell() override {}
    void parser_batch_end() override {}
};

// Block-font rows: H = 10, so tall rows are 14 and short rows 8 pixels high.
kest_group_row_heights block_rows() { return {2 * block_font_height - 6, block_font_height - 2}; }

// Columns of the fill colour on one row between two columns (both included).
int32_t count_on_row(const kest_bitmap& b, int32_t y, int32_t x0, int32_t x1, const kest_rgb& c) {
    int32_t n = 0;
    // The comparison adds 1 for a pixel of exactly this colour and 0 otherwise. Blended shades do
    // not count, and the caller must keep the columns inside the bitmap.
    for (int32_t x = x0; x <= x1; ++x) n += b.GetPixel(x, y) == c;
    return n;
}

}  // namespace

TEST(group_members, parses_member_lines) {
    // A line holds six numbers, current and maximum for health, mana and movement, and then the
    // name up to the line end. A leading dot makes kind 1 and a leading dash kind 2; the mark is
    // removed, together with the same mark at the end, so ".Rex." becomes "Rex".
    const line_case cases[] = {
        {"100 120 50 60 80 90 Bob", true, 0, "Bob", 100, 120},
        {"100 120 50 60 80 90 .Rex.", true, 1, "Rex", 100, 120},
        {"1 2 3 4 5 6 -Fido-\r\nnext", true, 2, "Fido", 1, 2},
        {"1 2 3 4 5 6 -Half-Orc", true, 2, "Half-Orc", 1, 2},     // a dash inside the name stays
        {"1 2 3 4 5 6 .dotted.name.", true, 1, "dotted.name", 1, 2},
        {"  -5 +7\t3 4 5 6 Sir Bob the Bold\n", true, 0, "Sir Bob the Bold", -5, 7},
        {"99999999999 1 1 1 1 1 Big", true, 0, "Big", INT_MAX, 1},  // saturated, never wrapped
        {"1 2 3 4 5 6 .", true, 1, "", 1, 2},
        {"", false, 0, nullptr, 0, 0},
        {"\n1 2 3 4 5 6 Bob", false, 0, nullptr, 0, 0},
        {"100 x 50 60 80 90 Bob", false, 0, nullptr, 0, 0},
        {"1 2 3 4 5", false, 0, nullptr, 0, 0},
        {"1 2 3 4 5 6", false, 0, nullptr, 0, 0},              // no name: the next line is not borrowed
        {"1 2 3 4 5 6 \n7 8 9 10 11 12 Next", false, 0, nullptr, 0, 0},
        {"1 2 3\n4 5 6 Bob", false, 0, nullptr, 0, 0},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.line);
        kest_group_member member;
        // A marker to show that a rejected line leaves the caller's name as it was.
        member.name = "untouched";
        ASSERT_EQ(kest_group_members::parse_update_line(c.line, &member), c.valid);
        if (!c.valid) {
            EXPECT_EQ(member.name, "untouched");
            continue;
        }
        EXPECT_EQ(member.kind, c.kind);
        EXPECT_EQ(member.name, c.name);
        EXPECT_EQ(member.hp, c.hp);
        EXPECT_EQ(member.hp_max, c.hp_max);
    }
}

TEST(group_members, bad_values_are_logged_with_their_offset) {
    log_capture log;
    // debug_level is global, so a test that looks for debug messages sets the level it needs
    // itself.
    debug_level = 2;
    kest_group_member member;
    EXPECT_FALSE(kest_group_members::parse_update_line("100 x 50 60 80 90 Bob", &member));
    EXPECT_FALSE(kest_group_members::parse_update_line("1 2 3 4 5 y Bob", &member));
    EXPECT_FALSE(kest_group_members::parse_update_line("1 2 3 4 5 6", &member));
    std::string text = log.text();
    // The offset counts values, not characters: x is the second number, hence 1, and y the sixth,
    // hence 5. The third line has all six numbers and fails later, at the name, with its own
    // message.
    EXPECT_NE(text.find("kest_group_display::parse_update_line() - bad value at offset 1.\n"), std::string::npos) << text;
    EXPECT_NE(text.find("kest_group_display::parse_update_line() - bad value at offset 5.\n"), std::string::npos);
    EXPECT_NE(text.find("kest_group_display::parse_update_line() - no name.\n"), std::string::npos);
}

TEST(group_members, an_update_replaces_the_list_up_to_the_first_bad_line_and_is_capped) {
    kest_group_members group;
    ASSERT_TRUE(group.update_members("100 120 50 60 80 90 Bob\n1 2 3 4 5 6 .Rex.\n"));
    ASSERT_EQ(group.members().size(), 2u);
    // The list ends at the bad line; earlier members stay.
    ASSERT_TRUE(group.update_members("1 1 1 1 1 1 Ann\n1 x 1 1 1 1 Bad\n1 1 1 1 1 1 Lost\n"));
    ASSERT_EQ(group.members().size(), 1u);
    EXPECT_EQ(group.members()[0].name, "Ann");
    // A bad first line empties it.
    EXPECT_FALSE(group.update_members("1 x 1 1 1 1 Bad\n1 1 1 1 1 1 Lost\n"));
    EXPECT_TRUE(group.empty());

    std::string many;
    // Far more lines than the limit of 32. The extra ones are dropped with a message, and the
    // update still counts as successful.
    for (int i = 0; i < 1000; ++i) many += "1 2 3 4 5 6 Member" + std::to_string(i) + "\n";
    log_capture log;
    debug_level = 1;
    ASSERT_TRUE(group.update_members(many.c_str()));
    EXPECT_EQ(static_cast<int32_t>(group.members().size()), kest_group_members::max_members);
    EXPECT_NE(log.text().find("more than 32 members"), std::string::npos);

    std::string long_name = "1 2 3 4 5 6 " + std::string(9000, 'n');
    ASSERT_TRUE(group.update_members(long_name.c_str()));
    EXPECT_EQ(group.members()[0].name.size(), kest_group_members::max_name);
    // A character that straddles the limit goes whole: a split one would make the name invalid text.
    std::string accented = "1 2 3 4 5 6 " + std::string(kest_group_members::max_name - 1, 'n') + "\xc3\xa9";
    ASSERT_TRUE(group.update_members(accented.c_str()));
    // The accented letter takes two bytes, the last one inside the limit and the first one beyond
    // it. Dropping it whole leaves a name one byte shorter than max_name.
    EXPECT_EQ(group.members()[0].name, std::string(kest_group_members::max_name - 1, 'n'));
}

TEST(group_members, a_tag_split_at_every_byte_gives_the_same_members) {
    // Plain text surrounds the tag, and its lines end in both CRLF and LF, so the splits also fall
    // inside the tag markers and between the two line-end characters.
    const std::string stream = "You see your group.\n;sgroup;100 120 50 60 80 90 Bob\r\n1 2 3 4 5 6 .Rex.\n"
                               "7 8 9 10 11 12 -Fido-\n;egroup;more text";
    // The fixed seed repeats the same splits on every run, so a failure can be reproduced.
    std::mt19937 random(19);
    for (int round = 0; round < 40; ++round) {
        tag_collector collector;
        telnet_protocol_parser parser(collector);
        size_t at = 0;
        while (at < stream.size()) {
            size_t piece = round == 0 ? 1 : 1 + random() % 9;  // one byte at a time, then random splits
            // Shortens the last piece so that the parser is not given bytes past the end of the
            // stream.
            piece = std::min(piece, stream.size() - at);
            parser.process_tagged_rx_text(reinterpret_cast<const uint8_t*>(stream.data() + at),
                                          static_cast<int32_t>(piece));
            at += piece;
        }
        // The tag must arrive once and whole, not in one part for each piece fed to the parser.
        ASSERT_EQ(collector.groups.size(), 1u);
        kest_group_members group;
        ASSERT_TRUE(group.update_members(collector.groups[0].c_str()));
        ASSERT_EQ(group.members().size(), 3u);
        EXPECT_EQ(group.members()[0].name, "Bob");
        EXPECT_EQ(group.members()[1].name, "Rex");
        EXPECT_EQ(group.members()[1].kind, 1);
        EXPECT_EQ(group.members()[2].name, "Fido");
        EXPECT_EQ(group.members()[2].move_max, 12);
    }
}

TEST(group_members, height_grows_with_members_and_rows_follow_it) {
    kest_group_members group;
    const kest_group_row_heights rows = block_rows();
    EXPECT_EQ(group.preferred_height(rows), 1);
    group.update_members("1 1 1 1 1 1 A\n");
    // One tall row gives 14 + 1 + 7 - 6 = 16 pixels; the empty list above still asks for 1.
    EXPECT_EQ(group.preferred_height(rows), 14 + 1 + 7 - 6);
    group.update_members("1 1 1 1 1 1 A\n1 1 1 1 1 1 B\n1 1 1 1 1 1 .C.\n1 1 1 1 1 1 -D-\n");
    // A and B take tall rows of 14, C and D short rows of 8, and the separator adds 4: 28 + 16 + 4
    // + 7 = 55.
    EXPECT_EQ(group.preferred_height(rows), 2 * 14 + 2 * 8 + 4 + 7);

    std::vector<kest_group_row> geometry = group.row_geometry(rows);
    ASSERT_EQ(geometry.size(), 4u);
    EXPECT_EQ(geometry[0].top, 1);
    // Each row begins one pixel below the end of the one before: 1 + 14 + 1 = 16, then 16 + 14 + 1
    // = 31.
    EXPECT_EQ(geometry[1].top, 16);
    EXPECT_EQ(geometry[2].top, 31);
    EXPECT_TRUE(geometry[3].separator_above);
    // C ends at 39 and one pixel of gap follows; the separator pushes D 4 further down, to 44. D
    // then ends at 52, within the 55 of the preferred height.
    EXPECT_EQ(geometry[3].top, 31 + 9 + 4);
    EXPECT_LE(geometry[3].top + geometry[3].height, group.preferred_height(rows)) << "the last row fits";
    // Position 0 is above the first row's top of 1 and still counts as the first member, while a
    // position below the last row gives -1.
    EXPECT_EQ(group.member_at(0, rows), 0);
    EXPECT_EQ(group.member_at(20, rows), 1);
    EXPECT_EQ(group.member_at(geometry[3].top + 2, rows), 3);
    EXPECT_EQ(group.member_at(500, rows), -1);

    // Only dash members: no separator.
    group.update_members("1 1 1 1 1 1 -D-\n1 1 1 1 1 1 -E-\n");
    geometry = group.row_geometry(rows);
    // The separator divides dash members from those listed above them, so the first row has none;
    // it does start at 4 here instead of 1.
    EXPECT_FALSE(geometry[0].separator_above);
    EXPECT_EQ(geometry[0].top, 4);
}

TEST(group_members, bars_are_drawn_at_their_share_of_the_width) {
    struct bar_case {
        int32_t hp, hp_max;
        int32_t alignment;
    } cases[] = {
        {50, 100, 1}, {100, 100, 1}, {150, 100, 1}, {0, 100, 1}, {25, 100, 2}, {INT_MAX, INT_MAX, 2},
        {INT_MAX, 1, 1}, {-INT_MAX, 10, 1},
    };
    for (const bar_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hp << "/" << c.hp_max << " alignment " << c.alignment);
        kest_group_members group;
        // Mana is fixed at 30 of 60 and movement at 90 of 90, so those bars are half and
        // completely full in each case while health varies.
        std::string line = std::to_string(c.hp) + " " + std::to_string(c.hp_max) + " 30 60 90 90 Bob\n";
        ASSERT_TRUE(group.update_members(line.c_str()));
        kest_group_paint_settings settings;
        settings.alignment = c.alignment;
        settings.inverted = false;
        settings.rows = block_rows();
        kest_bitmap bitmap(200, group.preferred_height(settings.rows));
        kest_paint_group(bitmap, group, block_font(), settings);

        const int32_t L = kest_group_bar_length(198, 1);
        const int32_t x = 4;                 // row x 1 + 3
        const int32_t m = (14 - 4) / 3;      // bar height of a tall row
        // With m = 3 the bars of the row start at y 3, 7 and 11, each one pixel below the end of
        // the last.
        const int32_t hp_y = 1 + 2, mana_y = hp_y + m + 1, move_y = mana_y + m + 1;
        // The product needs 64 bits, since L times INT_MAX does not fit in 32. 150 of 100 is held
        // at L, a negative value at 0, and 25 of 100 gives a quarter of L, rounded down. A maximum
        // below 1 is divided as 1.
        int64_t expected = std::clamp<int64_t>(int64_t{L} * c.hp / std::max(c.hp_max, 1), 0, L);
        // The bar covers columns x to x + L - 1. Counting from x - 1 to x + L takes in one column
        // on either side, so a bar that spills over its end gives too large a number.
        EXPECT_EQ(count_on_row(bitmap, hp_y + 1, x - 1, x + L, kest_group_hp_fill), expected);
        EXPECT_EQ(count_on_row(bitmap, mana_y + 1, x - 1, x + L, kest_group_mana_fill), L / 2);
        EXPECT_EQ(count_on_row(bitmap, move_y + 1, x - 1, x + L, kest_group_move_fill), L);
        // The column tested lies one in from the edge, so it is filled only when the bar is at
        // least two columns long.
        if (expected > 1) {
            // Left-aligned bars grow from the left edge, right-aligned ones from the right.
            int32_t filled_column = c.alignment == 1 ? x + 1 : x + L - 2;
            EXPECT_EQ(bitmap.GetPixel(filled_column, hp_y + 1), kest_group_hp_fill);
        }
        // The name in white right of the bars.
        EXPECT_GE(bitmap.GetPixel(L + 6 + 1, 1 + (14 - 10) / 2 + 1 + 3).green, 250);
    }
}

TEST(group_members, short_rows_have_no_mana_bar_and_inverted_bars_show_what_is_missing) {
    kest_group_members group;
    ASSERT_TRUE(group.update_members("30 120 60 60 30 30 .Rex.\n"));
    kest_group_paint_settings settings;
    settings.rows = block_rows();
    settings.inverted = true;
    kest_bitmap bitmap(200, group.preferred_height(settings.rows));
    kest_paint_group(bitmap, group, block_font(), settings);
    const int32_t L = kest_group_bar_length(198, 1);
    int32_t mana_pixels = 0;
    // The whole bitmap is searched, because a short row has no place for mana where a single line
    // could be sampled.
    for (int32_t y = 0; y < bitmap.height(); ++y) mana_pixels += count_on_row(bitmap, y, 0, 199, kest_group_mana_fill);
    EXPECT_EQ(mana_pixels, 0);
    // A quarter of health left: the inverted bar paints the missing three quarters (and the column
    // where the remaining part ends); a full movement bar paints nothing.
    const int32_t m = (8 - 3) / 2;
    // In a row 8 high m is 2, so the health bar is sampled at y 2 and the movement bar at y 5.
    int32_t hp_line = count_on_row(bitmap, 1 + 1, 0, 199, kest_group_hp_line);
    // 30 of 120 leaves a quarter, so about L - L / 4 columns are painted; the tolerance of 2
    // allows for rounding and the column at the boundary.
    EXPECT_NEAR(hp_line, L - L / 4, 2);
    EXPECT_EQ(count_on_row(bitmap, 1 + 1 + m + 1, 0, 199, kest_group_move_line), 0);
}
