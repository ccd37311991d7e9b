// Key/value events and tags from the server, as the session turns them into
// window and panel calls: login (and which names may switch the character
// configuration), echo control, directions, events, popup output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "config/config_directory.h"
#include "config/system_config.h"
#include "config/zconfig.h"
#include "core/string_buffer.h"
#include "session/game_session.h"
#include "session/session_test_window.h"
#include "support/log_capture.h"

namespace {

// Feeds the session server input in two ways: tagged bytes through the text helper, and ready-made
// key/value pairs straight to process_rx_kv_pair. The session answers by calling the recording
// window, whose fields and call list the tests then read, or by changing the shared configuration.
// Window and session are built afresh for each test, while the configuration objects and the
// temporary home are shared by the suite. The config directory is therefore entered once, before
// the first test, and removed after the last.
class session_events : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id in the name keeps test programs that run at the same time out of each
        // other's directory.
        home() = std::filesystem::temp_directory_path() / ("ormhold_events_" + std::to_string(getpid()));
        std::filesystem::create_directories(home());
        // Must come before the change to the config directory, so that the lookup sees the
        // temporary home and not the user's own.
        setenv("APPDATA", home().c_str(), 1);
        kest_string_buffer reason;
        ASSERT_TRUE(kest_client_cd_to_config_directory("Ormhold", reason)) << reason.text();
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(home()); }
    // A function-local static is built on first use, so set-up and tear-down share one path
    // without a separate definition outside the class.
    static std::string& home() {
        static std::string path;
        return path;
    }

    // The length is passed along with the pointer, so bytes such as 0xff go through unchanged and
    // no terminator is relied on.
    void text(const std::string& bytes) {
        session.process_tagged_rx_text(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
    }

    // Declared before the session, which holds on to it: members are built in this order and
    // destroyed in reverse. The one object serves as both window and panels.
    session_test_window window;
    kest_game_session session{window, window, "pins.txt"};
};

TEST_F(session_events, login_names_the_character_and_leaves_password_mode) {
    // The prompt ends in the telnet bytes 255 254 1 (IAC DONT ECHO), after which input must be
    // hidden.
    text("Password: \xff\xfe\x01");
    EXPECT_TRUE(window.hidden);
    // Set to something other than the recorder's starting value, so the later check shows a move
    // from the connected state to the logged-in one.
    window.history = "connected";
    session.process_rx_kv_pair("login", "Zed the brave", 0);
    // Only the first word of the value counts as the name: "Zed the brave" gives "Zed".
    EXPECT_EQ(window.title, "Ormhold - Player Zed");
    EXPECT_EQ(ZConfig::instance().get_name(), "Zed");
    EXPECT_EQ(client_system_config().curr_config, "Zed") << "the next start-up begins with this character";
    EXPECT_EQ(window.login, kest_game_session::logged_in);
    EXPECT_EQ(window.history, "logged_in");
    EXPECT_FALSE(window.hidden);
    EXPECT_TRUE(window.layout_dirty);
    EXPECT_TRUE(window.called("fkeys 1"));
    // Compared with the setting itself, not a fixed value, so the check holds whatever the
    // configuration's default is.
    EXPECT_EQ(window.pushthrough, ZConfig::instance().get_cmd_pushthrough() != 0);
}

TEST_F(session_events, a_name_unfit_for_a_file_logs_in_without_switching_the_configuration) {
    // A usable name first, so the loop can tell a refused switch (still "Ann") from one that went
    // through. The log capture starts afterwards and sees only the bad names.
    session.process_rx_kv_pair("login", "Ann", 0);
    log_capture log;
    // Two names hold a slash, one has only a dot, and the last is plain letters and underscores
    // but 35 characters long.
    for (const char* name : {"../evil", "a/b", "x.cfg", "toolongname_toolongname_toolongname"}) {
        // Back to 0, or the state left by the previous name would satisfy the check below.
        window.login = 0;
        session.process_rx_kv_pair("login", name, 0);
        EXPECT_EQ(ZConfig::instance().get_name(), "Ann") << name;
        EXPECT_EQ(window.login, kest_game_session::logged_in) << "the login itself goes on";
    }
    EXPECT_NE(log.text().find("Warning"), std::string::npos) << log.text();
    // Without a value only the login state and the panels change.
    window.title = "unchanged";
    session.process_rx_kv_pair("login", nullptr, 0);
    EXPECT_EQ(window.title, "unchanged");
}

