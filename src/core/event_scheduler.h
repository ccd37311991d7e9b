// Deferred work run by the main loop once per iteration, after the sockets
// are read and before they are written.
//
// add() is safe from any thread; run() belongs to the GUI thread. An event
// added while run() executes events goes to the intake list and runs in a
// later iteration.
#pragma once

#include <cstdint>
#include <atomic>
#include <mutex>

class kest_event_base {
public:
    virtual ~kest_event_base() = default;
    virtual void execute() = 0;

    kest_event_base* next = nullptr;
    int64_t due_us = 0;  // 0 or negative: as soon as possible
};

// Carries a callback taking (text, integer, integer) with a private copy of the text.
class kest_event_c1_i1_i2 : public kest_event_base {
public:
    using callback_fn = void (*)(const char* text, int32_t a, int32_t b);
    kest_event_c1_i1_i2(callback_fn callback, const char* text, int32_t a, int32_t b);
    ~kest_event_c1_i1_i2() override;
    void execute() override;

private:
    callback_fn callback_;
    char* text_;
    int32_t a_;
    int32_t b_;
};

class kest_event_scheduler {
public:
    static kest_event_scheduler& instance();

    ~kest_event_scheduler();
    // Takes ownership; the event becomes due delay_ms milliseconds from now.
    void add(kest_event_base* event, int64_t delay_ms);
    // Runs and deletes every due event; called once per main-loop iteration.
    void run();
    // When the earliest pending event falls due, microseconds of kest_time_us
    // (0 or negative: as soon as possible); INT64_MAX when none is pending.
    int64_t next_due_us();
    // Called after every add() on the thread that added, so a sleeping loop can
    // be woken (from another thread it must only post a wake-up). Null: none.
    void set_wake_hook(void (*hook)()) { wake_hook.store(hook); }

private:
    kest_event_base* events = nullptr;
    kest_event_base* incoming = nullptr;
    kest_event_base* incoming_tail = nullptr;
    std::mutex events_lock;
    std::mutex incoming_lock;
    std::atomic<void (*)()> wake_hook{nullptr};
};
