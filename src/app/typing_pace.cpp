/*
 * Runs each tick as echo first, then intake, with a budget chosen by the time since the last key:
 * 3000 microseconds if the key is less than 500000 old, otherwise the full budget.
 */
#include "app/typing_pace.h"

void kest_typing_pace::key(int64_t now_us) {
    last_key_us_ = now_us;
    echo_owed_ = true;
}

int64_t kest_typing_pace::intake_budget_us(int64_t now_us) const {
    // The start value is tested first because subtracting it from the time could overflow. A clock
    // reading earlier than the last key counts as not typing.
    bool typing = last_key_us_ != std::numeric_limits<int64_t>::min() && now_us - last_key_us_ < typing_for_us &&
                  now_us >= last_key_us_;
    return typing ? typing_budget_us : full_budget_us;
}

void kest_typing_pace::run_tick(int64_t now_us, const std::function<void()>& echo,
                                const std::function<void(int64_t budget_us)>& intake) {
    if (echo_owed_) {
        // Cleared before the call, so a key reported during the echo is owed to the next tick.
        // Several keys in one tick share one echo.
        echo_owed_ = false;
        echo();
    }
    intake(intake_budget_us(now_us));
}
