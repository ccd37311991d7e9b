// The real client binary asked for --help, --version or given an unknown
// option: it answers and exits without a display (DISPLAY is unset, so the
// toolkit could not start) and without making its configuration directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "session/session_settings.h"
#include "support/text_helpers.h"

namespace fs = std::filesystem;

namespace {

struct run_result {
    int status = -1;  // the exit status, -1 when it did not exit normally
    std::string out, err;
};

// Runs the client with the arguments, HOME and XDG_CONFIG_HOME in home and no display.
run_result run_client(const fs::path& home, const std::vector<std::string>& arguments) {
    fs::path out = home.parent_path() / "out.txt", err = home.parent_path() / "err.txt";
    std::vector<std::string> argv_text = {std::string(ORMHOLD_BINARY_DIR) + "/src/app/ormhold"};
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    pid_t pid = fork();
    if (pid == 0) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("APPDATA");
        unsetenv("USERPROFILE");
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || chdir(home.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        for (std::string& arg : argv_text) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    run_result result;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    result.out = read_whole_file(out);
    result.err = read_whole_file(err);
    return result;
}

}  // namespace

TEST(command_line_exit, help_version_and_unknown_options_answer_without_window_or_config_directory) {
    fs::path scratch = fs::path(::testing::TempDir()) / ("ormhold_command_line_exit_" + std::to_string(getpid()));
    const std::string usage = command_line_usage;
    const std::string version = std::string("ormhold ") + kest_client_version + "\n";
    struct row {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } rows[] = {
        {{"--help"}, 0, usage, ""},
        {{"-l", "2.3", "-n", "--version"}, 0, version, ""},
        {{"--bogus"}, 2, "", "ormhold: unknown option '--bogus'\n" + usage},
        {{"--screen-reader", "-x", "--help"}, 2, "", "ormhold: unknown option '-x'\n" + usage},
    };
    for (const row& r : rows) {
        fs::remove_all(scratch);
        fs::path home = scratch / "home";
        fs::create_directories(home);
        run_result got = run_client(home, r.args);
        EXPECT_EQ(got.status, r.status) << r.args.back();
        EXPECT_EQ(got.out, r.out) << r.args.back();
        EXPECT_EQ(got.err, r.err) << r.args.back();
        EXPECT_TRUE(fs::is_empty(home)) << r.args.back() << ": the client left files in its home";
    }
    fs::remove_all(scratch);
}
