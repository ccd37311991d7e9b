/*
 * Checks how command-line arguments become server settings, and which message a rejected argument
 * gives. Each parse works on its own settings object, except the last, which reuses the first one
 * only to look at the help flag. No server is started, so the tests stop at parsing: an address is
 * accepted without asking whether it can be bound.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server_options.h"

namespace {

TEST(server_options_test, defaults_values_and_errors) {
    devserver_settings s;
    bool help = false;
    std::string error;
    ASSERT_TRUE(parse_server_options({}, &s, &help, &error));
    EXPECT_EQ(s.address, "127.0.0.1");
    EXPECT_EQ(s.port, 3103);
    EXPECT_FALSE(s.keys_dir.empty());
    EXPECT_NE(s.data_dir.find("ormhold-devserver"), std::string::npos);

    devserver_settings t;
    ASSERT_TRUE(parse_server_options({"--port", "127.0.0.2:0", "--keys", "k", "--data", "d", "--script", "s.txt",
                                      "--record", "r.jsonl", "--game-speed", "60", "--tick-ms", "100"},
                                     &t, &help, &error))
        << error;
    EXPECT_EQ(t.address, "127.0.0.2");
    // Port 0 is a valid value, which asks the system for a free port when listening.
    EXPECT_EQ(t.port, 0);
    EXPECT_EQ(t.keys_dir, "k");
    EXPECT_EQ(t.data_dir, "d");
    EXPECT_EQ(t.script_path, "s.txt");
    EXPECT_EQ(t.record_path, "r.jsonl");
    EXPECT_EQ(t.game_speed, 60);
    EXPECT_EQ(t.keepalive_tick_ms, 100);

    // A null message marks arguments that must parse.
    const std::pair<std::vector<std::string>, const char*> bad[] = {
        {{"--port", "70000"}, "bad port '70000'"},
        {{"--port", "x:12"}, nullptr},  // parses; the address is checked when listening
        {{"--port"}, "--port needs a value"},
        {{"--tick-ms", "0"}, "bad value '0' for --tick-ms"},
        {{"--bogus", "1"}, "unknown option '--bogus'"},
        {{"extra"}, "unknown option 'extra'"},
    };
    for (const auto& [args, want] : bad) {
        devserver_settings u;
        // The string is shared between cases, so it is emptied to keep an earlier message from
        // satisfying a later check.
        error.clear();
        bool ok = parse_server_options(args, &u, &help, &error);
        EXPECT_EQ(ok, want == nullptr) << args[0];
        if (want) {
            EXPECT_EQ(error, want);
        }
    }
    ASSERT_TRUE(parse_server_options({"--help"}, &s, &help, &error));
    EXPECT_TRUE(help);
}

}  // namespace
