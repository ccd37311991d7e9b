/*
 * Maps a colour code and attribute flags to a 0xRRGGBB value by table lookup. A caller picks one
 * of four constant tables with get, and color_for then adds the row where the code's colour family
 * starts to an offset of 0 to 2 for dim, normal or bright. The tables are positional, so their
 * columns must stay in step with the row enum.
 */
#include "display/ansi_palette.h"

namespace {

// Rows in the order of kest_ansi_palette_entry.
const kest_ansi_palette palettes[KEST_PALETTE_COUNT] = {
    {{0x606060, 0xa0a0a0, 0xffffff, 0x550000, 0xaa0000, 0xff5555, 0x774000, 0xaa8800,
      0xffff55, 0x005500, 0x00aa00, 0x55ff55, 0x008060, 0x0080aa, 0x40ffff, 0x000088,
      0x0000cc, 0x5050ff, 0x550088, 0xaa00cc, 0xff40ff, 0x606060, 0xa0a0a0, 0xffffff}},
    {{0x404040, 0xcccccc, 0xffffff, 0x800000, 0xcc0000, 0xff8080, 0x808000, 0xcccc00,
      0xffff80, 0x008000, 0x00cc00, 0x80ff80, 0x008080, 0x00cccc, 0x80ffff, 0x000080,
      0x0000cc, 0x8080ff, 0x800080, 0xcc00cc, 0xff80ff, 0x404040, 0xcccccc, 0xffffff}},
    {{0x404040, 0x808080, 0xffffff, 0x400000, 0x800000, 0xff0000, 0x404000, 0x808000,
      0xffff00, 0x008000, 0x00b300, 0x00ff00, 0x004040, 0x008080, 0x00ffff, 0x000040,
      0x000080, 0x0000ff, 0x400040, 0x800080, 0xff00ff, 0x404040, 0x808080, 0xffffff}},
    // Normal white is the brightest here and "bright" white a mid grey, as players of that client know it.
    {{0x404040, 0xffffff, 0x808080, 0x400000, 0x800000, 0xff0000, 0x404000, 0x808000,
      0xffff00, 0x008000, 0x00b300, 0x00ff00, 0x004040, 0x008080, 0x00ffff, 0x000040,
      0x000080, 0x0000ff, 0x400040, 0x800080, 0xff00ff, 0x404040, 0xffffff, 0x808080}},
};

}  // namespace

const kest_ansi_palette& kest_ansi_palette::get(int32_t palette_id) {
    // Negative and too large numbers are replaced before indexing, so the reference returned is to
    // a static table and stays valid.
    if (palette_id < 0 || palette_id >= KEST_PALETTE_COUNT) palette_id = KEST_PALETTE_DEFAULT;
    return palettes[palette_id];
}

const char* kest_ansi_palette::name(int32_t palette_id) {
    switch (palette_id) {
    case KEST_PALETTE_BRIGHT: return "bright";
    case KEST_PALETTE_ZMUD: return "ZMud-style";
    case KEST_PALETTE_GMUD: return "GMud-style";
    default: return "default";
    }
}

int32_t kest_ansi_family_first_row(int32_t code) {
    switch (code) {
    case KEST_ANSI_DEFAULT:
    case KEST_ANSI_WHITE: return KEST_PAL_DWHITE;
    case KEST_ANSI_RED: return KEST_PAL_DRED;
    case KEST_ANSI_GREEN: return KEST_PAL_DGREEN;
    case KEST_ANSI_YELLOW: return KEST_PAL_DYELLOW;
    case KEST_ANSI_BLUE: return KEST_PAL_DBLUE;
    case KEST_ANSI_PURPLE: return KEST_PAL_DPURPLE;
    case KEST_ANSI_CYAN: return KEST_PAL_DCYAN;
    default: return -1;
    }
}

int32_t kest_ansi_family_offset(int32_t flags) {
    // Bright is tested first, so a value with both bits gives 2. Blink and reverse are not tested
    // and give the normal row.
    if (flags & KEST_ANSI_FLAG_BRIGHT) return 2;
    if (flags & KEST_ANSI_FLAG_DIM) return 0;
    return 1;
}

bool kest_ansi_palette::color_for(int32_t code, int32_t flags, uint32_t* color) const {
    // Code 49 with the bright flag is row 3 + 2 = 5, which is 0xff5555 in the first table.
    int32_t first = code == KEST_ANSI_DEFAULT ? KEST_PAL_DEFAULT_DIM : kest_ansi_family_first_row(code);
    // *color keeps its old value here, so the caller must check the result.
    if (first < 0) return false;
    *color = colors_[first + kest_ansi_family_offset(flags)];
    return true;
}
