#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/typing_pace.h"

namespace {

constexpr int64_t ms_us = 1000;

// Runs one tick at now_us and returns what it did, in order.
std::vector<std::string> tick(kest_typing_pace& pace, int64_t now_us) {
    std::vector<std::string> steps;
    pace.run_tick(
        now_us, [&] { steps.push_back("echo"); },
        [&](int64_t budget_us) { steps.push_back("intake " + std::to_string(budget_us)); });
    return steps;
}

TEST(typing_pace, a_typed_key_is_echoed_before_intake_and_shrinks_the_budget_while_typing) {
    const std::string full = "intake " + std::to_string(kest_typing_pace::full_budget_us);
    const std::string typing = "intake " + std::to_string(kest_typing_pace::typing_budget_us);
    kest_typing_pace pace;
    int64_t t = 50000 * ms_us;

    EXPECT_EQ(tick(pace, t), (std::vector<std::string>{full}));

    pace.key(t + 5 * ms_us);
    pace.key(t + 8 * ms_us);  // two keys in one tick: one repaint shows both
    EXPECT_EQ(tick(pace, t + 20 * ms_us), (std::vector<std::string>{"echo", typing}));
    // No key since: no repaint, and still the small budget.
    EXPECT_EQ(tick(pace, t + 40 * ms_us), (std::vector<std::string>{typing}));
    EXPECT_EQ(tick(pace, t + 8 * ms_us + kest_typing_pace::typing_for_us - 1), (std::vector<std::string>{typing}));
    // Half a second after the last key the player no longer counts as typing.
    EXPECT_EQ(tick(pace, t + 8 * ms_us + kest_typing_pace::typing_for_us), (std::vector<std::string>{full}));

    pace.key(t + 900 * ms_us);
    EXPECT_EQ(tick(pace, t + 920 * ms_us), (std::vector<std::string>{"echo", typing}));
    EXPECT_LT(kest_typing_pace::typing_budget_us, kest_typing_pace::full_budget_us);
}

}  // namespace
