/*
 * Holds the button and background themes, tracks which of each is current, and paints the
 * background patterns. The colour tables are turned into theme objects once, on first use; after
 * that, selecting a theme just moves a pointer into those arrays. Callers name themes by index,
 * which column_of() turns into the table column that all the tables share. A button theme change
 * is announced through notify_button_theme_changed(), while background setters store the choice
 * and leave repainting to the caller. Patterns draw from a generator reseeded for each row.
 */
#include "panels/themes.h"

#include <array>

#include "core/debug_log.h"
#include "core/random.h"
#include "panels/shared_fonts.h"

namespace {

// Red sits in the top byte of the three: 0xa06040 gives 160, 96, 64.
constexpr kest_rgb hex(uint32_t rrggbb) {
    return kest_rgb(static_cast<int32_t>((rrggbb >> 16) & 0xff), static_cast<int32_t>((rrggbb >> 8) & 0xff),
                    static_cast<int32_t>(rrggbb & 0xff));
}

// Columns: the themes in the order below; rows: the 21 button colour slots.
constexpr const char* theme_names[kest_theme_count] = {"red",   "brown", "yellow", "ygreen", "green",
                                                       "cyan",  "blue",  "purple", "grey"};
// The numbers callers use, neither sorted nor contiguous: index 1 is blue, in column 6. Each must
// be unique, because column_of() stops at the first match, and must stay in step with theme_names.
constexpr int32_t theme_indexes[kest_theme_count] = {2, 40, 0, 50, 60, 70, 1, 80, 90};

// Row s fills the member at slot_members[s], so the two tables must keep the same row order;
// swapping rows in one of them would still compile and give wrong colours.
constexpr uint32_t button_slots[21][kest_theme_count] = {
    // red     brown     yellow    ygreen    green     cyan      blue      purple    grey
    {0xc00000, 0xa06040, 0xc0c000, 0x90c000, 0x00c000, 0x3090c0, 0x3030c0, 0xc060c0, 0xc0c0c0},  // frame
    {0x500000, 0x503020, 0x606060, 0x486000, 0x005000, 0x004050, 0x000050, 0x500050, 0x505050},  // lit up background
    {0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffff00, 0xffffff, 0xffffff},  // lit up text
    {0x606060, 0x606060, 0xc0c000, 0x90c000, 0x306030, 0x3090c0, 0x3030c0, 0x603060, 0x808080},  // lit hover frame
    {0x400000, 0x403020, 0x404040, 0x304000, 0x004000, 0x003040, 0x000040, 0x400040, 0x404040},  // lit hover background
    {0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffff00, 0xffffff, 0xffffff},  // lit hover text
    {0x300000, 0x302010, 0x303030, 0x203000, 0x003000, 0x002030, 0x000030, 0x300030, 0x303030},  // unlit up background
    {0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffff00, 0xffffff, 0xffffff},  // unlit up text
    {0x808080, 0x808080, 0xffff00, 0xc0ff00, 0x408040, 0x40c0ff, 0x4040ff, 0x804080, 0x808080},  // unlit hover frame
    {0x400000, 0x403020, 0x404040, 0x304000, 0x004000, 0x003040, 0x000040, 0x400040, 0x404040},  // unlit hover bg
    {0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffff00, 0xffffff, 0xffffff},  // unlit hover text
    {0x404040, 0x404040, 0x808000, 0x608000, 0x204020, 0x006080, 0x000080, 0x402040, 0x404040},  // push down hover frame
    {0x300000, 0x302010, 0x303030, 0x203000, 0x003000, 0x002030, 0x000030, 0x300030, 0x202020},  // push down background
    {0xc0c0c0, 0xc0c0c0, 0xc0c0c0, 0xc0c0c0, 0xc0c0c0, 0xc0c0c0, 0xc0c0c0, 0xc0c0c0, 0xc0c0c0},  // push down text
    {0x300000, 0x302010, 0x303030, 0x203000, 0x003000, 0x002030, 0x000030, 0x300030, 0x303030},  // toggle down bg
    {0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffff00, 0xffffff, 0xffffff},  // toggle down text
    {0x606060, 0x606060, 0xc0c000, 0x90c000, 0x306030, 0x0090c0, 0x0000c0, 0x603060, 0x606060},  // toggle down hover frame
    {0x200000, 0x201810, 0x202020, 0x102000, 0x002000, 0x001820, 0x000020, 0x200020, 0x202020},  // toggle down hover bg
    {0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffff00, 0xffffff, 0xffffff},  // toggle down hover text
    {0x200000, 0x201810, 0x202020, 0x102000, 0x002000, 0x001820, 0x000020, 0x200020, 0x202020},  // disabled background
    {0x606060, 0x606060, 0x606060, 0x606060, 0x606060, 0x606060, 0x606060, 0x606060, 0x606060},  // disabled text
};

using B = kest_button_theme;
// Pointers to members let one loop fill the named fields from the numbered rows.
constexpr kest_rgb B::*slot_members[21] = {
    &B::frame,                  &B::lit_up_background,     &B::lit_up_text,
    &B::lit_hover_frame,        &B::lit_hover_background,  &B::lit_hover_text,
    &B::unlit_up_background,    &B::unlit_up_text,         &B::unlit_hover_frame,
    &B::unlit_hover_background, &B::unlit_hover_text,      &B::push_down_hover_frame,
    &B::push_down_background,   &B::push_down_text,        &B::toggle_down_background,
    &B::toggle_down_text,       &B::toggle_down_hover_frame, &B::toggle_down_hover_background,
    &B::toggle_down_hover_text, &B::disabled_background,   &B::disabled_text,
};

// Bright, middle and dark of each background theme, in the same column order.
constexpr uint32_t background_colours[kest_theme_count][3] = {
    {0x500000, 0x380000, 0x200000},  // red     80,0,0     56,0,0     32,0,0
    {0x502010, 0x381810, 0x201008},  // brown   80,32,16   56,24,16   32,16,8
    {0x505000, 0x383800, 0x202000},  // yellow  80,80,0    56,56,0    32,32,0
    {0x305000, 0x203800, 0x102000},  // ygreen  48,80,0    32,56,0    16,32,0
    {0x005000, 0x003000, 0x002000},  // green   0,80,0     0,48,0     0,32,0
    {0x003850, 0x002840, 0x001830},  // cyan    0,56,80    0,40,64    0,24,48
    {0x000060, 0x000040, 0x000020},  // blue    0,0,96     0,0,64     0,0,32
    {0x500050, 0x380038, 0x200020},  // purple  80,0,80    56,0,56    32,0,32
    {0x404040, 0x202020, 0x101010},  // grey    64,64,64   32,32,32   16,16,16
};

// The theme current at startup, for buttons and background alike.
constexpr int32_t grey_column = 8;
// The fallback when a background index is unknown.
constexpr int32_t blue_column = 6;
constexpr int32_t default_style = KEST_BG_MAZE2;

// The current themes are pointers into this object's own arrays, so a copy would still point into
// the original; themes() therefore hands out a reference. The background pointer is not const
// because the style is written through it.
struct theme_sets {
    std::array<kest_button_theme, kest_theme_count> buttons;
    std::array<kest_background_theme, kest_theme_count> backgrounds;
    const kest_button_theme* button = nullptr;
    kest_background_theme* background = nullptr;

