#include "core/thread.h"

#include <array>
#include <pthread.h>
#include <system_error>
#include <thread>


bool kest_start_thread(const char* name, kest_thread_function function, void* argument) {
    if (!function) return false;
    // Linux allows 15 characters plus the terminator; safe_strcpy would log the cut.
    std::array<char, 16> short_name{};
    for (size_t i = 0; name && name[i] && i < short_name.size() - 1; ++i) short_name[i] = name[i];
    try {
        std::thread worker([short_name, function, argument] {
            if (short_name[0]) pthread_setname_np(pthread_self(), short_name.data());
            function(argument);
        });
        worker.detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}
