#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <string>
#include <thread>

#include "core/event_scheduler.h"

namespace {
// Appends its letter to a shared record when run, and notes its deletion.
struct recording_event : kest_event_base {
    recording_event(std::string& record, char letter, int* deleted = nullptr)
        : record(record), letter(letter), deleted(deleted) {}
    ~recording_event() override {
        if (deleted) ++*deleted;
    }
    void execute() override { record += letter; }
    std::string& record;
    char letter;
    int* deleted;
};

// Adds a follow-up event to the scheduler that is running it.
struct chaining_event : kest_event_base {
    chaining_event(kest_event_scheduler& scheduler, std::string& record) : scheduler(scheduler), record(record) {}
    void execute() override {
        record += 'c';
        scheduler.add(new recording_event(record, 'f'), 0);
    }
    kest_event_scheduler& scheduler;
    std::string& record;
};
}  // namespace

TEST(event_scheduler, due_events_run_in_the_order_added_and_later_ones_wait) {
    kest_event_scheduler scheduler;
    std::string record;
    auto added = std::chrono::steady_clock::now();
    scheduler.add(new recording_event(record, 'D'), 500);
    scheduler.add(new recording_event(record, 'a'), 0);
    scheduler.add(new recording_event(record, 'b'), -5);
    scheduler.add(new recording_event(record, 'L'), 100000);
    scheduler.add(new recording_event(record, 'c'), 0);
    scheduler.run();
    scheduler.run();
    // A machine that paused this test past D's time rightly ran D as well.
    if (std::chrono::steady_clock::now() - added < std::chrono::milliseconds(400)) {
        EXPECT_EQ(record, "abc");
    } else {
        EXPECT_TRUE(record == "abc" || record == "abcD") << record;
    }

    // Never earlier than asked: the sleep lasts at least that long.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    scheduler.add(new recording_event(record, 'e'), 0);
    scheduler.run();
    EXPECT_EQ(record, "abcDe");  // the waiting event was added first, so it runs first
}

TEST(event_scheduler, an_event_added_while_running_runs_in_the_next_run) {
    kest_event_scheduler scheduler;
    std::string record;
    scheduler.add(new chaining_event(scheduler, record), 0);
    scheduler.run();
    EXPECT_EQ(record, "c");
    scheduler.run();
    EXPECT_EQ(record, "cf");
    scheduler.run();
    EXPECT_EQ(record, "cf");
}

TEST(event_scheduler, run_events_are_deleted_and_pending_ones_die_with_the_scheduler) {
    int deleted = 0;
    std::string record;
    {
        kest_event_scheduler scheduler;
        scheduler.add(new recording_event(record, 'x', &deleted), 0);
        scheduler.add(new recording_event(record, 'y', &deleted), 100000);
        scheduler.add(new recording_event(record, 'z', &deleted), 0);
        scheduler.run();
        EXPECT_EQ(deleted, 2);
        scheduler.add(new recording_event(record, 'w', &deleted), 0);
    }
    EXPECT_EQ(deleted, 4);
    EXPECT_EQ(record, "xz");
}

TEST(event_scheduler, events_added_from_other_threads_all_arrive) {
    kest_event_scheduler scheduler;
    std::string record;
    std::thread adders[4];
    for (auto& t : adders) {
        t = std::thread([&] {
            for (int i = 0; i < 250; ++i) scheduler.add(new recording_event(record, '.'), 0);
        });
    }
    for (auto& t : adders) t.join();
    scheduler.run();
    EXPECT_EQ(record.size(), 1000u);
}

namespace {
std::atomic<int> wakes_seen{0};
void count_wake() { ++wakes_seen; }
}  // namespace

// A sleeping loop learns when to wake: the earliest due time over both lists,
// and a hook called on every add, from whichever thread added.
TEST(event_scheduler, tells_the_earliest_due_time_and_calls_the_wake_hook_on_every_add) {
    kest_event_scheduler scheduler;
    std::string record;
    EXPECT_EQ(scheduler.next_due_us(), std::numeric_limits<int64_t>::max());
    scheduler.set_wake_hook(count_wake);
    wakes_seen = 0;

    scheduler.add(new recording_event(record, 'l'), 60000);
    int64_t late = scheduler.next_due_us();
    std::thread other([&] { scheduler.add(new recording_event(record, 'e'), 30000); });
    other.join();
    EXPECT_EQ(wakes_seen.load(), 2);
    int64_t early = scheduler.next_due_us();
    EXPECT_LT(early, late);
    EXPECT_GE(late - early, 29000 * 1000);

    // Run moves the incoming list over; the earliest stays the earliest.
    scheduler.run();
    EXPECT_EQ(record, "");
    EXPECT_EQ(scheduler.next_due_us(), early);
    scheduler.set_wake_hook(nullptr);
}
