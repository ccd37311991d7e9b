// The real client reconnecting by itself against the real development server
// under Xvfb. The player logs in by typing; the server then resets the
// connection mid-frame. The client announces the reconnect, connects again
// by itself and logs in with the name and password it holds (the server's
// record shows them on the second connection, the password hidden). After
// the second reset, Escape cancels the waiting try; the player's own
// "connect" is the third connection.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "devserver/server_process.h"
#include "support/client_process.h"

using namespace client_test;

namespace {

void type_line(const std::string& text) {
    run_command("xdotool type --delay 25 '" + text + "'");
    run_command("xdotool key Return");
}

// Each connection: a login dialogue with a hidden password, the login event,
// then a reset once the client sends "look".
const char* const script =
    "text \"By what name are you known? \"\n"
    "wait_command Tester\n"
    "text \"Password: \\xff\\xfe\\x01\"\n"
    "wait_command secret\n"
    "text \"\\xff\\xfd\\x01\\nWelcome back!\\n\"\n"
    "send kvp key=login kvalue=Tester\n"
    "wait_command look\n"
    "fault reset\n";

std::string typed(int connection, const std::string& text_field) {
    return "\"connection\":" + std::to_string(connection) +
           ",\"service\":\"text_block\",\"message_type\":\"packet\",\"proto_name\":\"kest_client_rpc.text_block\","
           "\"fields\":{\"text\":" + text_field + "}";
}

}  // namespace

TEST(reconnect_play, a_reset_connection_reconnects_and_logs_in_again_in_the_real_client) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display (run under xvfb-run)";
    fs::path home = fresh_test_home("reconnect");
    std::string record = (home / "record.jsonl").string();
    std::vector<std::string> arguments = scenario_arguments(home, script);
    arguments.insert(arguments.end(), {"--record", record});
    server_process server(arguments);
    ASSERT_GT(server.port, 0) << server.log();
    auto recorded = [&] { return read_whole_file(record); };

    client_process client(home / "client", game_server_environment(server.port), {});
    ASSERT_TRUE(client.started());
    std::string window = find_window("^Ormhold", 30s);
    ASSERT_FALSE(window.empty());
    run_command("xdotool mousemove --window " + window + " 300 300");
    ASSERT_TRUE(wait_for([&] { return recorded().find("\"connection\":1,\"service\":\"versioninfo\"") != std::string::npos; }, 30s))
        << server.log();
    type_line("//debuglevel 2");
    type_line("Tester");
    ASSERT_TRUE(wait_for([&] { return recorded().find(typed(1, "\"Tester\\n\"")) != std::string::npos; }, 20s)) << recorded();
    type_line("secret");
    ASSERT_TRUE(wait_for([&] { return !run_command("xdotool search --name '^Ormhold - Player Tester$'").empty(); }, 20s));
    type_line("look");

    // Lost, announced, and back without anything typed.
    const std::string announced = "kest_game_session: Connection lost. Reconnecting in 2 s... (attempt 1)\n";
    ASSERT_TRUE(wait_for([&] { return client.log_text().find(announced) != std::string::npos; }, 30s)) << client.log_text();
    ASSERT_TRUE(wait_for([&] { return recorded().find("\"connection\":2,") != std::string::npos; }, 30s)) << server.log();
    ASSERT_TRUE(wait_for([&] { return recorded().find(typed(2, "\"******\\n\"},\"hidden\":true")) != std::string::npos; }, 30s))
        << recorded();
    EXPECT_NE(recorded().find(typed(2, "\"Tester\\n\"")), std::string::npos) << recorded();
    ASSERT_TRUE(wait_for([&] { return !run_command("xdotool search --name '^Ormhold - Player Tester$'").empty(); }, 20s));

    // The server goes away, as in a restart: the connection is lost again,
    // announced from the first delay (the try connected), the tries are
    // refused and wait longer each time, and Escape cancels them.
    std::string text = recorded();
    kill(server.pid, SIGKILL);
    waitpid(server.pid, nullptr, 0);
    server.pid = -1;
    ASSERT_TRUE(wait_for([&] {
        std::string log = client.log_text();
        size_t first = log.find(announced);
        return first != std::string::npos && log.find(announced, first + 1) != std::string::npos;
    }, 30s)) << client.log_text();
    ASSERT_TRUE(wait_for([&] { return client.log_text().find("(attempt 2)\n") != std::string::npos; }, 30s))
        << client.log_text();
    run_command("xdotool key Escape");
    ASSERT_TRUE(wait_for([&] { return client.log_text().find("kest_game_session: reconnect cancelled\n") != std::string::npos; }, 20s))
        << client.log_text();
    EXPECT_EQ(text.find("secret"), std::string::npos) << "the password is never recorded in clear";
    EXPECT_EQ(client.log_text().find("secret"), std::string::npos) << "nor logged";

    type_line("//quit");
    EXPECT_TRUE(client.wait_for_end(30s));
}
