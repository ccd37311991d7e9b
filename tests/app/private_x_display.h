// A virtual X display of the test's own. Tests that type with xdotool need the
// keyboard and pointer to themselves: on the shared display another GUI test
// running at the same time would receive the keys (or send its own).
// Start it before the toolkit opens a display; DISPLAY then names it.
#pragma once

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class private_x_display {
public:
    // With ends_with_last_client the server ends by itself once its last client
    // has gone (for a display the test process keeps until it exits); otherwise
    // the destructor ends it.
    explicit private_x_display(bool ends_with_last_client = false) : ends_with_last_client_(ends_with_last_client) {
        // Servers started at the same moment would race for the lowest free number:
        // each test process starts from its own number and moves on when one is taken.
        int first = 200 + static_cast<int>(getpid() % 500);
        for (int number = first; number < first + 20 && name_.empty(); ++number) start(number);
    }
    ~private_x_display() {
        if (pid_ > 0 && !ends_with_last_client_) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    private_x_display(const private_x_display&) = delete;
    private_x_display& operator=(const private_x_display&) = delete;

    // Empty when the server did not start.
    const std::string& name() const { return name_; }

private:
    // Starts Xvfb on :number; the server writes the number to the pipe once it accepts clients.
    void start(int number) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            std::string display = ":" + std::to_string(number);
            std::string fd = std::to_string(fds[1]);
            std::vector<const char*> argv = {"Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
                                             "1280x1024x24", "-nolisten", "tcp"};
            if (ends_with_last_client_) argv.push_back("-terminate");
            argv.push_back(nullptr);
            // Nothing of the test's output: a server kept alive by a lingering
            // client (xclip serving a selection) would otherwise hold the test
            // runner's pipe open, and the runner would wait for it for ever.
            int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                dup2(quiet, 1);
                dup2(quiet, 2);
            }
            execvp("Xvfb", const_cast<char* const*>(argv.data()));
            _exit(127);
        }
        close(fds[1]);
        // The server writes the number and then a line end; closing the pipe before
        // the line end arrived would make that second write fail and end the server.
        std::string reply;
        char c = 0;
        while (pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n') reply += c;
        close(fds[0]);
        if (c != '\n') {
            if (pid > 0) waitpid(pid, nullptr, 0);
            return;
        }
        pid_ = pid;
        name_ = ":" + std::to_string(number);
        setenv("DISPLAY", name_.c_str(), 1);
    }

    pid_t pid_ = -1;
    bool ends_with_last_client_ = false;
    std::string name_;
};
