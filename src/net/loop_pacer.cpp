#include "net/loop_pacer.h"

kest_loop_wait kest_loop_pacer::after_tick(int64_t now_us, const kest_loop_demand& demand) {
    if (demand.busy) return kest_loop_wait{};
    int64_t next_second_us = (now_us / 1000000 + 1) * 1000000 + int64_t{boundary_margin_ms} * 1000;
    int64_t due_us = demand.next_event_us < next_second_us ? demand.next_event_us : next_second_us;
    int64_t wait_us = due_us - now_us;
    // Within one tick the rhythm serves it as well as a sleep would.
    if (wait_us <= int64_t{tick_ms} * 1000) return kest_loop_wait{};
    return kest_loop_wait{false, static_cast<int32_t>((wait_us + 999) / 1000)};
}
