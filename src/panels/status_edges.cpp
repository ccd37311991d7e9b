/*
 * Picks the normal bevel or a one-colour flash; flags are tested before the top edge is added, so
 * an edgeless panel never flashes.
 */
#include "panels/status_edges.h"

void kest_draw_status_edges(kest_bitmap& bitmap, uint32_t edge_flags, int32_t flash_phase) {
    if (edge_flags == 0) return;
    if (flash_phase == KEST_FLASH_NONE) {
        bitmap.DrawEdges(edge_flags, nullptr, nullptr);
        return;
    }
    const kest_rgb colour = flash_phase == KEST_FLASH_WHITE ? kest_rgb(255, 255, 255) : kest_rgb(0, 0, 0);
    bitmap.DrawEdges(edge_flags | KEST_EDGE_TOP, &colour, nullptr);
}
