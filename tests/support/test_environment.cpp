// Linked into every test program.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// A client or updater started by a test fetches its soundpack from a
// loopback port where nothing listens, unless the test names its own server.
// (ctest's discovery keeps only one variable per property, so this is set
// here rather than in the test properties.)
const bool soundpack_on_loopback = [] {
    setenv("ORMHOLD_SOUNDPACK_HOST", "127.0.0.1", 1);
    setenv("ORMHOLD_SOUNDPACK_PORT", "9", 1);
    return true;
}();

// The client's own exit paths end the process with status 0 (the shutdown
// countdown's last tick quick-exits, for one). Inside a test that would pass
// the case without its remaining checks, so an exit of the test process while
// a test runs fails instead. Children a test forks exit as they please.
const pid_t test_process = getpid();

void refuse_exit_inside_a_test() {
    if (getpid() != test_process) return;
    const ::testing::TestInfo* running = ::testing::UnitTest::GetInstance()->current_test_info();
    if (running == nullptr) return;
    std::fprintf(stderr, "the process exited inside %s.%s before the test ended\n", running->test_suite_name(),
                 running->name());
    std::fflush(stderr);
    _exit(1);
}

const bool exit_inside_a_test_fails = [] {
    std::atexit(refuse_exit_inside_a_test);
    std::at_quick_exit(refuse_exit_inside_a_test);
    return true;
}();

}  // namespace
