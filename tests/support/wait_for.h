// Waiting in tests: for a condition, never for a time. A wait ends as soon as
// its check holds, so a passing run is no slower; its limit only says when to
// give up, and it is generous because the machine may be busy.
#pragma once

#include <chrono>
#include <thread>

namespace client_test {

using namespace std::chrono_literals;

// A sanitized build runs the client several times slower, so its waits are
// longer.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int wait_scale = 3;
#else
constexpr int wait_scale = 1;
#endif

// Polls until the check holds or the time is up; the last word is the check's.
template <typename check_fn>
bool wait_for(check_fn check, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit * wait_scale;
    while (std::chrono::steady_clock::now() < end) {
        if (check()) return true;
        std::this_thread::sleep_for(100ms);
    }
    return check();
}

// A pause where nothing can be observed instead, such as giving a toolkit's
// hover delay time to pass before checking that nothing appeared. Scaled like
// the waits.
inline void pause_for(std::chrono::milliseconds time) { std::this_thread::sleep_for(time * wait_scale); }

}  // namespace client_test
