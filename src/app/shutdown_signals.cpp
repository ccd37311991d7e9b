/*
 * Turns SIGTERM and SIGINT into a flag that the program polls, and has SIGPIPE ignored. The
 * handler does nothing but store the lock-free flag, because a signal can interrupt code at a
 * point where most library calls are not allowed.
 */
#include "app/shutdown_signals.h"

#include <atomic>
#include <csignal>

namespace {

std::atomic<bool> shutdown_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

extern "C" void on_shutdown_signal(int) { shutdown_requested.store(true); }

}  // namespace

void install_shutdown_signals() {
    struct sigaction ignore = {};
    // Writing to a closed connection now fails with EPIPE, which the writer can handle.
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);

    struct sigaction request = {};
    request.sa_handler = on_shutdown_signal;
    sigemptyset(&request.sa_mask);
    // Lets system calls such as a blocking read resume after the handler instead of failing with
    // EINTR.
    request.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &request, nullptr);
    sigaction(SIGINT, &request, nullptr);
}

// Reading and clearing in one atomic step means a signal arriving in between is not lost; several
// signals before a call count as one request.
bool take_shutdown_request() { return shutdown_requested.exchange(false); }
