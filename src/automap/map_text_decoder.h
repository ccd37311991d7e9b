// The server's map text, decoded into the automap grid. No window here.
//
// A map text is ASCII, lines separated by one or more "\n" (a run of newlines
// counts as one separator, so a row is never empty). In order:
//   1. one movement character, followed by the first row of section 1;
//   2. section 1, vertical links: 12 rows (y = 0, 2, .. 22) of 11 characters
//      (x = 1, 3, .. 21); v = code - 64;
//   3. section 2, horizontal links: 11 rows (y = 1, 3, .. 21) of 12 characters
//      (x = 0, 2, .. 22); v = code - 64;
//   4. section 2a, crossings: 12 rows (y = 0, 2, .. 22) of 12 characters
//      (x = 0, 2, .. 22); v = code & 0x3F;
//   5. section 2b, the same crossings: v |= (code & 0x3F) << 16;
//   6. section 3, rooms: 11 rows (y = 1, 3, .. 21) of 11 groups of four
//      characters (x = 1, 3, .. 21) giving d0, d1, d2, d3 = code - 64;
//   7. optionally one level character.
//
// Problems are printed at debug level 2 and never stop decoding:
//   - characters beyond a row's slots: "Error in kest_automap_renderer::display_socket_data()
//     - bogus char '%d' found in section N." with the first extra character's
//     code; the rest of that line is skipped;
//   - the text ending inside a section: the same message with code 0; the
//     remaining sections stay empty.
// A short row leaves its other cells zero; a room group cut short ends its row.
// Reading never passes the given length (the text needs no terminator).
#pragma once

#include <cstdint>

#include "automap/map_grid.h"

struct kest_map_text_result {
    int32_t movement = 0;  // the movement character's code; 0 for an empty text
    int32_t level = -1;    // the level character's code; -1 when the text has none
};

// Resets the grid, then fills it from the text.
kest_map_text_result kest_decode_map_text(const char* text, int32_t length, kest_automap_grid& grid);
