// The game session reconnecting by itself against the real development
// server: a scripted login, then the server's network fault ends the
// logged-in connection. The reconnect's clock and jitter are the test's own,
// so the delays are checked exactly while the connections are real.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "config/zconfig.h"
#include "devserver/server_process.h"
#include "net/socket_world.h"
#include "session/game_session.h"
#include "session/game_session_fixture.h"
#include "support/text_helpers.h"

namespace {

// Each connection: a login dialogue with a hidden password, the login event,
// then what `after_login` says once the client sends "look".
std::string login_script(const std::string& after_login) {
    return "text \"By what name are you known? \"\n"
           "wait_command Tester\n"
           "text \"Password: \\xff\\xfe\\x01\"\n"
           "wait_command secret\n"
           "text \"\\xff\\xfd\\x01\\nWelcome back!\\n\"\n"
           "send kvp key=login kvalue=Tester\n"
           "wait_command look\n" +
           after_login;
}

const char* const lost_first = "Connection lost. Reconnecting in 2 s... (attempt 1)\n";

class reconnect_test : public game_session_fixture {
public:
    void SetUp() override {
        game_session_fixture::SetUp();
        session = std::make_unique<kest_game_session>(window, window, pin_path, kest_reconnect_policy::sources{
                                                          [this] { return now_ms; }, [this] { return jitter; }});
        ZConfig::instance().set_auto_reconnect(true);
    }

    std::unique_ptr<server_process> serve(const std::string& script) {
        std::string path = std::string(kest_client_config_directory()) + "/reconnect_script.txt";
        std::ofstream(path) << script;
        auto server = std::make_unique<server_process>(std::vector<std::string>{"--script", path});
        point_at(server->port);
        return server;
    }
    bool shows(const std::string& piece, size_t times = 1) const { return count_of(window.display, piece) >= times; }

    // The player connects and types the name and the password at the prompts.
    void log_in_by_hand() {
        session->connect_to_server(0);
        ASSERT_TRUE(pump_until([&] { return shows("By what name are you known? "); }, 40000)) << window.display;
        session->send_command("Tester");
        ASSERT_TRUE(pump_until([&] { return window.hidden; }, 20000)) << window.display;
        session->send_command("secret");
        ASSERT_TRUE(pump_until([&] { return window.login == kest_game_session::logged_in; }, 20000)) << window.display;
    }
    // Ticks without moving the clock: no try may start.
    void expect_no_try_yet() {
        for (int i = 0; i < 20; ++i) {
            server_main_loop();
            session->tick_reconnect();
            ASSERT_FALSE(session->connection().has_socket()) << "a try started early at " << now_ms;
        }
    }
    // Connections the server accepted, from its log ("connection N from ...").
    static int connections_seen(const server_process& server) {
        int seen = 0;
        while (server.log().find("connection " + std::to_string(seen + 1) + " from") != std::string::npos) ++seen;
        return seen;
    }

