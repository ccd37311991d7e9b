// Starts the real ormhold binary for a test, as a player's desktop would:
// its own configuration home, its standard output in a file, and the display
// of the test. Also the small pieces those tests share: shell commands
// (xdotool) and polling.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/text_helpers.h"

namespace client_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs a shell command of the test's own making and returns what it printed.
inline std::string run_command(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// A sanitized build runs the client several times slower, so its waits are
// longer. A wait ends as soon as its check holds, so a passing run is no slower.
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

// The first visible window whose title matches the pattern, or "" when none
// shows within the time.
inline std::string find_window(const std::string& title_pattern, std::chrono::milliseconds limit) {
    std::string found;
    wait_for([&] {
        found = run_command("xdotool search --onlyvisible --name '" + title_pattern + "' 2>/dev/null");
        return !found.empty();
    }, limit);
    return found.substr(0, found.find('\n'));
}

// A fresh, empty directory for one test's files: ormhold_<name>_<pid> in the
// test's temporary directory.
inline fs::path fresh_test_home(const std::string& name) {
    fs::path home = fs::path(::testing::TempDir()) / ("ormhold_" + name + "_" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    return home;
}

// The environment that points the client at a game server on this machine.
inline std::vector<std::pair<std::string, std::string>> game_server_environment(int port) {
    return {{"ORMHOLD_GAME_HOST", "127.0.0.1"}, {"ORMHOLD_GAME_PORT", std::to_string(port)}};
}

// The client in a fresh home: the configuration directory is <home>/cfg/Ormhold
// (APPDATA and USERPROFILE unset, so the XDG rule applies), the working
// directory is the home and standard output goes to <home>/stdout.txt.
// keep_home starts the client again in the home a previous one left.
class client_process {
public:
    client_process(const fs::path& home, const std::vector<std::pair<std::string, std::string>>& environment,
                   const std::vector<std::string>& arguments, bool keep_home = false)
        : home_(home) {
        if (!keep_home) fs::remove_all(home_);
        fs::create_directories(home_ / "cfg");
        std::string binary = std::string(ORMHOLD_BINARY_DIR) + "/src/app/ormhold";
        std::vector<std::string> argv_text = {binary};
        argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());

        pid_ = fork();
        if (pid_ != 0) return;
        unsetenv("APPDATA");
        unsetenv("USERPROFILE");
        setenv("XDG_CONFIG_HOME", (home_ / "cfg").c_str(), 1);
        // The soundpack updater asks loopback, where nothing listens, unless the
        // test serves a soundpack itself: a test never reaches the internet.
        setenv("ORMHOLD_SOUNDPACK_HOST", "127.0.0.1", 1);
        setenv("ORMHOLD_SOUNDPACK_PORT", "1", 1);
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        if (chdir(home_.c_str()) != 0) _exit(126);
        if (!freopen((home_ / "stdout.txt").c_str(), "w", stdout)) _exit(126);
        std::vector<char*> argv;
        for (std::string& arg : argv_text) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }

    ~client_process() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    client_process(const client_process&) = delete;
    client_process& operator=(const client_process&) = delete;

    bool started() const { return pid_ > 0; }
    const fs::path& home() const { return home_; }
    fs::path config_dir() const { return home_ / "cfg" / "Ormhold"; }
    std::string log_text() const { return read_whole_file(config_dir() / "zclient_log.txt"); }
    std::string output_text() const { return read_whole_file(home_ / "stdout.txt"); }

    void signal(int number) { kill(pid_, number); }

    // True once the process has ended; its wait status is in `status`.
    bool ended_now() {
        if (!ended_ && pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
        return ended_;
    }
    // Waits for the end; a client still running when the time is up is killed
    // and counts as not ended.
    bool wait_for_end(std::chrono::milliseconds limit) {
        if (wait_for([&] { return ended_now(); }, limit)) return true;
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
        ended_ = true;
        return false;
    }
    // Ended of itself with exit status 0 (a sanitizer's report ends it with 1).
    bool exited_cleanly() const { return ended_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0; }
    int status() const { return status_; }

private:
    fs::path home_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

}  // namespace client_test
