/*
 * Checks how the configuration directory is picked from four environment variables, created,
 * entered and reported in the debug log. The fixture gives each test an empty root and a cleared
 * environment; a test then points variables into that root, calls the set-up functions and
 * compares the returned path, the disk and the captured log. The chosen path outlives the call
 * that set it, so a later call in the same process sees the earlier value, and the log text keeps
 * growing within a test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "config/config_directory.h"
#include "core/debug_log.h"
#include "core/string_buffer.h"
#include "support/log_capture.h"

namespace fs = std::filesystem;

namespace {

// The order matters: the table test pairs variables[i] with the i-th value of its row, so a change
// here has to be matched there.
const char* const variables[] = {"APPDATA", "USERPROFILE", "XDG_CONFIG_HOME", "HOME"};

class config_directory : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart. Tests within one
        // process share the path, which is why it is emptied before it is created.
        root = fs::path(::testing::TempDir()) / ("config_dir_test_" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        // Environment changes last for the whole process, so values from the user's session or an
        // earlier test would otherwise decide the outcome.
        for (const char* name : variables) unsetenv(name);
        debug_level = 3;
    }
    void TearDown() override {
        // A test may have moved the process below root. Leaving first keeps later tests from
        // running in a directory that no longer exists.
        chdir("/");
        fs::remove_all(root);
    }
    std::string under_root(const char* rest) const { return (root / rest).string(); }

    fs::path root;
    log_capture log;
};

}  // namespace

TEST_F(config_directory, environment_decides_where_the_directory_is) {
    const char* xdg_warning =
        "no %APPDATA% or %USERPROFILE% environment variable, using the XDG configuration directory instead.";
    // In the four variable columns nullptr means unset and "" means set but empty; the expected
    // results treat both as absent. Any other value is a name below the test root.
    struct row {
        const char* appdata;
        const char* userprofile;
        const char* xdg;
        const char* home;
        const char* expected;  // below the test root
        const char* warning;
    } rows[] = {
        {"appdata", "profile", "xdg", "home", "appdata/Ormhold", nullptr},
        {"", "profile", "xdg", "home", "profile/AppData/Roaming/Ormhold", "no %APPDATA% environment variable, attempting to use %USERPROFILE% instead."},
        {nullptr, nullptr, "xdg", "home", "xdg/Ormhold", xdg_warning},
        {nullptr, nullptr, nullptr, "home", "home/.config/Ormhold", xdg_warning},
        {nullptr, nullptr, "", "home", "home/.config/Ormhold", xdg_warning},
    };
    for (const row& r : rows) {
        const char* values[] = {r.appdata, r.userprofile, r.xdg, r.home};
        for (int i = 0; i < 4; ++i) {
            if (!values[i])
                unsetenv(variables[i]);
            else if (!*values[i])
                setenv(variables[i], "", 1);
            else
                setenv(variables[i], under_root(values[i]).c_str(), 1);
        }
        // Rows three to five expect the same warning, so only text logged after this point may
        // count for the current row.
        std::string before = log.text();

        ASSERT_TRUE(kest_client_set_up_config_directory("Ormhold")) << r.expected;

        std::string expected = under_root(r.expected);
        std::string added = log.text().substr(before.size());
        EXPECT_EQ(std::string(kest_client_config_directory()), expected);
        // Nothing creates the parents beforehand, so set-up has to make the whole chain: for the
        // second row that is profile, AppData, Roaming and Ormhold.
        EXPECT_TRUE(fs::is_directory(expected)) << expected;
        // Exactly rwx for the owner and nothing for group or others, that is 0700; the mask drops
        // the set-id and sticky bits from the comparison.
        EXPECT_EQ(fs::status(expected).permissions() & fs::perms::all, fs::perms::owner_all) << expected;
        EXPECT_NE(added.find("kest_client_configdir.info Checking config directory: " + expected + "\n"),
                  std::string::npos)
            << added;
        EXPECT_NE(added.find("kest_client_set_up_config_directory() - got final config directory '" + expected + "'"),
                  std::string::npos);
        if (r.warning)
            EXPECT_NE(added.find(std::string("kest_client_configdir.sanity Warning in "
                                             "kest_client_set_up_config_directory(), ") + r.warning),
                      std::string::npos)
                << added;
        else
            EXPECT_EQ(added.find("Warning"), std::string::npos) << added;
        EXPECT_EQ(added.find("cannot continue"), std::string::npos);
    }
}

TEST_F(config_directory, cd_moves_into_the_directory_and_a_second_set_up_is_reported) {
    setenv("APPDATA", under_root("first").c_str(), 1);
    kest_string_buffer reason;
    ASSERT_TRUE(kest_client_cd_to_config_directory("Ormhold", reason));
    EXPECT_EQ(fs::current_path(), fs::path(under_root("first/Ormhold")));
    EXPECT_EQ(reason.length(), 0);

    // A second set-up with a different result logs an error yet still returns true, and the new
    // path replaces the old one.
    setenv("APPDATA", under_root("second").c_str(), 1);
    ASSERT_TRUE(kest_client_set_up_config_directory("Ormhold"));
    std::string text = log.text();
    EXPECT_NE(text.find("Error in kest_client_set_up_config_directory(), attempt to change config directory path "
                        "after initial configuration."),
              std::string::npos);
    EXPECT_NE(text.find("Old path '" + under_root("first/Ormhold") + "', new base name 'Ormhold'"), std::string::npos);
    EXPECT_EQ(std::string(kest_client_config_directory()), under_root("second/Ormhold"));
}

TEST_F(config_directory, failures_name_their_reason) {
    // A regular file where a parent directory should be: no one, not even root, can create below it.
    std::ofstream(under_root("blocker")) << "x";
    setenv("APPDATA", under_root("blocker").c_str(), 1);
    kest_string_buffer reason;
    // The caller gets only the general reason in the buffer; the path that failed and the
    // directory name go to the log.
    EXPECT_FALSE(kest_client_cd_to_config_directory("Ormhold", reason));
    EXPECT_STREQ(reason.text(), "unable to get at system config directory");
    std::string text = log.text();
    EXPECT_NE(text.find("Checking config directory: " + under_root("blocker/Ormhold") + " [FAIL]\n"), std::string::npos);
    EXPECT_NE(text.find("kest_client_configdir.ferr Warning in kest_client_set_up_config_directory(), unable to "
                        "create 'Ormhold' directory?"),
              std::string::npos);

    // SetUp cleared the other three variables, so none is left to derive a directory from.
    unsetenv("APPDATA");
    std::string before = log.text();
    EXPECT_FALSE(kest_client_set_up_config_directory("Ormhold"));
    EXPECT_NE(log.text().substr(before.size()).find(
                  "kest_client_configdir.sanity Error in kest_client_set_up_config_directory(), no %APPDATA% or "
                  "%USERPROFILE% environment variables, cannot continue."),
              std::string::npos);
    EXPECT_FALSE(kest_client_set_up_config_directory(nullptr));
}
