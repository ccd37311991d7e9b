// Starting detached worker threads.
#pragma once

using kest_thread_function = void (*)(void* argument);

// Starts a detached thread that calls function(argument) and ends when it
// returns. The name (cut to 15 characters) becomes the thread's name in the
// system's tools ("soundpack updater", "dns lookup"). False when the thread
// could not be created; function is then never called.
bool kest_start_thread(const char* name, kest_thread_function function, void* argument);