TEST_F(session_events, key_value_events) {
    log_capture log;
    debug_level = 2;
    struct kv_case {
        const char* key;
        const char* value;
        int32_t number;
        // The exact calls expected, in order; an empty list means the event must not reach any
        // recorded call.
        std::vector<std::string> calls;
        int32_t login;
    };
    // With no value, dirs takes the number as an exit mask: 0x81 is recorded as 129 for both
    // panels. "off now" is accepted for its first word, while "logoff please" is not taken as
    // logoff and leaves the login state at 0.
    const std::vector<kv_case> cases = {
        {"dirs", nullptr, 0x81, {"directions 1", "exits 129", "automap exits 129"}, 0},
        {"dirs", "on", 0, {"directions 1"}, 0},
        {"dirs", "off now", 0, {"directions 0"}, 0},
        {"dirs", "sideways", 0, {}, 0},
        {"event", "newcreate", 0, {}, 1},
        {"event", "logoff", 0, {}, 3},
        {"event", "logoff please", 0, {}, 0},
        {"areaname", "Old Town", 0, {"area Old Town"}, 0},
        {"walkfail", nullptr, 3, {"walkfail 3"}, 0},
        {"combat", nullptr, 0, {"combat 1"}, 0},
        {"ncombat", nullptr, 0, {"combat 0", "clear_enemy"}, 0},
        {"bclear", nullptr, 0, {"clear_hints"}, 0},
        {"config", "automap flash", 0, {"config automap flash"}, 0},
        {"config", nullptr, 0, {"config (null)"}, 0},
        {"Login", "Zed", 0, {}, 0},
    };
    for (const kv_case& c : cases) {
        window.calls.clear();
        window.login = 0;
        session.process_rx_kv_pair(c.key, c.value, c.number);
        EXPECT_EQ(window.calls, c.calls) << c.key << " " << (c.value ? c.value : "");
        EXPECT_EQ(window.login, c.login) << c.key << " " << (c.value ? c.value : "");
    }
    std::string t = log.text();
    EXPECT_NE(t.find("Warning in kest_mw::process_tagged_data(), bad dirs string 'sideways'.\n"), std::string::npos);
    EXPECT_NE(t.find("Warning in kest_mw::process_tagged_data(), got unhandled event 'logoff please'.\n"),
              std::string::npos);
    EXPECT_NE(t.find("Warning in kest_mw::process_rx_kv_pair(), no handler for key 'Login', value 'Zed'.\n"),
              std::string::npos)
        << "keys are compared exactly";

    // This key changes the client's system configuration and not the window, so it is checked
    // outside the table.
    session.process_rx_kv_pair("uuid", "from-server", 0);
    EXPECT_EQ(client_system_config().uuid, "from-server");
}

TEST_F(session_events, colour_flash_events_follow_the_setting) {
    ZConfig::instance().set_colorflash_enable(true);
    session.process_rx_kv_pair("event", "colorflash ff0000 000000 40", 0);
    EXPECT_TRUE(window.called("color_flash ff0000 000000 40"));
    // Without this the call recorded while the setting was on would hide whether the second event
    // was dropped.
    window.calls.clear();
    ZConfig::instance().set_colorflash_enable(false);
    session.process_rx_kv_pair("event", "colorflash ff0000 000000 40", 0);
    EXPECT_TRUE(window.calls.empty());
}

TEST_F(session_events, tags_reach_their_panels_and_an_unknown_popup_is_reported_in_the_main_display) {
    log_capture log;
    debug_level = 2;
    // An s tag opens a body that its e tag closes, and a t tag stands alone. The body of append is
    // the popup's name; the recorder refuses it, so the apology comes first and "after" follows in
    // the main display.
    text(";sgroup;10 20 Zed\n;egroup;;tunappend;;sappend;nosuch;eappend;after");
    EXPECT_TRUE(window.called("group 10 20 Zed\n"));
    EXPECT_TRUE(window.called("unappend"));
    EXPECT_TRUE(window.called("append nosuch"));
    EXPECT_NE(window.display.find("\nSorry, no popup window by that name has been defined.\n\nafter"), std::string::npos)
        << window.display;
    EXPECT_TRUE(window.called("reset_colors"));
    text(";tundivert;;sdivert;x;edivert;;tsparkle;");
    EXPECT_TRUE(window.called("undivert"));
    EXPECT_TRUE(window.called("divert x"));
    EXPECT_NE(log.text().find("Warning in kest_mw::process_tagged_data(), no handler for tag 'sparkle'.\n"),
              std::string::npos);
    // Two calls of text were made, so the counts follow the blocks received and not the many tags
    // inside them.
    EXPECT_EQ(window.batches, 2);
    EXPECT_EQ(window.repaints, 2) << "one repaint per text_block";
}

}  // namespace