    theme_sets() {
        for (int32_t t = 0; t < kest_theme_count; ++t) {
            // For s = 1 and t = 1 this puts 0x503020 into brown's lit_up_background.
            for (int32_t s = 0; s < 21; ++s) buttons[t].*slot_members[s] = hex(button_slots[s][t]);
            buttons[t].name = theme_names[t];
            buttons[t].index = theme_indexes[t];
            backgrounds[t] = {hex(background_colours[t][0]), hex(background_colours[t][1]),
                              hex(background_colours[t][2]), theme_names[t], theme_indexes[t], default_style};
        }
        button = &buttons[grey_column];
        background = &backgrounds[grey_column];
    }
};

// Created on first use, kept until the process ends.
theme_sets& themes() {
    static theme_sets sets;
    return sets;
}

// Returns -1 for an unknown index, which callers must test before using it as a subscript: 40
// gives 1, 3 gives -1.
int32_t column_of(int32_t index) {
    for (int32_t t = 0; t < kest_theme_count; ++t)
        if (theme_indexes[t] == index) return t;
    return -1;
}

// Maze1 and Maze2: one segment from every point of a 5-pixel grid in one of
// four directions; Maze2 draws about one segment in eight in the bright colour.
void draw_maze_lines(kest_bitmap& bitmap, const kest_background_theme& theme, bool two_colours) {
    Random random;
    bitmap.Clear(kest_rgb(0, 0, 0));
    for (int32_t y = 0; y < bitmap.height(); y += 5) {
        // Restarting from y makes a row's pattern independent of how many draws the rows above
        // took, and so of the bitmap's width.
        random.reset();
        random.mix(static_cast<uint32_t>(y));
        for (int32_t x = 0; x < bitmap.width(); x += 5) {
            uint32_t r = random.next();
            // Bits 2 to 4 choose the colour and bits 0 and 1 the direction, so the two do not
            // affect each other. For r = 35 the masked bits are zero, giving bright, and 35 % 4 =
            // 3 draws upwards; r = 6 gives middle, to the left.
            const kest_rgb& colour = (!two_colours || (r & 0x1c) != 0) ? theme.middle : theme.bright;
            switch (r % 4) {
            case 0: bitmap.DrawLine(x, y, x + 5, y, colour); break;
            case 1: bitmap.DrawLine(x, y, x, y + 5, colour); break;
            case 2: bitmap.DrawLine(x, y, x - 5, y, colour); break;
            default: bitmap.DrawLine(x, y, x, y - 5, colour); break;
            }
        }
    }
}

// Maze3: one diagonal per grid cell.
void draw_maze_diagonals(kest_bitmap& bitmap, const kest_background_theme& theme) {
    Random random;
    bitmap.Clear(kest_rgb(0, 0, 0));
    for (int32_t y = 0; y < bitmap.height(); y += 5) {
        random.reset();
        random.mix(static_cast<uint32_t>(y));
        for (int32_t x = 0; x < bitmap.width(); x += 5) {
            uint32_t r = random.next();
            // Bit 1 picks the colour and bit 0 the diagonal: r = 5 gives a bright line from top
            // left to bottom right.
            const kest_rgb& colour = (r & 2) ? theme.middle : theme.bright;
            if (r & 1) bitmap.DrawLine(x, y, x + 5, y + 5, colour);
            else bitmap.DrawLine(x + 5, y, x, y + 5, colour);
        }
    }
}

// Bubbles: four layers of rings on a 16-pixel grid, each ring a disc with a black one inside.
void draw_bubbles(kest_bitmap& bitmap, const kest_background_theme& theme) {
    Random random;
    bitmap.Clear(kest_rgb(0, 0, 0));
    // Painted in this order, so the bright rings end up on top and their black insides cover parts
    // of the darker layers.
    const kest_rgb* layer_colours[4] = {&theme.dark, &theme.dark, &theme.middle, &theme.bright};
    const kest_rgb black(0, 0, 0);
    for (uint32_t k = 0; k < 4; ++k) {
        // Seed and step both depend on the layer, so the layers do not repeat one another. Layer
        // 1, row 2 starts from 1097370 + 2 * 128160 = 1353690.
        uint32_t seed = 1097233 + 137 * k;
        uint32_t step = 128144 + 16 * k;
        uint32_t row = 0;
        for (int32_t y = 0; y < bitmap.height(); y += 16, ++row) {
            random.reset();
            random.mix(seed + row * step);
            // Starts one cell left of the bitmap, since a ring centred at x -1 with radius 5 still
            // reaches into view.
            for (int32_t x = -16; x < bitmap.width(); x += 16) {
                // Three separate statements fix the order of the draws; as arguments of one call
                // their order would be unspecified and the pattern could differ.
                uint32_t r1 = random.next();
                uint32_t r2 = random.next();
                uint32_t r3 = random.next();
                int32_t cx = x + static_cast<int32_t>(r1 % 16);
                int32_t cy = y + static_cast<int32_t>(r2 % 16);
                // Gives 2 to 5: for r3 = 13, 13 >> 2 is 3, so the radius is 5. The black disc is
                // one pixel smaller and leaves a thin ring.
                int32_t radius = static_cast<int32_t>((r3 >> 2) % 4) + 2;
                bitmap.DrawFilledCircle(cx, cy, radius, *layer_colours[k]);
                bitmap.DrawFilledCircle(cx, cy, radius - 1, black);
            }
        }
    }
}

}  // namespace

