#include "automap/map_text_decoder.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "automap/map_text_fixture.h"
#include "session/telnet_protocol_parser.h"
#include "support/log_capture.h"

namespace {

// A fixture with one value of every kind, and the grid it must give.
map_text_fixture sample_map() {
    map_text_fixture map;
    map.vertical_link(1, 0, 4).vertical_link(21, 22, 2).vertical_link(11, 10, 3);
    map.horizontal_link(0, 1, 4).horizontal_link(22, 21, 3).horizontal_link(12, 11, 2);
    map.crossing(0, 0, 4, 2).crossing(22, 22, 3, 63).crossing(12, 12, 1, 0);
    map.room(11, 11, 2, 0x21, 17, 0x4).room(1, 1, 0, 0, 1, 0).room(21, 21, 5, 6, 7, 8);
    return map;
}

kest_automap_grid sample_grid() {
    kest_automap_grid g;
    g.at(1, 0).v = 4;
    g.at(21, 22).v = 2;
    g.at(11, 10).v = 3;
    g.at(0, 1).v = 4;
    g.at(22, 21).v = 3;
    g.at(12, 11).v = 2;
    g.at(0, 0).v = 4 | (2 << 16);
    g.at(22, 22).v = 3 | (63 << 16);
    g.at(12, 12).v = 1;
    g.at(11, 11) = {2, 0x21, 17, 0x4, 0};
    g.at(1, 1) = {0, 0, 1, 0, 0};
    g.at(21, 21) = {5, 6, 7, 8, 0};
    return g;
}

void expect_same_grid(const kest_automap_grid& got, const kest_automap_grid& want) {
    for (int y = 0; y < kest_automap_grid::size; ++y) {
        for (int x = 0; x < kest_automap_grid::size; ++x) {
            const kest_automap_cell& a = got.at(x, y);
            const kest_automap_cell& b = want.at(x, y);
            EXPECT_TRUE(a == b) << "cell (" << x << ", " << y << "): got " << a.d0 << "," << a.d1 << "," << a.d2
                                << "," << a.d3 << " v " << a.v << ", want " << b.d0 << "," << b.d1 << "," << b.d2
                                << "," << b.d3 << " v " << b.v;
        }
    }
}

std::string bogus(int code, const char* section) {
    return "Error in kest_automap_renderer::display_socket_data() - bogus char '" + std::to_string(code) +
           "' found in section " + section + ".\n";
}

TEST(MapTextDecoder, WholeTextFillsEveryKindOfCell) {
    kest_automap_grid grid;
    grid.at(5, 5).v = 99;  // a previous map is forgotten
    std::string text = sample_map().text('B', 'A');
    log_capture log;
    debug_level = 2;
    kest_map_text_result result = kest_decode_map_text(text.data(), static_cast<int32_t>(text.size()), grid);
    EXPECT_EQ(result.movement, 'B');
    EXPECT_EQ(result.level, 'A');
    expect_same_grid(grid, sample_grid());
    EXPECT_EQ(log.text(), "");
}

TEST(MapTextDecoder, RunsOfNewlinesCountAsOneSeparator) {
    std::string text = map_text_fixture::join('C', sample_map().rows(), "\n\n\n", "\n\n\nB");
    text.insert(1, "\n\n");  // newlines between the movement character and the first row, too
    kest_automap_grid grid;
    kest_map_text_result result = kest_decode_map_text(text.data(), static_cast<int32_t>(text.size()), grid);
    EXPECT_EQ(result.movement, 'C');
    EXPECT_EQ(result.level, 'B');
    expect_same_grid(grid, sample_grid());
}

// The map arrives as a tag inside game text that the network may cut anywhere;
// the tag parser hands the decoder the whole text however it was cut.
TEST(MapTextDecoder, TextSplitAnywhereInGameTextDecodesTheSame) {
    struct tag_collector : kest_telnet_parser_client {
        std::vector<std::string> maps;
        void parser_batch_begin() override {}
        void parser_text(const char*, int32_t) override {}
        void parser_tag(const char* name, const char* data, int32_t length) override {
            if (std::string(name) == "map") maps.emplace_back(data, static_cast<size_t>(length));
        }
        void parser_echo(bool) override {}
        void parser_bell() override {}
        void parser_batch_end() override {}
    };
    std::string map = sample_map().text('D');
    std::string stream = "You walk west.\n;smap;" + map + ";emap;\nA dusty road.\n";
    std::mt19937 random(17);
    for (int round = 0; round < 20; ++round) {
        tag_collector collector;
        telnet_protocol_parser parser(collector);
        size_t at = 0;
        while (at < stream.size()) {
            size_t piece = std::uniform_int_distribution<size_t>(1, 40)(random);
            piece = std::min(piece, stream.size() - at);
            parser.process_tagged_rx_text(reinterpret_cast<const uint8_t*>(stream.data() + at),
                                          static_cast<int32_t>(piece));
            at += piece;
        }
        ASSERT_EQ(collector.maps.size(), 1u) << "round " << round;
        kest_automap_grid grid;
        kest_map_text_result result =
            kest_decode_map_text(collector.maps[0].data(), static_cast<int32_t>(collector.maps[0].size()), grid);
        EXPECT_EQ(result.movement, 'D');
        expect_same_grid(grid, sample_grid());
    }
}

// Characters beyond a row's slots: the first one is reported with its code,
// the rest of the line is skipped, and the following rows are read as usual.
TEST(MapTextDecoder, ExtraCharactersAreReportedPerSection) {
    struct extra_case {
        int row;
        const char* section;
    };
    const extra_case cases[] = {
        {map_text_fixture::section_1 + 3, "1"},   {map_text_fixture::section_2 + 10, "2"},
        {map_text_fixture::section_2a, "2a"},     {map_text_fixture::section_2b + 11, "2b"},
        {map_text_fixture::section_3 + 10, "3"},
    };
    for (const extra_case& c : cases) {
        std::vector<std::string> rows = sample_map().rows();
        rows[static_cast<size_t>(c.row)] += "KLM";  // 'K' is 75
        std::string text = map_text_fixture::join('A', rows);
        kest_automap_grid grid;
        log_capture log;
        debug_level = 2;
        kest_decode_map_text(text.data(), static_cast<int32_t>(text.size()), grid);
        EXPECT_EQ(log.text(), bogus(75, c.section)) << "section " << c.section;
        expect_same_grid(grid, sample_grid());
    }
}

TEST(MapTextDecoder, MessagesAreOnlyPrintedFromLevelTwo) {
    std::vector<std::string> rows = sample_map().rows();
    rows[0] += "X";
    std::string text = map_text_fixture::join('A', rows);
    kest_automap_grid grid;
    log_capture log;
    debug_level = 1;
    kest_decode_map_text(text.data(), static_cast<int32_t>(text.size()), grid);
    EXPECT_EQ(log.text(), "");
}

// The text ending inside a section reports code 0 for that section and leaves
// it and every later section empty; what was read stays.
TEST(MapTextDecoder, TextEndingInsideASectionLeavesTheRestEmpty) {
    struct end_case {
        int rows_kept;
        const char* section;
        bool vertical_links, horizontal_links;
        int crossing;  // the value (22, 22) keeps
        bool rooms;
    };
    const end_case cases[] = {
        {5, "1", false, false, 0, false},  // (1, 0) on the first row survives in every case
        {12, "2", true, false, 0, false},
        {23, "2a", true, true, 0, false},
        {40, "2b", true, true, 3, false},  // the low half was read, the high half's row was not
        {50, "3", true, true, 3 | (63 << 16), false},
    };
    for (const end_case& c : cases) {
        std::vector<std::string> rows = sample_map().rows();
        rows.resize(static_cast<size_t>(c.rows_kept));
        std::string text = map_text_fixture::join('A', rows, "\n", "\n");
        kest_automap_grid grid;
        log_capture log;
        debug_level = 2;
        kest_map_text_result result = kest_decode_map_text(text.data(), static_cast<int32_t>(text.size()), grid);
        EXPECT_EQ(log.text(), bogus(0, c.section)) << c.rows_kept << " rows";
        EXPECT_EQ(result.level, -1);
        EXPECT_EQ(grid.at(1, 0).v, 4) << c.rows_kept;
        EXPECT_EQ(grid.at(21, 22).v, c.vertical_links ? 2 : 0) << c.rows_kept;
        EXPECT_EQ(grid.at(22, 21).v, c.horizontal_links ? 3 : 0) << c.rows_kept;
        EXPECT_EQ(grid.at(22, 22).v, c.crossing) << c.rows_kept;
        EXPECT_EQ(grid.at(21, 21).d2, c.rooms ? 7 : 0) << c.rows_kept;
        EXPECT_EQ(grid.room_present(11, 11), c.rows_kept > map_text_fixture::section_3 + 5) << c.rows_kept;
    }
}

TEST(MapTextDecoder, ShortRowsAndCutRoomGroupsLeaveZeros) {
    std::vector<std::string> rows = sample_map().rows();
    rows[map_text_fixture::section_1] = "D";       // only x = 1 of row y = 0
    rows[map_text_fixture::section_3 + 5] = "BCDEFGHIJ";  // y = 11: rooms 1 and 3 whole, room 5 cut after d0
    std::string text = map_text_fixture::join('A', rows);
    kest_automap_grid grid;
    log_capture log;
    debug_level = 2;
    kest_decode_map_text(text.data(), static_cast<int32_t>(text.size()), grid);
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(grid.at(1, 0).v, 4);
    EXPECT_EQ(grid.at(3, 0).v, 0);
    EXPECT_TRUE(grid.at(1, 11) == (kest_automap_cell{2, 3, 4, 5, 0}));
    EXPECT_TRUE(grid.at(3, 11) == (kest_automap_cell{6, 7, 8, 9, 0}));
    EXPECT_TRUE(grid.at(5, 11) == (kest_automap_cell{10, 0, 0, 0, 0}));
    EXPECT_FALSE(grid.room_present(11, 11));  // the rest of that row is empty
    EXPECT_TRUE(grid.at(21, 21) == (kest_automap_cell{5, 6, 7, 8, 0}));  // later rows are read
}

TEST(MapTextDecoder, TextCutInsideTheLastRoomGroupNeverReadsPastItsEnd) {
    std::string text = sample_map().text('A');
    // Copy into a buffer with no terminator after the cut so a read past the end would show under the sanitizer.
    std::vector<char> cut(text.begin(), text.end() - 2);
    kest_automap_grid grid;
    kest_decode_map_text(cut.data(), static_cast<int32_t>(cut.size()), grid);
    EXPECT_TRUE(grid.at(21, 21) == (kest_automap_cell{5, 6, 0, 0, 0}));
    EXPECT_TRUE(grid.at(11, 11) == (kest_automap_cell{2, 0x21, 17, 0x4, 0}));
}

TEST(MapTextDecoder, EmptyTextGivesAnEmptyGrid) {
    kest_automap_grid grid;
    grid.at(3, 3).d2 = 1;
    kest_map_text_result result = kest_decode_map_text("", 0, grid);
    EXPECT_EQ(result.movement, 0);
    EXPECT_EQ(result.level, -1);
    EXPECT_TRUE(grid == kest_automap_grid());
}

}  // namespace
