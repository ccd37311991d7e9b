// The bevel edges of the status panels and their flash. No window needed.
#pragma once

#include <cstdint>

#include "draw/bitmap.h"

// Flash phases.
enum kest_flash_phase : int32_t { KEST_FLASH_NONE = 0, KEST_FLASH_WHITE = 1, KEST_FLASH_BLACK = 2 };

// Nothing without edge flags; otherwise DrawEdges in white and grey, or while
// flashing with the top edge added and every edge white (phase 1) or black (2).
void kest_draw_status_edges(kest_bitmap& bitmap, uint32_t edge_flags, int32_t flash_phase);
