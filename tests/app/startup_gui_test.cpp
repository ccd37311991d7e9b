// Starts the real client on the virtual display with an empty configuration
// home, and shuts it down the way a player's Ctrl-C or a session logout does.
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

// Polls until the check holds or the time is up.
template <typename check_fn>
bool wait_for(check_fn check, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (check()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return check();
}

}  // namespace

TEST(startup, client_boots_into_an_empty_config_home_and_shuts_down_in_order_on_sigterm) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
    fs::path home = fs::path(::testing::TempDir()) / ("ormhold_startup_" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home / "cfg");
    fs::path log_path = home / "cfg" / "Ormhold" / "zclient_log.txt";
    fs::path output_path = home / "stdout.txt";
    std::string binary = std::string(ORMHOLD_BINARY_DIR) + "/src/app/ormhold";

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        unsetenv("APPDATA");
        unsetenv("USERPROFILE");
        setenv("XDG_CONFIG_HOME", (home / "cfg").c_str(), 1);
        chdir(home.c_str());
        freopen(output_path.c_str(), "w", stdout);
        execl(binary.c_str(), binary.c_str(), "-l", "2.3", static_cast<char*>(nullptr));
        _exit(127);
    }

    bool logged = wait_for([&] { return read_file(log_path).find("Opening logfile.") != std::string::npos; }, 30s);
    std::string window;
    bool shown = logged && wait_for([&] {
        window = run_command("xdotool search --onlyvisible --name '^Ormhold$' 2>/dev/null");
        return !window.empty();
    }, 30s);
    std::string geometry = shown ? run_command("xdotool getwindowgeometry " + window.substr(0, window.find('\n'))) : "";

    kill(pid, SIGTERM);
    // The ordered shutdown takes a 20-tick countdown, so the process outlives the signal for a while.
    std::this_thread::sleep_for(150ms);
    int status = 0;
    pid_t early = waitpid(pid, &status, WNOHANG);

    if (early == 0) {
        bool ended = wait_for([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20s);
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the client did not end after SIGTERM";
        }
    }

    EXPECT_TRUE(logged) << read_file(output_path);
    EXPECT_TRUE(shown) << "no visible window titled Ormhold";
    EXPECT_NE(geometry.find("984x728"), std::string::npos) << geometry;
    EXPECT_EQ(early, 0) << "the client ended at once instead of counting down";
    EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file(output_path).find("Sorry"), std::string::npos);
    fs::remove_all(home);
}
