/*
 * Drives the retry timer as a three-state machine: a network fault or a failed try goes through
 * schedule() into waiting, take_due_attempt() moves waiting to running, and cancel() returns to
 * idle. Nothing fires by itself, so the caller has to poll take_due_attempt(). The start time of
 * the last try outlives cancel(), which keeps the minimum spacing across separate losses.
 */
#include "session/reconnect_policy.h"

#include <algorithm>

bool kest_reconnect_policy::connection_lost(ending how) {
    if (how != ending::network_fault) {
        cancel();
        return false;
    }
    schedule(1);
    return true;
}

bool kest_reconnect_policy::attempt_failed() {
    if (state_ != state::running) return false;
    if (attempt_ >= max_attempts) {
        cancel();
        return false;
    }
    schedule(attempt_ + 1);
    return true;
}

void kest_reconnect_policy::connected() { cancel(); }

void kest_reconnect_policy::cancel() {
    state_ = state::idle;
    attempt_ = 0;
    delay_ms_ = 0;
}

bool kest_reconnect_policy::take_due_attempt() {
    if (state_ != state::waiting) return false;
    int64_t now = from_.now_ms();
    if (now < due_ms_) return false;
    if (started_any_ && now < last_start_ms_ + min_interval_ms) return false;
    state_ = state::running;
    started_any_ = true;
    last_start_ms_ = now;
    return true;
}

std::string kest_reconnect_policy::announcement() const {
    int64_t seconds = (delay_ms_ + 500) / 1000;
    return "Connection lost. Reconnecting in " + std::to_string(seconds) + " s... (attempt " +
           std::to_string(attempt_) + ")";
}

int64_t kest_reconnect_policy::delay_for(int32_t attempt, double u) {
    if (attempt <= 1) return first_delay_ms;
    int64_t nominal = first_delay_ms;
    // Stopping at the cap keeps the doubling from overflowing. Try 3 has a nominal 8000 and with u
    // = 0.5 waits 7200 ms; try 9 reaches 512000 and is cut to 300000.
    for (int32_t i = 1; i < attempt && nominal < max_delay_ms; ++i) nominal *= 2;
    nominal = std::min(nominal, max_delay_ms);
    u = std::clamp(u, 0.0, 1.0);
    int64_t delay = static_cast<int64_t>(static_cast<double>(nominal) * (0.8 + 0.2 * u));
    return std::clamp(delay, first_delay_ms, max_delay_ms);
}

void kest_reconnect_policy::schedule(int32_t attempt) {
    state_ = state::waiting;
    attempt_ = attempt;
    delay_ms_ = delay_for(attempt, from_.uniform());
    int64_t due = from_.now_ms() + delay_ms_;
    if (started_any_) due = std::max(due, last_start_ms_ + min_interval_ms);
    due_ms_ = due;
}
