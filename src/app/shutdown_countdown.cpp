/*
 * Takes one off the shutdown counter per tick and tells the caller what is due. Started at 20, the
 * 19th tick leaves 1 and returns requested_exit, the 20th leaves 0 and returns forced_exit, and
 * later ticks return none until it is started again.
 */
#include "app/shutdown_countdown.h"

#include "core/debug_log.h"

kest_shutdown_countdown::step kest_shutdown_countdown::tick() {
    if (remaining <= 0) return step::none;
    if (debug_level >= 2) debug_printf("kest_mw::shutdown flag %d.\n", remaining);
    --remaining;
    if (remaining == 0) {
        if (debug_level >= 2) debug_printf("kest_mw::shutdown - exit forced.\n");
        return step::forced_exit;
    }
    if (remaining == 1) {
        if (debug_level >= 2) debug_printf("kest_mw::shutdown - requested exit\n");
        return step::requested_exit;
    }
    return step::none;
}
