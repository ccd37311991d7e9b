// ormhold-devserver: the development game server (see devserver.h and the README).
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "devserver.h"
#include "server_options.h"

namespace {
// A signal handler may do little more than store to a volatile sig_atomic_t, so on_signal sets
// this flag and server.run gets its address.
volatile sig_atomic_t stop_requested = 0;
void on_signal(int) { stop_requested = 1; }
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    devserver_settings settings;
    bool help = false;
    std::string error;
    if (!parse_server_options(args, &settings, &help, &error)) {
        fprintf(stderr, "ormhold-devserver: %s\n%s", error.c_str(), devserver_usage());
        return 2;
    }
    if (help) {
        fputs(devserver_usage(), stdout);
        return 0;
    }
    devserver server;
    if (!server.start(settings, &error)) {
        fprintf(stderr, "ormhold-devserver: %s\n", error.c_str());
        return 1;
    }
    // Installed once start has succeeded, so a failed start returns without touching signal
    // handling. The zeroed sa_flags leave out SA_RESTART, so a signal can interrupt a blocking
    // wait with EINTR.
    struct sigaction action = {};
    action.sa_handler = on_signal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Tests and run.sh read this line to learn the port.
    printf("ormhold-devserver listening on %s:%d\n", settings.address.c_str(), server.port());
    // A piped stdout is fully buffered; without the flush the reader could wait for a line still
    // held in this process.
    fflush(stdout);
    server.run(&stop_requested);
    return 0;
}
