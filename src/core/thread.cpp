#include "core/thread.h"

#include <array>
#include <pthread.h>
#include <system_error>
#include <thread>

bool kest_start_joinable_thread(const char* name, kest_thread_function function, void* argument, std::thread& out) {
    if (!function) return false;
    // Linux allows 15 characters plus the terminator; safe_strcpy would log the cut.
    std::array<char, 16> short_name{};
    for (size_t i = 0; name && name[i] && i < short_name.size() - 1; ++i) short_name[i] = name[i];
    try {
        out = std::thread([short_name, function, argument] {
            if (short_name[0]) pthread_setname_np(pthread_self(), short_name.data());
            function(argument);
        });
        // And from here: the name is there as soon as this returns, whichever runs first.
        if (short_name[0]) pthread_setname_np(out.native_handle(), short_name.data());
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool kest_start_thread(const char* name, kest_thread_function function, void* argument) {
    std::thread worker;
    if (!kest_start_joinable_thread(name, function, argument, worker)) return false;
    worker.detach();
    return true;
}
