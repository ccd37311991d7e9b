// The real client on the virtual display, typed at with xdotool as a person
// would: a client command, a line recalled with the arrow keys, a file
// command typed by the player, and //quit. The debug log shows what ran.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "app/private_x_display.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string run_command(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, pipe)) out += buf;
        pclose(pipe);
    }
    return out;
}

template <typename check_fn>
bool wait_for(check_fn check, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (check()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return check();
}

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

void type_line(const std::string& text) {
    run_command("xdotool type --delay 20 '" + text + "'");
    run_command("xdotool key Return");
    std::this_thread::sleep_for(300ms);
}

}  // namespace

TEST(command_input, typed_commands_history_recall_and_quit_in_the_real_client) {
    private_x_display display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    fs::path home = fs::path(::testing::TempDir()) / ("ormhold_input_" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home / "cfg");
    fs::path config_dir = home / "cfg" / "Ormhold";
    fs::path log_path = config_dir / "zclient_log.txt";
    std::string binary = std::string(ORMHOLD_BINARY_DIR) + "/src/app/ormhold";

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        unsetenv("APPDATA");
        unsetenv("USERPROFILE");
        setenv("XDG_CONFIG_HOME", (home / "cfg").c_str(), 1);
        // The connection the client starts by itself is refused at once on loopback.
        setenv("ORMHOLD_GAME_HOST", "127.0.0.1", 1);
        setenv("ORMHOLD_GAME_PORT", "1", 1);
        chdir(home.c_str());
        freopen((home / "stdout.txt").c_str(), "w", stdout);
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }

    std::string window;
    bool shown = wait_for([&] {
        window = run_command("xdotool search --onlyvisible --name '^Ormhold$' 2>/dev/null");
        return !window.empty();
    }, 30s);
    window = window.substr(0, window.find('\n'));
    if (shown) {
        std::this_thread::sleep_for(1s);
        // The client starts with the keyboard in the input line: the player only points at the window and types.
        run_command("xdotool mousemove --window " + window + " 300 300");
        std::this_thread::sleep_for(300ms);

        type_line("//icons before");
        type_line("//debuglevel 2");
        run_command("xdotool key Up Up Return");  // recalls "//icons before"
        std::this_thread::sleep_for(300ms);
        type_line("//debugfilename second_log.txt");
        type_line("//quit");
    }

    int status = 0;
    bool ended = wait_for([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20s);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }

    ASSERT_TRUE(shown) << "no visible window titled Ormhold";
    EXPECT_TRUE(ended) << "//quit did not end the client";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    std::string first_log = read_file(log_path);
    EXPECT_EQ(count_of(first_log, "Warning in kest_mw::process_tagged_data(), no handler for tag 'icons'."), 1u)
        << "the recalled line ran once, at the new debug level:\n" << first_log;
    EXPECT_NE(first_log.find("Closing logfile."), std::string::npos) << first_log;
    std::string second_log = read_file(config_dir / "second_log.txt");
    EXPECT_NE(second_log.find("Opening logfile."), std::string::npos) << "the player's file command ran";
    EXPECT_NE(second_log.find("PROGRAM EXIT"), std::string::npos) << second_log;
    fs::remove_all(home);
}