    int64_t now_ms = 5000000;
    double jitter = 0.5;
};

TEST_F(reconnect_test, a_reset_connection_reconnects_after_two_seconds_and_logs_in_again) {
    auto server = serve(login_script("fault reset\n"));
    ASSERT_GT(server->port, 0);
    log_in_by_hand();
    session->send_command("look");

    ASSERT_TRUE(pump_until([&] { return shows(lost_first); }, 20000)) << window.display;
    EXPECT_NE(window.display.find("Connection to server closed.\n"), std::string::npos) << window.display;
    EXPECT_EQ(window.login, kest_game_session::not_logged_in);
    now_ms += 1999;
    expect_no_try_yet();
    now_ms += 1;
    session->tick_reconnect();
    EXPECT_TRUE(session->connection().has_socket());

    // The second login needs nothing typed: the held name and password go out.
    ASSERT_TRUE(pump_until([&] { return shows("Welcome back!", 2); }, 40000)) << window.display;
    ASSERT_TRUE(pump_until([&] { return window.login == kest_game_session::logged_in; }, 20000)) << window.display;
    EXPECT_EQ(window.display.find("secret"), std::string::npos) << "the password is never shown";
    EXPECT_FALSE(window.hidden);

    // The try connected, so the next loss starts from the first delay again.
    session->send_command("look");
    ASSERT_TRUE(pump_until([&] { return shows(lost_first, 2); }, 20000)) << window.display;

    // The player's //disconnect cancels the waiting try.
    session->disconnect_from_server("Disconnecting.");
    EXPECT_FALSE(session->reconnect().active());
    now_ms += 3600000;
    expect_no_try_yet();
    EXPECT_EQ(connections_seen(*server), 2) << server->log();
}

// Escape and connecting by hand cancel the waiting try as //disconnect does.
TEST_F(reconnect_test, the_players_own_step_cancels_the_waiting_try) {
    struct row {
        const char* name;
        bool connect_by_hand;  // else Escape
    } rows[] = {{"Escape", false}, {"connecting by hand", true}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        window = session_test_window();
        auto server = serve(login_script("fault reset\n"));
        log_in_by_hand();
        session->send_command("look");
        ASSERT_TRUE(pump_until([&] { return shows(lost_first); }, 20000)) << window.display;
        if (r.connect_by_hand) {
            session->connect_to_server(0);
            ASSERT_TRUE(session->connection().has_socket());
        } else {
            session->cancel_reconnect();
            EXPECT_TRUE(shows("Reconnecting cancelled.\n")) << window.display;
        }
        EXPECT_FALSE(session->reconnect().active());
        const rpc_socket* own = session->connection().socket();
        now_ms += 3600000;
        for (int i = 0; i < 20; ++i) {
            server_main_loop();
            session->tick_reconnect();
        }
        EXPECT_EQ(session->connection().socket(), own) << "no try of its own";
        session->disconnect_from_server("Disconnecting.");
        ASSERT_TRUE(pump_until([] { return kest_socket_world_count() == 0; }, 15000));
    }
}

TEST_F(reconnect_test, endings_that_are_not_a_network_fault_do_not_reconnect) {
    struct row {
        const char* name;
        std::string after_login;  // what the server does after "look"
        bool switched_off;        // the player turned reconnecting off
    } rows[] = {
        {"orderly logoff", "text \"Goodbye.\\n\"\nsend kvp key=event kvalue=logoff\nclose\n", false},
        {"reset with reconnecting switched off", "fault reset\n", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        window = session_test_window();
        auto server = serve(login_script(r.after_login));
        log_in_by_hand();
        // The logged-in character's configuration holds the switch.
        ZConfig::instance().set_auto_reconnect(!r.switched_off);
        session->send_command("look");
        ASSERT_TRUE(pump_until([&] { return disconnected_shown(); }, 20000)) << window.display;
        EXPECT_FALSE(session->reconnect().active());
        EXPECT_EQ(window.display.find("Reconnecting"), std::string::npos) << window.display;
        now_ms += 3600000;
        expect_no_try_yet();
        EXPECT_EQ(connections_seen(*server), 1) << server->log();
        ASSERT_TRUE(pump_until([] { return kest_socket_world_count() == 0; }, 15000));
    }
    ZConfig::instance().set_auto_reconnect(true);
}

// The server goes away for good: every try is refused, each announced with
// its doubled, jittered wait, until the twentieth.
TEST_F(reconnect_test, refused_tries_wait_longer_each_time_and_stop_after_twenty) {
    auto server = serve(login_script("fault reset\n"));
    log_in_by_hand();
    session->send_command("look");
    ASSERT_TRUE(pump_until([&] { return shows(lost_first); }, 20000)) << window.display;
    server.reset();  // nothing listens on the port any more

    // Jitter 0.5 takes 90 % of the nominal wait: 3.6 s, 7.2 s, 14.4 s, ... up to 270 s.
    const char* const waits[] = {"4", "7", "14", "29", "58", "115", "230", "270"};
    for (int32_t attempt = 1; attempt < kest_reconnect_policy::max_attempts; ++attempt) {
        SCOPED_TRACE(attempt);
        now_ms += session->reconnect().delay_ms();
        session->tick_reconnect();
        std::string next = std::string("Connection lost. Reconnecting in ") + waits[std::min(attempt - 1, 7)] +
                           " s... (attempt " + std::to_string(attempt + 1) + ")\n";
        ASSERT_TRUE(pump_until([&] { return shows(next); }, 20000)) << window.display;
    }
    now_ms += session->reconnect().delay_ms();
    session->tick_reconnect();
    ASSERT_TRUE(pump_until([&] { return shows("Unable to reconnect after 20 attempts.\n"); }, 20000)) << window.display;
    EXPECT_FALSE(session->reconnect().active());
    now_ms += 3600000;
    expect_no_try_yet();
}

}  // namespace
