// The scrollback text control model the text-path benchmarks draw into: a
// fixed 7 x 13 pixel font, 1,000 pixels wide (about 140 columns).
#pragma once

#include <cstdint>
#include <memory>

#include "display/textctrl_model.h"

class bench_textctrl : public kest_textctrl_model {
public:
    bench_textctrl() {
        for (int c = 32; c <= 126; c++) font_.set_glyph(static_cast<uint8_t>(c), std::make_unique<kest_bitmap>(7, 13));
        set_font(&font_);
        set_geometry(1000, 700, 0);
    }

private:
    kest_glyph_table font_;
};
