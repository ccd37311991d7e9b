// The game session against the real development server over TLS on
// loopback: connecting and authenticating, the version information first,
// every service routed to its panel, tags and key/value events, the
// disconnected display, reconnecting, connect failures, keepalive failures
// and the certificate pin. The window is a recorder (session_test_window.h).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "config/config_directory.h"
#include "config/system_config.h"
#include "config/zconfig.h"
#include "core/string_buffer.h"
#include "devserver/server_process.h"
#include "net/net_test_support.h"
#include "session/game_session.h"
#include "session/game_session_fixture.h"
#include "session/session_settings.h"
#include "session/session_test_window.h"
#include "support/log_capture.h"

namespace {

// Splits at line feeds and drops empty lines; a last line without a line feed still counts. For
// "a\n\nb" the first pass takes "a", the second finds a line feed at its own start and adds
// nothing, and the third runs to the end of the text and takes "b".
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (end > at) out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// The end of the display after a closed connection. Tests compare it with the last characters
// shown, so anything printed after it fails them.
const char* const disconnected_tail =
    "\n\nConnection to server closed.\n\n\nTo log in again, type 'connect' or use the File / Connect menu option.\n\n";

class game_session_test : public game_session_fixture {
protected:
    // A development server playing the script, recording what the client sends.
    std::unique_ptr<server_process> scripted_server(const std::string& script) {
        // There is one script file and one record file for the whole suite, so a new script
        // replaces the last. Tests that read the record therefore unlink it before they start
        // their server.
        std::string path = std::string(kest_client_config_directory()) + "/script.txt";
        std::ofstream(path) << script;
        auto server = std::make_unique<server_process>(std::vector<std::string>{"--script", path, "--record", record_path()});
        point_at(server->port);
        return server;
    }
    std::string record_path() const { return std::string(kest_client_config_directory()) + "/record.jsonl"; }
    // Reads the file anew on each call, so it can be polled while the server is still writing.
    std::vector<std::string> recorded() const { return lines_of(read_whole_file(record_path())); }
    bool wait_display(const std::string& piece, int ms = 15000) {
        // Searches everything shown since the window was last reset. Before waiting for text that
        // an earlier connection also printed, a test must replace the window or clear its display,
        // or the wait ends at once.
        return pump_until([&] { return window.display.find(piece) != std::string::npos; }, ms);
    }
};

TEST_F(game_session_test, connects_sends_its_version_first_and_routes_every_service) {
    unlink(record_path().c_str());
    // A raw string, so escapes such as \e and \x07 reach the script file as typed and are turned
    // into bytes by the server. The script then pauses at wait_command until the client sends
    // "look", which splits the test into a receiving and a sending half.
    auto server = scripted_server(R"(wait_message versioninfo
text "Hello \e[31mred\e[0m ;smap;MAP DATA;emap;;tgroup;\x07;;done\n"
send kvp key=dirs int_value=129
send kvp key=uuid kvalue=server-uuid-1
send hpbar hp=10 max_hp=20 mana=3 max_mana=4 move=5 max_move=6
send xp2l progress=[1,2,3,4,5,6,7,8,9,10,11,12]
send enemyhp enemy_name=Orc enemy_hp_percent=40
send enemyhp
send iconbar icon_1=1 icon_5=5
send skystate outdoors=1 minute_of_day=600 printed_time_of_day_string="10:00 am"
send popup_window_create name=who display_name=Who width=40 height=12 command=who options=noscroll
send hint button_number=2 display_string=Look action_string=look tt_string=tip
send fkey button_number=1 display_string=f1 action_string=score
send sound short_clip_filename=sfx/bell.ogg
send music channel_name=bg op=HARD_START_PLAYOUT filename=music/a.ogg
send channelsend channel_name=chat sent_message="~Yhi there"
send room_terrain_metadata terrain_color_1=[1,2] terrain_color_2=[3,4] terrain_color_3=[5] terrain_color_4=[6,7]
send kvp key=nonsense kvalue=v
send kvp kvalue=no-key
wait_command look
text "bye"
sleep 5000
)");
    ASSERT_GT(server->port, 0);
    log_capture log;
    debug_level = 2;
    // Makes the music request fail, which produces the "no soundpack" log line checked at the end.
    // The request itself must still be recorded.
    window.refuse_music = true;

    session->connect_to_server(0);
    // rfind with position 0 matches only at the very start. The text is checked before anything is
    // pumped, so it must be printed by the connect call itself.
    EXPECT_EQ(window.display.rfind("\n\nConnecting to server...\n", 0), 0u) << window.display;
    ASSERT_TRUE(wait_display("done\n")) << window.display;
    EXPECT_TRUE(session->is_connected());
    EXPECT_EQ(window.history, "connected");
    session->send_command("look");
    // Longer than a line may be: of the 6,000 characters 5,998 are kept, and the line feed makes
    // 5,999.
    session->send_command(std::string(6000, 'x').c_str());
    // The server says "bye" only after it has received "look", and every service in the script is
    // sent before that wait. Seeing it means that all of them have arrived.
    ASSERT_TRUE(wait_display("bye"));
    // The record is written by another process and may lag behind the display. The result is
    // ignored because the assertion below checks the same thing.
    pump_until([&] { return recorded().size() >= 3; }, 5000);

    // What the server received: the version information first, then the lines as typed.
    std::vector<std::string> got = recorded();
    // Fatal, since the checks that follow index the first three entries.
    ASSERT_GE(got.size(), 3u);
    EXPECT_NE(got[0].find("\"service\":\"versioninfo\""), std::string::npos) << got[0];
    EXPECT_NE(got[0].find("\"client_version\":\"1.105-w32-rc1\""), std::string::npos);
    EXPECT_NE(got[0].find("\"client_protocol\":\"zClient\""), std::string::npos);
    EXPECT_NE(got[1].find("\"text\":\"look\\n\""), std::string::npos) << got[1];
    // The quote before the text and the line feed after it pin the exact length: one character
    // more or fewer would not match.
    EXPECT_NE(got[2].find("\"text\":\"" + std::string(5998, 'x') + "\\n\""), std::string::npos)
        << "a long line is cut to 5,998 bytes and keeps its line feed";

    // Game text and tags.
    EXPECT_NE(window.display.find("Hello \x1b[31mred\x1b[0m ;done\n"), std::string::npos) << window.display;
    // The bell byte sounds once and is not displayed. The map and group tags are gone from the
    // text as well, and of the doubled semicolon before "done" one remains.
    EXPECT_EQ(window.beeps, 1);
    EXPECT_EQ(client_system_config().uuid, "server-uuid-1");
    // One message may cause several calls: dirs=129 sets the directions, the exits and the
    // automap. Gaps are filled with zeros, so icons 1 and 5 arrive as 1,0,0,0,5, and an enemyhp
    // without fields clears the enemy display.
    for (const char* call : {
             "map MAP DATA", "group ", "directions 1", "exits 129", "automap exits 129", "vitals 10 20 3 4 5 6",
             "exp 1,2,3,4,5,6,7,8", "enemy Orc 40", "clear_enemy", "icons 1,0,0,0,5", "sky 10:00 am 1,0,0,0,600",
             "popup who|Who|40x12|who|noscroll", "hint 2|Look|look|tip", "fkey 1|f1|score|", "sound sfx/bell.ogg",
             "music bg 11 music/a.ogg", "channel chat|~Yhi there", "terrain 1,2/3,4/5/6,7"})
        EXPECT_TRUE(window.called(call)) << call;
    EXPECT_NE(window.display.find("\n~Yhi there"), std::string::npos) << "channel messages are copied to the main display";

    std::string text = log.text();
    // The last two lines come from key/value messages with an unknown key and with no key. Both
    // are logged and passed over, and the connection carries on, as the later "bye" shows.
    for (const char* line : {"kest_mw::socket_update_start_connection_status() got status 2.\nconnect status success\n",
                             "kest_mw::socket_update_start_connection_status() got status 4.\nconnect status auth success\n",
                             "Client got server username '", "kest_mw::process_rx_xp2l()\n",
                             "Error in kest_mw::process_rx_music_playout_data(), failure reason 'no soundpack'.\n",
                             "Warning in kest_mw::process_rx_kv_pair(), no handler for key 'nonsense', value 'v'.\n",
                             "zcl_rpc_receive_kv_pair::do_packet_handler() - got null key?  Ignoring.\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(game_session_test, a_server_close_shows_the_disconnected_display_and_connect_connects_again) {
    unlink(record_path().c_str());
    auto server = scripted_server("wait_message versioninfo\ntext \"Password: \\xff\\xfe\\x01\"\nclose\n");
    session->connect_to_server(0);
    ASSERT_TRUE(pump_until([&] { return disconnected_shown(); })) << window.display;
    EXPECT_TRUE(window.display.find("Password: ") != std::string::npos);
    // Takes exactly as many characters from the end as the expected text has. The display must be
    // at least that long, or substr throws.
    EXPECT_EQ(window.display.substr(window.display.size() - strlen(disconnected_tail)), disconnected_tail);
    EXPECT_EQ(window.history, "disconnected");
    EXPECT_EQ(window.login, 0);
    EXPECT_EQ(window.title, "Ormhold");
    EXPECT_FALSE(window.hidden) << "no password mode left behind";
    EXPECT_GE(window.layouts, 1);
    // Panels, popups and sound belong to the connection that ended, so each must be reset or
    // stopped along with it.
    for (const char* call : {"ansi 1 51", "fkeys 0", "directions 0", "destroy_all_popups", "stop_all_audio"})
        EXPECT_TRUE(window.called(call)) << call;
    EXPECT_FALSE(session->connection().has_socket());

    // disconnected_shown looks for a recorded call, so the one from the first ending must be
    // removed or the next wait would succeed immediately.
    window.calls.clear();
    session->connect_to_server(0);
    ASSERT_TRUE(pump_until([&] { return disconnected_shown(); })) << "the second connection ran the script again";
    int versions = 0;
    for (const std::string& line : recorded())
        if (line.find("\"service\":\"versioninfo\"") != std::string::npos) ++versions;
    // One version message per connection: two prove that the second connect reached the server and
    // did not just repeat the display.
    EXPECT_EQ(versions, 2);
}

// "connect 4000" and later File / Connect (a connect without a port) reach the same server.
TEST_F(game_session_test, a_connect_without_a_port_uses_the_port_named_last) {
    unlink(record_path().c_str());
    auto server = scripted_server("wait_message versioninfo\nclose\n");
    // Must come after scripted_server, which has just pointed the client at the real server.
    point_at(net_test::unused_port());  // the configured port has nobody listening
    session->connect_to_server(server->port);
    ASSERT_TRUE(pump_until([&] { return disconnected_shown(); })) << window.display;
    window.calls.clear();
    // Port 0 must now mean the port given above. Falling back to the configured one would be
    // refused, and the disconnected display would still appear, so only the count of version
    // messages can tell the two apart.
    session->connect_to_server(0);
    ASSERT_TRUE(pump_until([&] { return disconnected_shown(); })) << window.display;
    int versions = 0;
    for (const std::string& line : recorded())
        if (line.find("\"service\":\"versioninfo\"") != std::string::npos) ++versions;
    EXPECT_EQ(versions, 2) << window.display;
}

TEST_F(game_session_test, connect_failures_each_end_in_the_disconnected_display) {
    // A refused connection.
    point_at(net_test::unused_port());
    // The failed attempt and the disconnected display must follow each other directly, so the
    // expected text spans the end of one and the start of the other.
    session->connect_to_server(0);
    ASSERT_TRUE(pump_until([&] { return disconnected_shown(); }));
    EXPECT_NE(window.display.find("Unable to connect to remote server.\nPlease check your network connection.\n"
                                  "\n\nConnection to server closed.\n"),
              std::string::npos)
        << window.display;

    // No port the network can use.
    window = session_test_window();
    // Ports end at 65535, so this fails inside the call: the checks below run without pumping, and
    // no socket may be left.
    session->connect_to_server(70000);
    EXPECT_NE(window.display.find("\n\nUnable to look up address for game server.\n"), std::string::npos) << window.display;
    EXPECT_FALSE(session->connection().has_socket());

    // A server whose key the client's root did not certify: authentication fails.
    window = session_test_window();
    scratch_dir keys;
    std::string make = std::string(KEYTOOL_BINARY) + " make --bits 1024 " + keys.path + "/set >/dev/null";
    ASSERT_EQ(system(make.c_str()), 0);
    // Started directly and not through scripted_server, so the client has to be pointed at it by
    // hand.
    server_process foreign({"--keys", keys.path + "/set"});
    point_at(foreign.port);
    session->connect_to_server(0);
    ASSERT_TRUE(pump_until([&] { return disconnected_shown(); })) << window.display;
    EXPECT_NE(window.display.find("Unable to connect to remote server.\nPlease check your network connection.\n"),
              std::string::npos)
        << window.display;
    EXPECT_NE(window.display.find("Connection to server closed."), std::string::npos);
    EXPECT_FALSE(session->connection().has_socket());
}

TEST_F(game_session_test, a_running_attempt_is_left_alone_by_connect_and_ended_by_disconnect) {
    log_capture log;
    net_test::listener silent;  // takes the TCP connection, never answers the TLS handshake
    point_at(silent.port());
    session->connect_to_server(0);
    // Waits until TCP is up and TLS has begun, so that both calls below meet an attempt that is
    // truly under way and can't finish by itself.
    ASSERT_TRUE(pump_until([&] { return session->connection().is_connecting() &&
                                        session->connection().socket()->connection_state() ==
                                            kest_server_socket_writeable::tls_connecting; }));
    // Kept only as an identity. After the disconnect the socket may be destroyed, so the pointer
    // is compared and looked up but never followed.
    rpc_socket* attempt = session->connection().socket();

    session->connect_to_server(0);
    EXPECT_NE(window.display.find("A connection to the server is already in progress.\n"), std::string::npos);
    // Still the same socket: the second connect neither replaced the attempt nor started another
    // beside it.
    EXPECT_EQ(session->connection().socket(), attempt);
    EXPECT_FALSE(disconnected_shown());

    session->disconnect_from_server("Disconnecting.");
    // The session lets go of the socket and shows the ending within the disconnect call, with no
    // pumping in between.
    EXPECT_FALSE(session->connection().has_socket());
    EXPECT_TRUE(disconnected_shown());
    EXPECT_EQ(window.display.substr(window.display.size() - strlen(disconnected_tail)), disconnected_tail);
    EXPECT_NE(log.text().find("Error in socket_disconnect(), no connection available?\n"), std::string::npos);
    // The socket outlives the session's hold on it until a later sweep, so its removal has to be
    // waited for.
    EXPECT_TRUE(pump_until([&] { return !kest_socket_world_contains(attempt); }, 3000)) << "the socket is swept";
}

TEST_F(game_session_test, the_players_disconnect_while_tls_or_authentication_runs_is_not_a_failed_attempt) {
    // The TLS handshake never answered (TCP up), and TLS up with a peer that
    // never answers the protocol request (authentication still to come).
    net_test::listener silent;
    net_test::certificate cert;
    net_test::s_server tls_peer(cert);
    struct stage {
        const char* name;
        int port;
        int32_t state;
    };
    // Each peer stops the client at a different point: the silent listener before TLS is up, the
    // TLS server after it. The state in each entry tells the test when that point is reached.
    const stage stages[] = {{"tls handshake", silent.port(), kest_server_socket_writeable::tls_connecting},
                            {"authentication", tls_peer.port(), kest_server_socket_writeable::established}};
    for (const stage& s : stages) {
        SCOPED_TRACE(s.name);
        // Without a fresh window the first stage's recorded ending would satisfy the second
        // stage's wait.
        window = session_test_window();
        point_at(s.port);
        session->connect_to_server(0);
        ASSERT_TRUE(pump_until([&] {
            return session->connection().has_socket() && session->connection().socket()->connection_state() == s.state;
        }));
        // The player chose to leave, so only the closed message may follow, even though the
        // attempt had not succeeded.
        session->disconnect_from_server("Disconnecting.");
        EXPECT_FALSE(session->connection().has_socket());
        ASSERT_TRUE(pump_until([&] { return disconnected_shown(); }));
        EXPECT_EQ(window.display.find("Unable to connect to remote server."), std::string::npos) << window.display;
        EXPECT_EQ(window.display.substr(window.display.size() - strlen(disconnected_tail)), disconnected_tail);
        // The second stage should start with no socket left over from the first.
        ASSERT_TRUE(pump_until([&] { return kest_socket_world_count() == 0; }, 3000));
    }
}

TEST_F(game_session_test, keepalive_failures_warn_twice_then_time_out_and_a_success_resets_the_count) {
    auto server = scripted_server("wait_message versioninfo\ntext \"in\\n\"\nsleep 20000\n");
    session->connect_to_server(0);
    ASSERT_TRUE(wait_display("in\n"));
    // Used to report ping results directly, so the test need not wait for real pings. The pointer
    // is good only while the session holds the socket, so it is not used after the last report.
    rpc_socket* socket = session->connection().socket();
    const std::string warning = "\n\nWarning - network lag, unable contact server.  Retrying.\n";

    // True reports a failed ping, false an answered one. Two failures give two warnings, the
    // answer sets the count to 0, and two more failures warn again. That makes four failures in
    // all but only two in a row, so the connection must still be up.
    socket->keepalive_status(true, 0, 0, 0, 0);
    socket->keepalive_status(true, 0, 0, 0, 0);
    socket->keepalive_status(false, 42, 42, 7, 7);
    EXPECT_TRUE(window.called("ping 42"));
    EXPECT_EQ(socket->keepalive_failures(), 0);
    socket->keepalive_status(true, 0, 0, 0, 0);
    socket->keepalive_status(true, 0, 0, 0, 0);
    EXPECT_FALSE(disconnected_shown());
    // The third failure in a row ends the connection and prints the timed-out text in place of a
    // warning, so the total stays at 2 + 2 = 4.
    socket->keepalive_status(true, 0, 0, 0, 0);
    EXPECT_TRUE(disconnected_shown());
    size_t count = 0;
    for (size_t at = window.display.find(warning); at != std::string::npos; at = window.display.find(warning, at + 1))
        ++count;
    EXPECT_EQ(count, 4u);
    EXPECT_NE(window.display.find("\n\nNetwork connection timed out.\n\nTo log in again"), std::string::npos)
        << window.display;
    EXPECT_FALSE(session->connection().has_socket());
}

TEST_F(game_session_test, the_certificate_is_pinned_on_first_use_and_a_changed_one_is_refused) {
    auto server = scripted_server("wait_message versioninfo\ntext \"in\\n\"\nsleep 20000\n");
    session->connect_to_server(0);
    ASSERT_TRUE(wait_display("in\n"));
    // Pins are filed under host and port together, so the key has to be built from the address the
    // client was pointed at.
    std::string key = "127.0.0.1:" + std::to_string(server->port);
    std::string pinned = session->certificate_pins().stored(key);
    EXPECT_EQ(pinned.size(), 64u) << read_whole_file(pin_path);

    session->disconnect_from_server("Disconnecting.");
    // The old socket is gone before the next connect, so what is shown after it comes from the new
    // connection alone.
    ASSERT_TRUE(pump_until([&] { return kest_socket_world_count() == 0; }, 5000));
    window = session_test_window();
    session->connect_to_server(0);
    ASSERT_TRUE(wait_display("in\n")) << "the same certificate again is accepted";
    session->disconnect_from_server("Disconnecting.");
    ASSERT_TRUE(pump_until([&] { return kest_socket_world_count() == 0; }, 5000));

    // Replaces the pin file while the session exists, so the check that follows depends on the
    // file's present content and not on what the session pinned earlier. The first entry, for
    // another host, must not be taken for this one.
    std::ofstream(pin_path) << "other.host:1 " << std::string(64, 'a') << "\n" << key << " " << std::string(64, '0') << "\n";
    window = session_test_window();
    session->connect_to_server(0);
    ASSERT_TRUE(pump_until([&] { return disconnected_shown(); })) << window.display;
    EXPECT_NE(window.display.find("The game server's certificate is not the one it presented before.  Connection refused."),
              std::string::npos)
        << window.display;
    // The refusal has to come before any game text is handled; the script would otherwise have
    // printed this line.
    EXPECT_EQ(window.display.find("in\n"), std::string::npos) << "nothing of the server reached the display";
    EXPECT_EQ(window.history, "disconnected");
    // If the new certificate were stored on refusal, the next connect would accept it silently.
    EXPECT_EQ(session->certificate_pins().stored(key), std::string(64, '0')) << "the pin is not overwritten";
}

TEST_F(game_session_test, lag_report_without_a_connection_before_and_after_the_first_ping) {
    session->show_lag();
    // Compared whole, not searched for: the report must be the only thing on a fresh display.
    EXPECT_EQ(window.display, "\nSorry, you're not connected to any server.\n");
    auto server = scripted_server("wait_message versioninfo\ntext \"in\\n\"\nsleep 120000\n");
    session->connect_to_server(0);
    ASSERT_TRUE(wait_display("in\n"));
    // Cleared so that the next report can again be compared whole. There is now a connection but
    // no ping result yet, which has a message of its own.
    window.display.clear();
    session->show_lag();
    EXPECT_EQ(window.display, "\nSorry, connection latency data not yet available.\n");

    // The first ping goes out 30 seconds after the socket was made.
    int32_t observed = 0, observed_average = 0, peer = 0, peer_average = 0;
    // Looks for the recorded call by its beginning, as the figure after "ping " differs from run
    // to run.
    auto pinged = [&] {
        for (const std::string& call : window.calls)
            if (call.rfind("ping ", 0) == 0) return true;
        return false;
    };
    // Longer than the 30 seconds before the first ping, while the script's 120-second sleep keeps
    // the server up meanwhile.
    ASSERT_TRUE(pump_until(pinged, 45000)) << "the status bar gets the ping figure";
    // The figures are read just before the report, with no pumping between, so no new ping can
    // change them and the two texts must agree.
    ASSERT_TRUE(session->connection().get_latency(&observed, &observed_average, &peer, &peer_average));
    window.display.clear();
    session->show_lag();
    char expected[200];
    // Each figure is right-aligned in seven places, so 42 is printed as five spaces and "42", and
    // the columns of the two lines stay in step.
    snprintf(expected, sizeof expected,
             "\nObserved latency: %7d ms     Recent average: %7d ms\nPeer latency:     %7d ms     Recent average: %7d ms\n",
             observed, observed_average, peer, peer_average);
    EXPECT_EQ(window.display, expected);
}

}  // namespace
