/*
 * Checks that kest_start_thread runs a function with its argument on another thread under the
 * given name, and refuses a null function. The new thread fills in a report on the test's stack
 * and the promise inside it signals that the report is complete.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <pthread.h>
#include <string>
#include <thread>

#include "core/thread.h"

namespace {
struct started_thread_report {
    std::promise<void> done;
    std::string name;
    std::thread::id id;
};

void record_and_finish(void* argument) {
    auto* report = static_cast<started_thread_report*>(argument);
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    report->name = name;
    report->id = std::this_thread::get_id();
    // Comes last: fulfilling the promise is what makes name and id visible to the waiting test
    // without a lock.
    report->done.set_value();
}
}  // namespace

TEST(start_thread, runs_the_function_on_a_named_detached_thread) {
    const struct {
        const char* given;
        const char* shown;
    } rows[] = {
        {"dns lookup", "dns lookup"},
        {"kest_file_playout_object decoder", "kest_file_playo"},  // the system keeps 15 characters
    };
    for (const auto& row : rows) {
        // A new report for each row, since a promise can be fulfilled only once.
        started_thread_report report;
        std::future<void> finished = report.done.get_future();
        ASSERT_TRUE(kest_start_thread(row.given, record_and_finish, &report));
        ASSERT_EQ(finished.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(report.name, row.shown);
        EXPECT_NE(report.id, std::this_thread::get_id());
    }
}

TEST(start_thread, refuses_a_missing_function) {
    EXPECT_FALSE(kest_start_thread("nothing", nullptr, nullptr));
}
