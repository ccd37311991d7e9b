#include "app/gl_probe_process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <wx/glcanvas.h>

#include "app/gl_probe.h"
#include "core/debug_log.h"

extern char** environ;

namespace {

bool write_all(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads until the copy closes its end; more than a reply's worth is nonsense anyway.
std::string read_reply(int fd) {
    std::string reply;
    char buffer[64];
    while (reply.size() <= static_cast<size_t>(gl_candidate_count)) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        reply.append(buffer, static_cast<size_t>(n));
    }
    return reply;
}

// Spawns the copy with the pipe's write end as descriptor `target` and returns its reply ("" on failure).
std::string ask_copy() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return "";
    int target = fds[1] == 3 ? 4 : 3;
    std::string variable = std::string(gl_probe_fd_variable) + "=" + std::to_string(target);
    // The copy stays off the accessibility bus, so a screen reader never finds a second client.
    std::string no_bridge = "NO_AT_BRIDGE=1";
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        if (strncmp(*e, variable.c_str(), strlen(gl_probe_fd_variable) + 1) != 0 && strncmp(*e, "NO_AT_BRIDGE=", 13) != 0)
            env.push_back(*e);
    }
    env.push_back(variable.data());
    env.push_back(no_bridge.data());
    env.push_back(nullptr);
    char name[] = "ormhold";
    char* argv[] = {name, nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], target);  // the copy's target is not close-on-exec
    pid_t pid = -1;
    int failed = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string reply;
    if (failed == 0) {
        reply = read_reply(fds[0]);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(fds[0]);
    return reply;
}

void probe_in_copy() {
    std::string reply = ask_copy();
    int asked = 0;
    autodetect_gl_config_with([&](const int*) { return gl_probe_reply_supports(reply, asked++); });
}

}  // namespace

bool gl_probe_reply_supports(const std::string& reply, int index) {
    if (reply.size() != static_cast<size_t>(gl_candidate_count)) return false;
    if (reply.find_first_not_of("01") != std::string::npos) return false;
    return index >= 0 && index < gl_candidate_count && reply[static_cast<size_t>(index)] == '1';
}

void answer_gl_probe_if_asked() {
    const char* fd_text = getenv(gl_probe_fd_variable);
    if (!fd_text) return;
    int fd = atoi(fd_text);
    debug_level = 0;  // the copy keeps no log; the client logs the answers
    std::string reply;
    autodetect_gl_config_with([&](const int* attributes) {
        bool supported = wxGLCanvas::IsDisplaySupported(attributes);
        reply += supported ? '1' : '0';
        return supported;
    });
    bool ok = fd > 2 && write_all(fd, reply);
    _exit(ok ? 0 : 1);
}

void start_gl_probe() {
    // Detached: the process may end before the copy answers, and nothing waits for the list.
    std::thread(probe_in_copy).detach();
}
