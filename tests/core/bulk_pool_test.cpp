/*
 * Checks the pool that hands out fixed-size objects cut from larger blocks, and the pointer queue.
 * The pool tests follow objects through take() and give_back() and watch block counts, addresses
 * and the log. The out-of-memory case runs in a forked child with a capped address space, since it
 * ends the process.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "core/bulk_pool.h"
#include "core/event_scheduler.h"
#include "core/pointer_queue.h"
#include "support/log_capture.h"

TEST(bulk_pool, refills_in_blocks_in_address_order_and_reuses_what_is_given_back) {
    log_capture log;
    debug_level = 3;
    // The totals cover more than this pool, so the test compares differences and does not expect
    // them to start at zero.
    int64_t bytes_before = kest_bulk_total_bytes();
    int64_t chunks_before = kest_bulk_total_chunks();

    kest_bulk_pool pool("test thing", 20, 100);  // 20 bytes round up to 24: four per refill
    EXPECT_EQ(pool.object_size(), 24);
    std::vector<char*> taken;
    for (int i = 0; i < 4; ++i) taken.push_back(static_cast<char*>(pool.take()));
    for (int i = 1; i < 4; ++i) EXPECT_EQ(taken[static_cast<size_t>(i)] - taken[static_cast<size_t>(i) - 1], 24);
    EXPECT_EQ(pool.chunk_count(), 1);
    EXPECT_EQ(kest_bulk_total_bytes() - bytes_before, 96);

    char* fifth = static_cast<char*>(pool.take());
    EXPECT_EQ(pool.chunk_count(), 2);
    EXPECT_EQ(kest_bulk_total_chunks() - chunks_before, 2);
    for (char* p : taken) EXPECT_NE(p, fifth);

    // What was given back last is handed out first, so the fifth object returns before taken[2],
    // and no new block is needed.
    pool.give_back(taken[2]);
    pool.give_back(fifth);
    EXPECT_EQ(pool.take(), fifth);
    EXPECT_EQ(pool.take(), taken[2]);
    pool.give_back(nullptr);
    EXPECT_EQ(pool.chunk_count(), 2);

    // Refill reports belong to the allocator area and reach the log on the next scheduler run.
    kest_event_scheduler::instance().run();
    std::string text = log.text();
    const char* line = "kest_bulk_allocate.info Allocating      4 objects of size     24 (       96 bytes), type 'test thing'\n";
    size_t first = text.find(line);
    // Two refills write the same line twice, so the second search starts one character after the
    // first match.
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find(line, first + 1), std::string::npos);
}

TEST(bulk_pool, small_refills_still_give_one_object_and_clearing_pools_hand_out_zeroes) {
    // One byte is raised to the size of a pointer. A refill size of 0 still yields one object, so
    // two takes need two blocks.
    kest_bulk_pool tiny("tiny", 1, 0);
    EXPECT_EQ(tiny.object_size(), static_cast<int32_t>(sizeof(void*)));
    EXPECT_NE(tiny.take(), nullptr);
    EXPECT_NE(tiny.take(), nullptr);
    EXPECT_EQ(tiny.chunk_count(), 2);

    kest_bulk_pool cleared("struct extra_desc", 32, 65536, true);
    unsigned char* p = static_cast<unsigned char*>(cleared.take());
    // Dirties the object before returning it; getting the same address back filled with zeroes
    // shows that reused memory is cleared too.
    memset(p, 0xab, 32);
    cleared.give_back(p);
    ASSERT_EQ(cleared.take(), p);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(p[i], 0) << i;
}

namespace {
// Caps the child's address space so that the next large allocation fails.
void limit_address_space_to_current_plus(size_t extra) {
    // The first field of statm is the total program size in pages, hence the multiplication by the
    // page size below.
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) + extra;
    setrlimit(RLIMIT_AS, &limit);
}
}  // namespace

// With 64 MiB to spare, a 1 GiB refill of 64-byte objects (16777216 of them) fails, but a single
// object still fits. In the second pool one object is itself 1 GiB, so the fallback fails as well
// and the process exits with 1. Reaching exit(0) would fail the test.
TEST(bulk_pool_death, falls_back_to_one_object_then_exits_when_memory_runs_out) {
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's shadow memory takes far more address space than any limit set here.
    GTEST_SKIP() << "an address-space limit cannot be combined with AddressSanitizer";
#endif
    // The child must share this process's open log file, so it is forked, not re-run.
    GTEST_FLAG_SET(death_test_style, "fast");
    log_capture log;
    EXPECT_EXIT(
        {
            limit_address_space_to_current_plus(64u << 20);
            kest_bulk_pool big_blocks("big blocks", 64, 1 << 30);
            void* one = big_blocks.take();
            kest_bulk_pool huge_objects("huge objects", 1 << 30, 1 << 30);
            if (one) huge_objects.take();
            exit(0);
        },
        ::testing::ExitedWithCode(1), "");
    std::string text = log.text();
    EXPECT_NE(text.find("bulk_alloc Error in kest_bulk_allocate(), malloc failed for 16777216 objects of size     64 "
                        "(1073741824 bytes), type 'big blocks'.  Trying single object."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("bulk_alloc Error in kest_bulk_allocate(), malloc failed for      1 objects of size "
                        "1073741824 (1073741824 bytes), type 'huge objects'.  Failing and exiting."),
              std::string::npos)
        << text;
}

// Taking out half and then pushing again mixes removal with insertion, so the re-added first item
// must come out after item 999.
TEST(pointer_queue, first_in_first_out_across_refills_and_clear) {
    kest_pointer_queue queue;
    EXPECT_EQ(queue.pop(), nullptr);
    std::vector<int> items(1000);
    for (int& item : items) queue.push(&item);
    EXPECT_EQ(queue.count(), 1000);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(queue.pop(), &items[static_cast<size_t>(i)]);
    queue.push(&items[0]);
    for (int i = 500; i < 1000; ++i) ASSERT_EQ(queue.pop(), &items[static_cast<size_t>(i)]);
    EXPECT_EQ(queue.pop(), &items[0]);
    EXPECT_EQ(queue.pop(), nullptr);
    EXPECT_EQ(queue.count(), 0);

    queue.push(&items[1]);
    queue.push(&items[2]);
    queue.clear();
    EXPECT_EQ(queue.count(), 0);
    EXPECT_EQ(queue.pop(), nullptr);
    queue.push(&items[3]);  // the tail is reset after clear
    EXPECT_EQ(queue.pop(), &items[3]);
}
