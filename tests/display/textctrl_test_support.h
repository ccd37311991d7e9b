// A text control model with a fixed test font (every printable character 6
// pixels wide, 10 high; ink in a block inside the cell, none for the space),
// recording what it asks of its window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "display/textctrl_model.h"

inline std::unique_ptr<kest_glyph_table> make_test_font(int width = 6, int height = 10) {
    auto font = std::make_unique<kest_glyph_table>();
    for (int c = 32; c <= 126; c++) {
        auto glyph = std::make_unique<kest_bitmap>(width, height);
        glyph->Clear(kest_rgb(0, 0, 0));
        if (c != ' ') glyph->DrawFilledRectangle(1, 2, width - 2, height - 3, kest_rgb(255, 255, 255));
        font->set_glyph(static_cast<uint8_t>(c), std::move(glyph));
    }
    return font;
}

class test_textctrl : public kest_textctrl_model {
public:
    explicit test_textctrl(int width = 60, int height = 50) : font(make_test_font()) {
        set_font(font.get());
        set_geometry(width, height, 0);
    }

    // Lines as one text: a line feed after hard-ended lines, "/" after wrapped ones.
    std::string layout() const {
        std::string out;
        for (int32_t i = 0; i <= last_line(); i++) {
            out += line_text(i);
            if (i < last_line()) out += line_hard_end(i) ? "\n" : "/";
        }
        return out;
    }

    void handle_url_click(const char* url) override { urls.push_back(url); }
    void notify_scroll_lock_change() override { lock_changes++; }

    std::unique_ptr<kest_glyph_table> font;
    std::string clipboard;
    std::string primary;  // the primary selection offered
    std::vector<std::string> urls;
    int lock_changes = 0;
    int repaints = 0;
    bool captured = false;
    int autoscroll_starts = 0;
    int flash_starts = 0;
    struct bar {
        int32_t position = -99, thumb = 0, range = 0, page = 0;
    } scroll_bar;

protected:
    void repaint() override { repaints++; }
    void put_on_clipboard(const std::string& text) override { clipboard = text; }
    void put_on_primary_selection(const std::string& text) override { primary = text; }
    void capture_mouse() override { captured = true; }
    void release_mouse() override { captured = false; }
    void start_autoscroll_timer() override { autoscroll_starts++; }
    void start_flash_timer() override { flash_starts++; }
    void scroll_bar_changed(int32_t position, int32_t thumb, int32_t range, int32_t page) override {
        scroll_bar = {position, thumb, range, page};
    }
};
