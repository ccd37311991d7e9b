#include "automap/automap_panel.h"

#include <gtest/gtest.h>

#include "draw/glyph_table.h"

namespace {

// A font whose every printable glyph is a solid 6 x 10 block, so text
// colours can be counted exactly.
kest_glyph_table block_font() {
    kest_glyph_table font;
    for (int code = 32; code < 127; ++code) {
        auto glyph = std::make_unique<kest_bitmap>(6, 10);
        glyph->Clear(code == ' ' ? kest_rgb(0, 0, 0) : kest_rgb(255, 255, 255));
        font.set_glyph(static_cast<uint8_t>(code), std::move(glyph));
    }
    return font;
}

int count_near(const kest_bitmap& b, const kest_rgb& c) {
    int n = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            kest_rgb p = b.GetPixel(x, y);
            if (std::abs(p.red - c.red) <= 2 && std::abs(p.green - c.green) <= 2 && std::abs(p.blue - c.blue) <= 2) ++n;
        }
    return n;
}

TEST(AutomapPanel, TitleShowsMapCombatOrTheAreaName) {
    kest_glyph_table font = block_font();
    struct title_case {
        bool playing, combat;
        int first_x;      // where the first inked character starts
        kest_rgb colour;  // full coverage draws 255 * c / 256
        int inked;        // characters with ink
    };
    // W = 167: centred x = max(83 - 42 / 2, 5) = 62 ("Combat!" is 7 glyphs of 6).
    const title_case cases[] = {
        {false, false, 62 + 12, kest_rgb(254, 254, 254), 3},  // "  Map  "
        {true, true, 62, kest_rgb(254, 127, 127), 7},         // "Combat!"
        {true, false, 4, kest_rgb(254, 254, 254), 7},         // the area name
    };
    for (const title_case& c : cases) {
        kest_bitmap panel(167, 188);
        kest_automap_panel_state state;
        state.title = "Deepway";
        state.playing = c.playing;
        state.combat = c.combat;
        kest_draw_automap_panel(panel, state, &font);
        EXPECT_EQ(count_near(panel, c.colour), c.inked * 6 * 10) << c.first_x;
        int y = (20 - 10) / 2 + 1;
        EXPECT_EQ(panel.GetPixel(c.first_x, y), c.colour);
        EXPECT_EQ(panel.GetPixel(c.first_x - 1, y), kest_rgb(0, 0, 0));
    }
}

TEST(AutomapPanel, BorderUsesTheFrameColourOrTheFlash) {
    const kest_rgb frame(0x30, 0x30, 0xC0);
    const struct {
        int flash;
        kest_rgb border;
    } cases[] = {{0, frame}, {1, kest_rgb(255, 255, 255)}, {2, kest_rgb(0, 0, 0)}};
    for (const auto& c : cases) {
        kest_bitmap panel(40, 60);
        panel.Clear(kest_rgb(9, 9, 9));
        kest_automap_panel_state state;
        state.flash = c.flash;
        state.frame = frame;
        kest_draw_automap_panel(panel, state, nullptr);
        EXPECT_EQ(panel.GetPixel(20, 0), c.border);
        EXPECT_EQ(panel.GetPixel(39, 30), c.border);
        EXPECT_EQ(panel.GetPixel(20, 59), c.border);
        EXPECT_EQ(panel.GetPixel(0, 30), c.border);
        EXPECT_EQ(panel.GetPixel(20, 21), c.border);  // separator above the map
        EXPECT_EQ(panel.GetPixel(0, 0), kest_rgb(0, 0, 0));
        EXPECT_EQ(panel.GetPixel(39, 59), kest_rgb(0, 0, 0));
        EXPECT_EQ(panel.GetPixel(20, 10), kest_rgb(0, 0, 0));  // title bar
        EXPECT_EQ(panel.GetPixel(20, 30), kest_rgb(9, 9, 9));  // the renderer's area is left alone
    }
}

}  // namespace
