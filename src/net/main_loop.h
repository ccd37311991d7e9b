// The framework's server-style main loop, run inside the GUI: no thread and no
// blocking wait of its own. server_main_loop() is the one entry point; the main
// window calls it once per tick on the GUI thread, and every step it runs must
// return without blocking. The ticks come every 20 ms while anything is due;
// otherwise the window waits in one place, for a socket, the next due job or
// a toolkit event (net/loop_pacer.h decides, app/loop_sleeper.h waits).
#pragma once

#include <cstdint>

// Loop state, GUI thread only.
extern int64_t server_time_s;         // whole seconds, refreshed at the start of every iteration
extern int64_t server_time_us;        // microseconds, refreshed together with server_time_s
extern int64_t last_second;           // the last second whose per-second work has run
extern const char* current_section;   // label of the step the loop is in; stays set between iterations
extern double last_iteration_time;    // seconds, server_time_us / 1e6 at the previous stall check;
                                      // 0 before the first, which only records the time

// No work in the client; kept as the boot hook of the framework.
void server_main_pre_startup(int argc, char** argv);
// Intake budget of one iteration, in microseconds of the monotonic clock,
// counted from the start of the iteration. After the first read and process,
// an iteration keeps reading and processing whatever is still ready (at most
// one socket read's share, 262,144 bytes, per socket and round) until nothing
// is ready or this much of the 20 ms tick is spent; the other half stays with
// the window (painting, keys, mouse). So a flood is taken in at the parser's
// speed rather than at 262,144 bytes per tick, and it still cannot starve the
// window: one repaint per tick follows whatever the budget took in.
constexpr int64_t kest_intake_budget_us = 10000;
// Boots the loop once, before the main window exists. 1 on success; 0 when the
// TLS context cannot be built ("Boot failed, SSL startup is broken." is reported).
int server_main_startup(int argc, char** argv);
// One iteration: refresh the time, stall check, read, process, more rounds of
// read and process while data is ready and the intake budget allows, the
// per-second work (the socket tick, then the per-second hook; at most once per
// iteration, missed seconds are not replayed), the deferred events, write.
// intake_budget_us: see kest_intake_budget_us (the window passes less while
// the player types).
void server_main_loop(int64_t intake_budget_us = kest_intake_budget_us);
// True when the last iteration's intake stopped because its budget was spent
// (data may still be waiting, so the loop must not sleep); false when it
// stopped because nothing more was ready.
bool kest_main_loop_intake_left_over();
// The loop will sleep for up to wait_ms before its next iteration (the window
// passes the pacer's decision; 0 on the rhythm): the next stall check counts
// only the time beyond it.
void kest_main_loop_plan_wait(int32_t wait_ms);

// The per-second hook: work of another subsystem that runs once per second
// on the GUI thread, right after the socket tick (the client hands the audio
// clean-up in here, so the loop needs to know nothing of audio). One hook at
// a time; null removes it. It must not block.
void kest_main_loop_set_per_second_hook(void (*hook)());

// Writes "Main loop stall detected - %.3f seconds." straight into the debug log,
// whatever the debug level, when gap (seconds) is above 1 or below -1.
void report_main_loop_stall(double gap);

// The socket steps an iteration calls. Production uses the socket world;
// tests pass their own to see the order of the steps.
struct kest_main_loop_steps {
    void (*read)();
    void (*process)();
    void (*tick)();   // once per second
    void (*write)();
    // One more round of reading while the budget allows: true when it took in
    // anything (then process runs again). Null: one read per iteration.
    bool (*read_more)() = nullptr;
};
const kest_main_loop_steps& kest_socket_world_steps();

// One iteration with the clock reading now_us (microseconds) instead of the
// clock: server_main_loop() is kest_main_loop_iteration(kest_time_us(), kest_socket_world_steps()).
// Tests may pass another intake budget (0: one read and process only) to see
// the rounds whatever the machine's speed.
void kest_main_loop_iteration(int64_t now_us, const kest_main_loop_steps& steps,
                              int64_t intake_budget_us = kest_intake_budget_us);
