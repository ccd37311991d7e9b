/*
 * Moves timers between three places: the idle set, the pending list and the active list. start()
 * takes a timer from the idle set to pending, tick() moves it on to active and fires it when its
 * period has passed, and a stopped one goes back to the idle set. Starting, stopping or releasing
 * from a callback leaves the active links alone, so tick() can call it in mid-walk.
 */
#include "core/gui_timer.h"

#include <vector>

kest_gui_timer::kest_gui_timer(kest_gui_timer_service* owner) : service(owner) { ++service->live_timers; }

kest_gui_timer::~kest_gui_timer() { --service->live_timers; }

void kest_gui_timer::start(int32_t new_mode, int32_t limit, int32_t new_period_ms) {
    repeat_limit = limit;
    mode = new_mode;
    fire_count = -1;
    accumulated_ms = new_period_ms;  // so the first tick after the start fires
    period_ms = new_period_ms;
    if (deleted) return;
    idle = false;
    // Only a timer taken out of the idle set is linked. One still in a list just has its flag
    // cleared, since linking it twice would break the chain.
    if (service->idle_set.remove(this)) {
        next = service->pending;
        service->pending = this;
    }
    if (service->start_hook) service->start_hook();
}

void kest_gui_timer::start_counted(int32_t limit, int32_t new_period_ms) { start(0, limit, new_period_ms); }

void kest_gui_timer::start_repeating(int32_t new_period_ms) { start(1, 0, new_period_ms); }

void kest_gui_timer::stop() { idle = true; }

void kest_gui_timer::release() {
    if (service->idle_set.remove(this))
        delete this;
    else
        deleted = true;
}

kest_gui_timer_service::~kest_gui_timer_service() {
    for (kest_gui_timer* list : {pending, active}) {
        while (list) {
            kest_gui_timer* next = list->next;
            delete list;
            list = next;
        }
    }
    std::vector<void*> idle;
    idle_set.list(idle);
    for (void* timer : idle) delete static_cast<kest_gui_timer*>(timer);
}

kest_gui_timer* kest_gui_timer_service::create() {
    kest_gui_timer* timer = new kest_gui_timer(this);
    idle_set.add(timer);
    return timer;
}

void kest_gui_timer_service::set_aside(kest_gui_timer* timer) {
    timer->next = nullptr;
    idle_set.add(timer);
}

void kest_gui_timer_service::tick(int32_t elapsed_ms) {
    while (pending) {
        kest_gui_timer* timer = pending;
        pending = timer->next;
        if (timer->deleted) {
            delete timer;
        } else if (timer->idle) {
            set_aside(timer);
        } else {
            timer->next = active;
            active = timer;
        }
    }

    kest_gui_timer** link = &active;
    while (kest_gui_timer* timer = *link) {
        // Tested before idle: a timer both stopped and released would otherwise go to the idle
        // set, which no tick looks through.
        if (timer->deleted) {
            *link = timer->next;
            delete timer;
            continue;
        }
        if (timer->idle) {
            *link = timer->next;
            set_aside(timer);
            continue;
        }
        if (timer->accumulated_ms >= timer->period_ms) {
            // Done before the callback, so these two steps cannot disturb the values set by a
            // restart inside it. With period 50 and 20 ms ticks the total runs 50, 20, 40, 60:
            // ticks 1 and 4 fire, and the second firing leaves 10 over.
            ++timer->fire_count;
            timer->accumulated_ms -= timer->period_ms;
            // The callback may restart, stop or release this timer (release only
            // marks it, since it is listed), or start others (they wait in pending).
            if (timer->callback) timer->callback(timer->user_data, timer);
            // With limit 3 the count is 0, 1 and 2 at the firings, and 2 + 1 stops the timer.
            if (timer->repeat_limit > 0 && timer->repeat_limit == timer->fire_count + 1) timer->idle = true;
        }
        timer->accumulated_ms += elapsed_ms;
        link = &timer->next;
    }
}

kest_gui_timer_service& kest_gui_timers() {
    static kest_gui_timer_service service;
    return service;
}
