// Starting worker threads.
#pragma once

#include <thread>

using kest_thread_function = void (*)(void* argument);

// Starts a detached thread that calls function(argument) and ends when it
// returns. The name (cut to 15 characters) becomes the thread's name in the
// system's tools ("soundpack updater", "dns lookup"). False when the thread
// could not be created; function is then never called.
bool kest_start_thread(const char* name, kest_thread_function function, void* argument);

// The same, but the thread is handed to the caller in out, who must join it.
// For threads whose owner waits for them before it goes away.
bool kest_start_joinable_thread(const char* name, kest_thread_function function, void* argument, std::thread& out);
