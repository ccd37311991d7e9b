// A kest_ansi_text_view that records what a text control would receive:
// the coloured (and decorated) runs of text, clears and "show last line" calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/ansi_display_model.h"

struct recorded_run {
    uint32_t foreground;
    uint32_t background;
    std::string text;
    int32_t decoration = -1;  // a highlight's background, or -1
    bool bold = false;
    bool operator==(const recorded_run&) const = default;
};

class ansi_test_view : public kest_ansi_text_view {
public:
    void view_set_colors(uint32_t foreground, uint32_t background) override {
        fg = foreground;
        bg = background;
        ++color_calls;
    }
    void view_add_text(const char* text, int32_t length) override {
        // Consecutive text in the same colours is one run, however it was split.
        if (!runs.empty() && runs.back().foreground == fg && runs.back().background == bg &&
            runs.back().decoration == decoration && runs.back().bold == bold) {
            runs.back().text.append(text, length);
        } else {
            runs.push_back({fg, bg, std::string(text, length), decoration, bold});
        }
    }
    void view_set_decoration(int32_t background, bool is_bold) override {
        decoration = background;
        bold = is_bold;
    }
    void view_clear_text() override {
        runs.clear();
        ++clears;
    }
    void view_show_last_line() override { ++show_last_line_calls; }
    int32_t view_visible_rows() override { return visible_rows; }

    std::string all_text() const {
        std::string out;
        for (const recorded_run& run : runs) out += run.text;
        return out;
    }

    uint32_t fg = 0;
    uint32_t bg = 0;
    int32_t decoration = -1;
    bool bold = false;
    std::vector<recorded_run> runs;
    int32_t visible_rows = 3;
    int color_calls = 0;
    int clears = 0;
    int show_last_line_calls = 0;
};
