/*
 * Checks the generator's edge cases, its range limits, its repeatability after reset and mix, and
 * its report on a huge range. Sequences are compared through draw(), which takes raw values and so
 * advances the generator it is given.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/random.h"
#include "support/log_capture.h"

namespace {
std::vector<uint32_t> draw(Random& r, int n) {
    std::vector<uint32_t> values;
    for (int i = 0; i < n; ++i) values.push_back(r.next());
    return values;
}
}  // namespace

// Default-constructed generators start alike, so equal draws afterwards prove that the three calls
// on used consumed nothing.
TEST(random, ranges_of_one_or_less_give_1_without_advancing) {
    Random used, untouched;
    for (int32_t range : {1, 0, -7}) EXPECT_EQ(used.rnd(range), 1);
    EXPECT_EQ(draw(used, 8), draw(untouched, 8));
    EXPECT_EQ(rnd(0), 1);
    EXPECT_EQ(rnd(-3), 1);
}

TEST(random, results_lie_in_range_and_cover_it) {
    Random r;
    std::set<int32_t> seen;
    for (int i = 0; i < 600; ++i) {
        int32_t v = r.rnd(6);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        seen.insert(v);
    }
    // A fair six-way draw misses a given value 600 times with chance (5/6)^600, so a gap here
    // points to the range mapping and not to bad luck.
    EXPECT_EQ(seen.size(), 6u);
    for (int i = 0; i < 1000; ++i) {
        int32_t big = r.rnd(1000000);  // the two-step path
        ASSERT_GE(big, 1);
        ASSERT_LE(big, 1000000);
        double u = r.uniform();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
}

TEST(random, reset_and_mix_give_a_repeatable_sequence) {
    Random fresh;
    fresh.mix(42);
    std::vector<uint32_t> first = draw(fresh, 16);

    Random r;
    draw(r, 5);  // wherever the generator has got to, reset and mix start over
    r.reset();
    r.mix(42);
    EXPECT_EQ(draw(r, 16), first);
    r.reset();
    r.mix(43);
    EXPECT_NE(draw(r, 16), first);
}

TEST(random, huge_range_is_reported_but_still_answered) {
    log_capture log;
    Random r;
    // The limit itself is enough for the report: 1 << 30 is the 1073741824 in the expected
    // message.
    int32_t v = r.rnd(1 << 30);
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 1 << 30);
    EXPECT_EQ(log.text(),
              "kest_core.sanity Error in Random::rnd(sint31 range), range 1073741824 was greater than 1<<30, probable "
              "negative input value.\n");
}
