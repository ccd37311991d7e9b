// The GUI timer service: light timers for blinking, key repeat and animation,
// all ticked from one 20 ms application timer on the GUI thread.
//
// A timer fires at most once per tick; the tick period is its resolution, and
// a timer with a shorter period fires once per tick. The time above the period
// carries over, so a 50 ms timer on 20 ms ticks fires on ticks 1, 4, 6, 9, 11...
// (counting the first tick after the start as 1). The service owns every timer:
// owners never delete one, they release() it.
//
// No wx here: the application's wxTimer only calls kest_gui_timer_service::tick.
#pragma once

#include <cstdint>

#include "core/pointer_set.h"

class kest_gui_timer_service;

class kest_gui_timer {
public:
    using callback_fn = void (*)(void* user_data, kest_gui_timer* timer);

    // Fires limit times (0: until stopped), period_ms milliseconds apart, the
    // first time on the next tick. A timer that is running continues with the new values.
    void start_counted(int32_t limit, int32_t period_ms);
    // Fires every period_ms milliseconds until stopped, the first time on the next tick.
    void start_repeating(int32_t period_ms);
    // Stops firing; the next tick puts the timer aside until it is started again.
    void stop();
    // Gives the timer back: freed at once when stopped and set aside, otherwise on
    // the next tick (so a callback may release its own timer). Do not touch it afterwards.
    void release();

    void set_callback(callback_fn fn, void* data) {
        callback = fn;
        user_data = data;
    }
    bool is_idle() const { return idle; }

    kest_gui_timer* next = nullptr;  // link in the pending or active list
    bool deleted = false;
    bool idle = true;
    int32_t mode = 0;              // 0 counted, 1 repeating; for the owner, the tick does not read it
    int32_t fire_count = -1;       // -1 at each start, incremented before every firing
    int32_t repeat_limit = 0;      // 0: until stopped
    int32_t accumulated_ms = 0;    // milliseconds since the last firing
    int32_t period_ms = 200;
    void* user_data = nullptr;
    callback_fn callback = nullptr;

private:
    friend class kest_gui_timer_service;
    explicit kest_gui_timer(kest_gui_timer_service* owner);
    ~kest_gui_timer();
    void start(int32_t new_mode, int32_t limit, int32_t new_period_ms);

    kest_gui_timer_service* service;
};

class kest_gui_timer_service {
public:
    kest_gui_timer_service() = default;
    ~kest_gui_timer_service();  // frees every timer still held
    kest_gui_timer_service(const kest_gui_timer_service&) = delete;
    kest_gui_timer_service& operator=(const kest_gui_timer_service&) = delete;

    // A new stopped timer with a 200 ms period and no callback.
    kest_gui_timer* create();
    // One tick: elapsed_ms milliseconds have passed since the previous one.
    void tick(int32_t elapsed_ms);

    // True while any timer is started or still listed from its last run: the
    // application ticks the service only then (the next tick after the last
    // firing sets the timer aside, and then this turns false).
    bool running() const { return pending != nullptr || active != nullptr; }
    // Called whenever a timer starts, so a stopped tick can be started again. Null: none.
    void set_start_hook(void (*hook)()) { start_hook = hook; }

    bool holds_idle(const kest_gui_timer* timer) const { return idle_set.contains(const_cast<kest_gui_timer*>(timer)); }
    int32_t idle_count() const { return idle_set.count(); }
    // Timers created and not yet freed.
    int32_t timer_count() const { return live_timers; }

private:
    friend class kest_gui_timer;
    void set_aside(kest_gui_timer* timer);

    kest_gui_timer* pending = nullptr;  // started since the last tick
    kest_gui_timer* active = nullptr;
    kest_void_pointer_container idle_set;  // stopped timers
    int32_t live_timers = 0;
    void (*start_hook)() = nullptr;
};

// The process-wide service ticked by the application.
kest_gui_timer_service& kest_gui_timers();
