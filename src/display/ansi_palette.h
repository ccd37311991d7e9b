// The four colour tables of ANSI and tilde text, and how a colour code and
// attribute flags pick an entry from them.
#pragma once

#include <cstdint>

// Attribute flags of the colour state: one value at a time, each attribute
// code replaces the previous one.
enum kest_ansi_flags : int32_t {
    KEST_ANSI_FLAGS_NONE = 0,
    KEST_ANSI_FLAG_BLINK = 2,    // no visible effect
    KEST_ANSI_FLAG_BRIGHT = 4,
    KEST_ANSI_FLAG_DIM = 8,
    KEST_ANSI_FLAG_REVERSE = 16,
};

// Colour codes: 0 is the default colour, 49..55 the values ESC[31m..ESC[37m produce.
enum kest_ansi_color_code : int32_t {
    KEST_ANSI_DEFAULT = 0,
    KEST_ANSI_RED = 49,
    KEST_ANSI_GREEN = 50,
    KEST_ANSI_YELLOW = 51,
    KEST_ANSI_BLUE = 52,
    KEST_ANSI_PURPLE = 53,
    KEST_ANSI_CYAN = 54,
    KEST_ANSI_WHITE = 55,
};

// Palette numbers as the font_colors_setting option stores them.
enum kest_ansi_palette_id : int32_t {
    KEST_PALETTE_DEFAULT = 0,
    KEST_PALETTE_BRIGHT = 1,
    KEST_PALETTE_ZMUD = 2,
    KEST_PALETTE_GMUD = 3,
    KEST_PALETTE_COUNT = 4,
};

// Table rows in order; each colour family is its dim, normal and bright entry.
enum kest_ansi_palette_entry : int32_t {
    KEST_PAL_DWHITE, KEST_PAL_WHITE, KEST_PAL_BWHITE,
    KEST_PAL_DRED, KEST_PAL_RED, KEST_PAL_BRED,
    KEST_PAL_DYELLOW, KEST_PAL_YELLOW, KEST_PAL_BYELLOW,
    KEST_PAL_DGREEN, KEST_PAL_GREEN, KEST_PAL_BGREEN,
    KEST_PAL_DCYAN, KEST_PAL_CYAN, KEST_PAL_BCYAN,
    KEST_PAL_DBLUE, KEST_PAL_BLUE, KEST_PAL_BBLUE,
    KEST_PAL_DPURPLE, KEST_PAL_PURPLE, KEST_PAL_BPURPLE,
    KEST_PAL_DEFAULT_DIM, KEST_PAL_DEFAULT_NORMAL, KEST_PAL_DEFAULT_BRIGHT,
    KEST_PAL_ENTRY_COUNT,
};

class kest_ansi_palette {
public:
    // An unknown palette number gives the default palette.
    static const kest_ansi_palette& get(int32_t palette_id);

    // 0xRRGGBB of one table row.
    uint32_t entry(int32_t row) const { return colors_[row]; }

    // The colour of a code (0 or 49..55) with flags: bright takes the b-entry,
    // else dim the d-entry, else the normal one; code 0 the three default rows.
    // Returns false for any other code.
    bool color_for(int32_t code, int32_t flags, uint32_t* color) const;

    // Lower-case name of the palette for notices: "default", "bright", "ZMud-style", "GMud-style".
    static const char* name(int32_t palette_id);

    uint32_t colors_[KEST_PAL_ENTRY_COUNT];
};

// Row of the dim entry of a code's colour family (0 and 55 share the white
// family, 49..54 the others), or -1 for any other code.
int32_t kest_ansi_family_first_row(int32_t code);

// Row within a family for flags: 0 dim, 1 normal, 2 bright.
int32_t kest_ansi_family_offset(int32_t flags);
