// Starts the real ormhold binary for a test, as a player's desktop would:
// its own configuration home, its standard output in a file, and the display
// of the test. Also the small pieces those tests share: shell commands
// (xdotool) and polling (wait_for.h).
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
#include "support/wait_for.h"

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

// Windows shown straight on the screen's root: frames and dialogs, and menus
// and tooltips while they are open (Xvfb runs no window manager, so nothing
// else sits between them and the root). Their ids, one per line.
inline std::string shown_top_windows() {
    return run_command("xdotool search --onlyvisible --maxdepth 1 --name '' 2>/dev/null");
}

// Drives menus with xdotool as a person would, each step once the menu it
// needs is open: a key or click that arrives before its menu has appeared
// goes to the window beneath instead.
class menu_walk {
public:
    // xdotool arguments that open one more menu (a click on a menu's title,
    // Alt and its letter, Right into a submenu); true once it is shown.
    bool open(const std::string& xdotool_arguments) {
        std::string before = shown_top_windows();
        run_command("xdotool " + xdotool_arguments);
        return wait_for([&] {
            std::string now = shown_top_windows();
            for (size_t at = 0, end; (end = now.find('\n', at)) != std::string::npos; at = end + 1) {
                std::string id = now.substr(at, end + 1 - at);
                if (("\n" + before).find("\n" + id) == std::string::npos) {
                    menus_.push_back(id);
                    return true;
                }
            }
            return false;
        }, 10s);
    }
    // xdotool arguments that choose an item of the open menus; true once they have all closed.
    bool choose(const std::string& xdotool_arguments) {
        run_command("xdotool " + xdotool_arguments);
        bool closed = wait_for([&] {
            std::string now = "\n" + shown_top_windows();
            for (const std::string& id : menus_)
                if (now.find("\n" + id) != std::string::npos) return false;
            return true;
        }, 10s);
        menus_.clear();
        return closed;
    }

private:
    std::vector<std::string> menus_;  // ids of the menus it opened, each with its line end
};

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
