#include "net/main_loop.h"

#include <chrono>

#include "core/clock.h"
#include "core/debug_log.h"
#include "core/event_scheduler.h"
#include "core/notify.h"
#include "core/string_buffer.h"
#include "net/socket_world.h"
#include "net/tls_context.h"

int64_t server_time_s = 0;
int64_t server_time_us = 0;
int64_t last_second = 0;
const char* current_section = "";
double last_iteration_time = 0.0;

namespace {

void (*per_second_hook)() = nullptr;
bool intake_left_over = false;
double planned_wait_s = 0.0;  // the sleep announced after the previous iteration

void set_server_time(int64_t now_us) {
    server_time_us = now_us;
    server_time_s = now_us / 1000000;
}

void stall_check() {
    double now = static_cast<double>(server_time_us) / 1000000.0;
    // A loop ticked without server_main_startup (the window alone, in tests) has
    // nothing to measure its first pass from.
    if (last_iteration_time <= 0.0) {
        last_iteration_time = now;
        if (last_second == 0) last_second = server_time_s;
        return;
    }
    double gap = now - last_iteration_time;
    // A sleep the loop chose is no stall; only the time beyond it counts.
    if (gap > planned_wait_s) gap -= planned_wait_s;
    else if (gap > 0.0) gap = 0.0;
    planned_wait_s = 0.0;
    if (gap > 1.0 || gap < -1.0) report_main_loop_stall(gap);
    last_iteration_time = now;
}

int64_t monotonic_us() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The rounds after the first: read what is still ready and process it, until
// nothing more came in or the intake budget of this iteration is spent.
// True when the budget ended it, so data may still be waiting.
bool intake_within_budget(const kest_main_loop_steps& steps, int64_t started_us, int64_t budget_us) {
    if (!steps.read_more) return false;
    while (monotonic_us() - started_us < budget_us) {
        current_section = "read sockets";
        bool took_any = steps.read_more();
        current_section = "player command parsing";
        if (!took_any) return false;
        steps.process();
    }
    return true;
}

void per_second_work(const kest_main_loop_steps& steps) {
    steps.tick();
    if (per_second_hook) per_second_hook();

    int64_t previous = last_second;
    ++last_second;
    if (last_second != server_time_s) {
        kest_string_buffer line;
        line.append_printf("Server main loop lag detect - time skip of %lld seconds.",
                           static_cast<long long>(server_time_s - previous));
        library_code_notify(line.text(), KEST_NOTIFY_INFO, KEST_AREA_SERVER_MAIN);
        last_second = server_time_s;
    }
}

}  // namespace

void kest_main_loop_set_per_second_hook(void (*hook)()) { per_second_hook = hook; }

void server_main_pre_startup(int, char**) {}

int server_main_startup(int argc, char** argv) {
    set_server_time(kest_time_us());
    current_section = "server_main_pre_startup";
    server_main_pre_startup(argc, argv);

    if (!init_ssl()) {
        library_code_notify("Boot failed, SSL startup is broken.", KEST_NOTIFY_HARDFAIL, KEST_AREA_SERVER_MAIN);
        return 0;
    }

    current_section = "server_main_startup";
    set_server_time(kest_time_us());
    last_iteration_time = static_cast<double>(server_time_us) / 1000000.0;
    library_code_notify("Boot complete.  Entering main loop.", KEST_NOTIFY_INFO, KEST_AREA_SERVER_MAIN);
    last_second = server_time_s;
    return 1;
}

const kest_main_loop_steps& kest_socket_world_steps() {
    static const kest_main_loop_steps steps{read_sockets, process_sockets, tick_sockets, write_sockets,
                                            read_ready_sockets};
    return steps;
}

void kest_main_loop_iteration(int64_t now_us, const kest_main_loop_steps& steps, int64_t intake_budget_us) {
    int64_t started_us = monotonic_us();
    current_section = "update server timestamp";
    set_server_time(now_us);

    current_section = "main loop get time";
    stall_check();

    current_section = "main loop start";

    current_section = "read sockets";
    steps.read();

    current_section = "player command parsing";
    steps.process();
    intake_left_over = intake_within_budget(steps, started_us, intake_budget_us);

    if (server_time_s != last_second) per_second_work(steps);

    kest_event_scheduler::instance().run();

    current_section = "write sockets";
    steps.write();

    // No blocking wait and no child processes in the client: only the labels remain.
    current_section = "stall select";
    current_section = "server reap children";
}

void server_main_loop(int64_t intake_budget_us) {
    kest_main_loop_iteration(kest_time_us(), kest_socket_world_steps(), intake_budget_us);
}

bool kest_main_loop_intake_left_over() { return intake_left_over; }

void kest_main_loop_plan_wait(int32_t wait_ms) { planned_wait_s = wait_ms > 0 ? wait_ms / 1000.0 : 0.0; }

void report_main_loop_stall(double gap) {
    if (!(gap > 1.0 || gap < -1.0)) return;
    kest_string_buffer line;
    line.append_printf("Main loop stall detected - %.3f seconds.\n", gap);
    debug_log_write(line.text());
}