// Null for an unknown index; otherwise the pointer stays valid for the life of the process, as the
// arrays are never resized.
const kest_button_theme* find_button_theme(int32_t index) {
    int32_t column = column_of(index);
    return column < 0 ? nullptr : &themes().buttons[column];
}

const kest_background_theme* find_background_theme(int32_t index) {
    int32_t column = column_of(index);
    return column < 0 ? nullptr : &themes().backgrounds[column];
}

void set_button_theme_color(int32_t index) {
    const kest_button_theme* wanted = find_button_theme(index);
    if (!wanted) {
        if (debug_level >= 2) debug_printf("Error in set_button_theme_color() - null theme for index %d.\n", index);
        return;
    }
    // Choosing the current theme again sends no notification.
    if (wanted == themes().button) return;
    // Set before the notification, so that listeners asking for current_button_theme() get the new
    // one.
    themes().button = wanted;
    notify_button_theme_changed();
}

// Unlike the button setter, an unknown index does not keep the current theme but selects blue.
void set_background_theme_color(int32_t index) {
    int32_t column = column_of(index);
    if (column < 0) {
        if (debug_level >= 2)
            debug_printf("Error in set_background_theme_color() - null theme for index %d.\n", index);
        column = blue_column;
    }
    theme_sets& sets = themes();
    // The style is stored per theme but has to survive a colour change, so it is read before the
    // pointer moves and written to the new entry. With grey set to solid, choosing red gives solid
    // red.
    int32_t style = sets.background->style;
    sets.background = &sets.backgrounds[column];
    sets.background->style = style;
}

// Changes the current entry alone; another theme keeps its old style until it is selected. Values
// are not checked here, and draw_background() paints an unknown one black.
void set_background_style(int32_t style) { themes().background->style = style; }

// The reference names the theme current at the time of the call; one kept across a theme change
// still refers to the old theme.
const kest_button_theme& current_button_theme() { return *themes().button; }
const kest_background_theme& current_background_theme() { return *themes().background; }

void draw_background(kest_bitmap& bitmap) { draw_background(bitmap, current_background_theme(), current_background_theme().style); }

// The style argument decides and theme.style is not read, so a theme can be drawn in a style other
// than its own.
void draw_background(kest_bitmap& bitmap, const kest_background_theme& theme, int32_t style) {
    switch (style) {
    case KEST_BG_SOLID: bitmap.Clear(theme.dark); break;
    case KEST_BG_MAZE1: draw_maze_lines(bitmap, theme, false); break;
    case KEST_BG_MAZE2: draw_maze_lines(bitmap, theme, true); break;
    case KEST_BG_MAZE3: draw_maze_diagonals(bitmap, theme); break;
    case KEST_BG_BUBBLES: draw_bubbles(bitmap, theme); break;
    default: bitmap.Clear(kest_rgb(0, 0, 0)); break;
    }
}
