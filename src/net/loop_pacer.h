// How long the main loop may wait after a tick.
//
// While anything is due at the tick's rhythm (a countdown, output still
// queued, data left unread, a deferred event due within a tick), the loop
// keeps ticking every tick_ms, exactly as a plain 20 ms timer would. While
// nothing is, it sleeps until the next job falls due: the next whole second
// (the per-second work: keepalive, audio clean-up) or the next deferred event,
// whichever comes first. A socket that becomes ready or a toolkit event wakes
// it sooner; that waiting is the window's business (app/loop_sleeper.h).
//
// No wx and no clock of its own: the caller passes the loop's time, so tests
// drive it with a clock they control.
#pragma once

#include <cstdint>
#include <limits>

struct kest_loop_demand {
    bool busy = false;  // something wants the next tick at the rhythm
    // The earliest deferred event, microseconds of the loop's clock; max: none.
    int64_t next_event_us = std::numeric_limits<int64_t>::max();
};

struct kest_loop_wait {
    bool rhythm = true;    // keep ticking every tick_ms
    int32_t sleep_ms = 0;  // otherwise: milliseconds until the next tick (more than tick_ms)
};

class kest_loop_pacer {
public:
    static constexpr int32_t tick_ms = 20;
    // The loop's clock keeps to the wall clock's seconds and may trail the
    // toolkit's timer by a few milliseconds: a sleep towards a second boundary
    // ends this much after it, so the tick it ends in sees the new second
    // (else a second tick 20 ms later would do the per-second work).
    static constexpr int32_t boundary_margin_ms = 10;

    // After a tick that ran at now_us (microseconds of the loop's clock).
    static kest_loop_wait after_tick(int64_t now_us, const kest_loop_demand& demand);
};
