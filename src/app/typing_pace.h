// Key echo first: the order of one main-loop tick while the player types.
//
// A key the player typed since the last tick is shown before the tick takes
// in any game text (the input line is repainted first), and for a short while
// after every key the tick's intake budget shrinks, so a flood of text leaves
// the window time to echo the next key too. Without keys the full budget
// applies. No wx: the window passes the clock and the two steps.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>

#include "net/main_loop.h"

class kest_typing_pace {
public:
    // How long after a key the player counts as typing, microseconds.
    static constexpr int64_t typing_for_us = 500000;
    // The intake budget per tick while typing, and otherwise, microseconds.
    static constexpr int64_t typing_budget_us = 3000;
    static constexpr int64_t full_budget_us = kest_intake_budget_us;

    // A key reached the input line at now_us.
    void key(int64_t now_us);
    int64_t intake_budget_us(int64_t now_us) const;
    // One tick at now_us: echo (repaint the input line) when a key came since
    // the last tick, then intake with the budget that applies.
    void run_tick(int64_t now_us, const std::function<void()>& echo,
                  const std::function<void(int64_t budget_us)>& intake);

private:
    int64_t last_key_us_ = std::numeric_limits<int64_t>::min();
    bool echo_owed_ = false;
};
