/*
 * Queues deferred events on an intake list and runs the due ones from a second list. add() stamps
 * the due time and appends under incoming_lock alone, so adding does not wait for a running event.
 * run() moves the intake onto its own list, then executes and deletes what is due while it holds
 * events_lock. Where both locks are taken, events_lock comes first.
 */
#include "core/event_scheduler.h"

#include <cstring>
#include <limits>

#include "core/clock.h"

kest_event_c1_i1_i2::kest_event_c1_i1_i2(callback_fn callback, const char* text, int32_t a, int32_t b)
    : callback_(callback), text_(nullptr), a_(a), b_(b) {
    if (text) {
        size_t n = strlen(text) + 1;
        text_ = new char[n];
        memcpy(text_, text, n);
    }
}

kest_event_c1_i1_i2::~kest_event_c1_i1_i2() { delete[] text_; }

void kest_event_c1_i1_i2::execute() {
    if (callback_) callback_(text_, a_, b_);
}

kest_event_scheduler& kest_event_scheduler::instance() {
    static kest_event_scheduler scheduler;
    return scheduler;
}

kest_event_scheduler::~kest_event_scheduler() {
    for (kest_event_base* list : {events, incoming}) {
        while (list) {
            kest_event_base* next = list->next;
            delete list;
            list = next;
        }
    }
}

void kest_event_scheduler::add(kest_event_base* event, int64_t delay_ms) {
    if (!event) return;
    event->due_us = kest_time_us() + delay_ms * 1000;
    event->next = nullptr;
    {
        std::lock_guard<std::mutex> hold(incoming_lock);
        // Appended, so that events due together run in the order they were added.
        if (incoming_tail) {
            incoming_tail->next = event;
        } else {
            incoming = event;
        }
        incoming_tail = event;
    }
    // An event that calls add() from execute() reaches this line with events_lock still held by
    // run(), so the hook must not call next_due_us() or run().
    if (void (*hook)() = wake_hook.load()) hook();
}

int64_t kest_event_scheduler::next_due_us() {
    int64_t due = std::numeric_limits<int64_t>::max();
    std::lock_guard<std::mutex> hold(events_lock);
    std::lock_guard<std::mutex> hold_incoming(incoming_lock);
    for (kest_event_base* list : {events, incoming})
        for (kest_event_base* event = list; event; event = event->next)
            if (event->due_us < due) due = event->due_us;
    return due;
}

void kest_event_scheduler::run() {
    int64_t now = kest_time_us();
    std::lock_guard<std::mutex> hold(events_lock);
    {
        std::lock_guard<std::mutex> hold_incoming(incoming_lock);
        if (incoming) {
            // After the events still waiting, which were added earlier.
            kest_event_base** end = &events;
            while (*end) end = &(*end)->next;
            *end = incoming;
            // The tail must be cleared too, or the next add() would link onto a node that run()
            // now owns and may have deleted.
            incoming = incoming_tail = nullptr;
        }
    }
    kest_event_base** link = &events;
    while (*link) {
        kest_event_base* event = *link;
        // now is read once, so an event that falls due during this pass waits for the next one.
        if (event->due_us <= 0 || event->due_us <= now) {
            *link = event->next;
            event->execute();
            delete event;
        } else {
            link = &event->next;
        }
    }
}
