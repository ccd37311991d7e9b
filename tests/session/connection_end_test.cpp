// Every way a game connection can end, against real loopback peers: the
// development server playing a script (including its network faults), plain
// listeners that accept and misbehave, `openssl s_server`, and names and ports
// where nothing answers. For each: the player sees exactly the messages of
// that outcome, once; the log has no status-callback reentry; no socket,
// handle or thread is left behind; and connecting works again afterwards.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "config/config_directory.h"
#include "config/system_config.h"
#include "core/string_buffer.h"
#include "devserver/server_process.h"
#include "net/net_test_support.h"
#include "session/game_session.h"
#include "session/game_session_fixture.h"
#include "session/session_test_window.h"
#include "support/log_capture.h"
#include "support/text_helpers.h"

namespace {

// Counts the names in a directory that don't begin with a dot, which drops "." and "..", and gives
// 0 when the directory can't be opened. Reading /proc/self/fd this way counts the descriptor that
// opendir itself holds, but that one is in each count, so before and after still compare.
size_t entries_in(const char* dir) {
    size_t count = 0;
    if (DIR* d = opendir(dir)) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++count;
        closedir(d);
    }
    return count;
}
// On Linux these two directories have one entry per open descriptor and one per thread of this
// process.
size_t open_handles() { return entries_in("/proc/self/fd"); }
size_t threads() { return entries_in("/proc/self/task"); }

// Accepts one connection, hands it to `body`, then closes it.
class raw_peer {
public:
    // The body is captured by value, so it outlives the argument. The thread starts in the
    // constructor's body, when listener_ is already built. If accept_one gives a negative value
    // the thread ends without running the body.
    explicit raw_peer(std::function<void(int fd)> body) {
        thread_ = std::thread([this, body] {
            int fd = listener_.accept_one(20000);
            if (fd < 0) return;
            body(fd);
            close(fd);
        });
    }
    // Waits for the body to finish, so destroying the peer can block. Without the join, destroying
    // a joinable std::thread would terminate the program; the listener is destroyed only after
    // this, so the thread never uses a dead one.
    ~raw_peer() { thread_.join(); }
    int port() const { return listener_.port(); }

private:
    net_test::listener listener_{1};
    std::thread thread_;
};

// What the player is shown in the end.
enum class ending {
    failed_attempt,  // "Unable to connect to remote server." then "Connection to server closed."
    closed,          // "Connection to server closed." only
    lookup_failed,   // "Unable to look up address for game server." only
    timed_out,       // "Network connection timed out." only
};

// Both lines are one string, so a count of 1 also shows that nothing was printed between them.
const char* const unable = "Unable to connect to remote server.\nPlease check your network connection.\n";
const char* const closed_text = "Connection to server closed.";
const char* const lookup_text = "Unable to look up address for game server.";
const char* const timed_out_text = "Network connection timed out.";

class connection_end_test : public game_session_fixture {
public:
    // Each call writes a file of its own (script_1.txt, script_2.txt and so on), so several
    // servers can play different scripts at once. The temporary stream is closed at the end of its
    // statement, before the server starts and reads the file. It also points the client at the new
    // server, so a test that wants an earlier one must call point_at again.
    std::unique_ptr<server_process> scripted(const std::string& script) {
        std::string path = std::string(kest_client_config_directory()) + "/script_" + std::to_string(++scripts_) + ".txt";
        std::ofstream(path) << script;
        auto server = std::make_unique<server_process>(std::vector<std::string>{"--script", path});
        point_at(server->port);
        return server;
    }
    bool logged_in() const { return window.history == "connected"; }
    // The socket is looked at only after has_socket, since there may be none before the attempt
    // starts or after it ends.
    bool in_state(int32_t state) const {
        return session->connection().has_socket() && session->connection().socket()->connection_state() == state;
    }

    // The player's part of a row: reach a point, then //disconnect.
    void disconnect_when(const std::function<bool()>& reached) {
        // A fatal assertion leaves only this function: if the point is never reached, no
        // disconnect is sent and the caller carries on to its own waits.
        ASSERT_TRUE(pump_until(reached, 20000)) << window.display;
        session->disconnect_from_server("Disconnecting.");
    }

    // After an ending: a fresh connection to a well-behaved server logs in.
    void expect_connect_works_again(server_process& good) {
        // The recorder is emptied in place, because the session keeps working with this same
        // object. Old text could otherwise satisfy the wait below.
        window = session_test_window();
        // The test's own peer was the last one pointed at, so the address has to be set back
        // first.
        point_at(good.port);
        session->connect_to_server(0);
        EXPECT_TRUE(pump_until([&] { return window.display.find("welcome back\n") != std::string::npos; }, 20000))
            << window.display;
        EXPECT_TRUE(logged_in());
        session->disconnect_from_server("Disconnecting.");
        // Waiting for the last socket to go lets the next row take its handle count from a quiet
        // state.
        EXPECT_TRUE(pump_until([] { return kest_socket_world_count() == 0; }, 15000));
    }

    int scripts_ = 0;
};

// Brings the client as far as a login with "in" on the display; rows append what the server does
// next.
const char* const logged_in_script = "wait_message versioninfo\ntext \"in\\n\"\n";

// One way to end a connection: start prepares the peer, player optionally acts once the attempt is
// running, and expect selects the messages that are counted afterwards.
struct row {
    const char* name;
    // Starts the peer and points the client at it; the result keeps the peer alive.
    std::function<std::shared_ptr<void>(connection_end_test&)> start;
    // The player's part, if any, run after connect_to_server.
    std::function<void(connection_end_test&)> player;
    ending expect;
    const char* log_piece = nullptr;  // a line the log must hold
};

template <class T>
std::shared_ptr<void> keep(std::unique_ptr<T> p) {
    // The shared pointer takes over the deleter for T, so the real destructor runs although the
    // type is now void. Peers of different classes can thus share one return type.
    return std::shared_ptr<void>(std::move(p));
}

TEST_F(connection_end_test, each_way_a_connection_ends_is_reported_once_and_leaves_nothing_behind) {
    // This server starts before any row takes its counts and lives through them all, so its
    // handles are part of each "before" figure.
    auto good = scripted("wait_message versioninfo\ntext \"welcome back\\n\"\nsleep 60000\n");
    ASSERT_GT(good->port, 0);
    net_test::certificate cert;
    scratch_dir foreign_keys;
    // A second key set, made separately from the one the other servers use, for the row where
    // authentication must fail.
    std::string make = std::string(KEYTOOL_BINARY) + " make --bits 1024 " + foreign_keys.path + "/set >/dev/null";
    ASSERT_EQ(system(make.c_str()), 0);

    const row rows[] = {
        {"refused",
         [](connection_end_test& t) {
             // Nothing has to stay alive for this row, so the returned pointer is empty.
             t.point_at(net_test::unused_port());
             return std::shared_ptr<void>();
         },
         nullptr, ending::failed_attempt},
        {"name that does not resolve",
         [](connection_end_test& t) {
             // The .invalid top-level domain is reserved and never resolves, so the attempt ends
             // at the lookup and the port plays no part.
             t.point_at(3103, "no-such-host.invalid");
             return std::shared_ptr<void>();
         },
         nullptr, ending::lookup_failed},
        {"connect that times out",
         [](connection_end_test& t) {
             // The TCP connect stays pending with this peer; the row further down where the player
             // leaves in the connecting state relies on the same thing.
             auto peer = std::make_unique<net_test::full_backlog_listener>();
             t.point_at(peer->port());
             return keep(std::move(peer));
         },
         nullptr, ending::failed_attempt, "connection start timed out"},
        {"peer that does not speak TLS",
         [](connection_end_test& t) {
             auto peer = std::make_unique<raw_peer>([](int fd) {
                 // Some of the client's opening bytes are read first, so the plain text arrives as
                 // the reply to a handshake already begun.
                 net_test::read_all(fd, 300);
                 const char reply[] = "SSH-2.0-not-what-you-expected\r\n";
                 (void)!write(fd, reply, sizeof reply - 1);
             });
             t.point_at(peer->port());
             return keep(std::move(peer));
         },
         nullptr, ending::failed_attempt},
        {"half a TLS record then close",
         [](connection_end_test& t) {
             auto peer = std::make_unique<raw_peer>([](int fd) {
                 net_test::read_all(fd, 300);
                 // The data holds zero bytes, so its length must come from sizeof: the array has 8
                 // bytes with its terminator, and 7 are sent. A strlen would stop after 3.
                 const char half[] = "\x16\x03\x03\x00\x40\x02\x00";
                 (void)!write(fd, half, sizeof half - 1);
             });
             t.point_at(peer->port());
             return keep(std::move(peer));
         },
         nullptr, ending::failed_attempt},
        {"accepts and never speaks (handshake bounded)",
         [](connection_end_test& t) {
             // Nobody accepts here, yet the kernel completes the TCP connection from the backlog,
             // so the client gets as far as its TLS handshake and waits there.
             auto peer = std::make_unique<net_test::listener>();
             t.point_at(peer->port());
             return keep(std::move(peer));
         },
         nullptr, ending::failed_attempt, "connection handshake timed out"},
        {"TLS up, the protocol request never answered",
         [&cert](connection_end_test& t) {
             // TLS succeeds here, unlike in the row before, but the same log line is expected: the
             // time limit also covers the wait for the protocol's answer.
             auto peer = std::make_unique<net_test::s_server>(cert);
             t.point_at(peer->port());
             return keep(std::move(peer));
         },
         nullptr, ending::failed_attempt, "connection handshake timed out"},
        {"server hangs up during authentication",
         [&cert](connection_end_test& t) {
             // Reading once before returning places the hang-up after TLS is up and the client has
             // begun to speak, not during the handshake.
             auto peer = std::make_unique<net_test::tls_server_thread>(cert, [](SSL* tls, int) {
                 char line[64];
                 SSL_read(tls, line, sizeof line);
             });
             t.point_at(peer->port());
             return keep(std::move(peer));
         },
         nullptr, ending::failed_attempt},
        {"authentication fails (server key not certified)",
         [&foreign_keys](connection_end_test& t) {
             auto server = std::make_unique<server_process>(std::vector<std::string>{"--keys", foreign_keys.path + "/set"});
             t.point_at(server->port);
             return keep(std::move(server));
         },
         nullptr, ending::failed_attempt},
        {"server hangs up after login",
         [](connection_end_test& t) { return keep(t.scripted(std::string(logged_in_script) + "close\n")); }, nullptr,
         ending::closed},
        {"server resets mid-frame",
         [](connection_end_test& t) { return keep(t.scripted(std::string(logged_in_script) + "fault reset\n")); },
         nullptr, ending::closed},
        {"frame with a bad checksum",
         [](connection_end_test& t) {
             // The short sleep separates the login text from the bad frame. The long one keeps the
             // server from closing, so the ending must come from the client's checksum test.
             return keep(t.scripted(std::string(logged_in_script) + "sleep 300\nfault corrupt\nsleep 30000\n"));
         },
         nullptr, ending::closed, "receive data corruption"},
        {"player disconnects while TCP connects",
         [](connection_end_test& t) {
             auto peer = std::make_unique<net_test::full_backlog_listener>();
             t.point_at(peer->port());
             return keep(std::move(peer));
         },
         [](connection_end_test& t) {
             // Leaving before TCP is up counts as an ordinary close, not as a failed attempt,
             // although nothing was ever connected.
             t.disconnect_when([&] { return t.in_state(kest_server_socket_writeable::connecting); });
         },
         ending::closed},
        {"player disconnects during the TLS handshake",
         [](connection_end_test& t) {
             auto peer = std::make_unique<net_test::listener>();
             t.point_at(peer->port());
             return keep(std::move(peer));
         },
         [](connection_end_test& t) {
             t.disconnect_when([&] { return t.in_state(kest_server_socket_writeable::tls_connecting); });
         },
         ending::closed},
        {"player disconnects during authentication",
         [&cert](connection_end_test& t) {
             auto peer = std::make_unique<net_test::s_server>(cert);
             t.point_at(peer->port());
             return keep(std::move(peer));
         },
         [](connection_end_test& t) {
             // In this state TLS is up but authentication is still unanswered, so the login has
             // not happened yet.
             t.disconnect_when([&] { return t.in_state(kest_server_socket_writeable::established); });
         },
         ending::closed},
        {"player disconnects while logged in",
         [](connection_end_test& t) { return keep(t.scripted(std::string(logged_in_script) + "sleep 30000\n")); },
         [](connection_end_test& t) { t.disconnect_when([&] { return t.logged_in(); }); }, ending::closed},
    };

    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Taken before the peer starts, so whatever the peer and the log capture open must be gone
        // again too. The inner block destroys both before the counts are compared.
        size_t handles_before = open_handles();
        size_t threads_before = threads();
        {
            log_capture log;
            debug_level = 2;
            window = session_test_window();
            std::shared_ptr<void> peer = r.start(*this);
            session->connect_to_server(0);
            if (r.player) r.player(*this);
            // The limit has to be longer than the client's own connect and handshake limits, which
            // several rows wait out. A failure here ends the whole test, not just the row.
            ASSERT_TRUE(pump_until([&] { return disconnected_shown(); }, 40000)) << window.display;
            // Late reports would arrive while the socket drains and is swept.
            ASSERT_TRUE(pump_until([] { return kest_socket_world_count() == 0; }, 15000));
            // The condition is never true, so this simply pumps for 300 ms and its result is
            // ignored. A message reported twice gets the chance to show up before the counting.
            pump_until([] { return false; }, 300);

            const std::string& d = window.display;
            std::string text = log.text();
            // Each text is counted, not just searched for, so a repeat fails as well. The refused
            // row, for example, must give 1 here, 1 for the closed text and 0 for the lookup and
            // timed-out texts.
            EXPECT_EQ(count_of(d, unable), r.expect == ending::failed_attempt ? 1u : 0u) << d;
            EXPECT_EQ(count_of(text, "connect status failed\n"), r.expect == ending::failed_attempt ? 1u : 0u) << text;
            EXPECT_EQ(count_of(d, closed_text), r.expect == ending::failed_attempt || r.expect == ending::closed ? 1u : 0u)
                << d;
            EXPECT_EQ(count_of(d, lookup_text), r.expect == ending::lookup_failed ? 1u : 0u) << d;
            // No row in this table expects this text, so it must be absent each time; the
            // keepalive test below reaches that ending.
            EXPECT_EQ(count_of(d, timed_out_text), r.expect == ending::timed_out ? 1u : 0u) << d;
            size_t displays = 0;
            for (const std::string& call : window.calls)
                if (call == "show_disconnected_hints") ++displays;
            EXPECT_EQ(displays, 1u) << "the disconnected display is shown once";
            EXPECT_EQ(text.find("reentry of status callback"), std::string::npos) << text;
            // An upper bound only: endings such as a failed lookup need not log this line, but
            // none may log it twice.
            EXPECT_LE(count_of(text, "Warning in kest_server_rpc_socket, connect failed"), 1u) << text;
            // This includes the rows where the player leaves during the TCP connect, TLS or
            // authentication: their own decision must not be logged as a failure.
            if (r.expect == ending::closed) {
                EXPECT_EQ(text.find("connect failed"), std::string::npos) << "a connection that was up did not fail to connect\n"
                                                                         << text;
            }
            if (r.log_piece) {
                EXPECT_NE(text.find(r.log_piece), std::string::npos) << text;
            }
            EXPECT_FALSE(session->connection().has_socket());
        }
        // Polled, because threads and descriptors can go away a little after the socket does.
        // Fewer than before is accepted; only growth means something was left behind.
        EXPECT_TRUE(pump_until([&] { return open_handles() <= handles_before && threads() <= threads_before; }, 15000))
            << "handles " << open_handles() << " (before " << handles_before << "), threads " << threads() << " (before "
            << threads_before << ")";
        expect_connect_works_again(*good);
    }
}

// A server that stops in the middle of a frame and never speaks again: the
// frame is never completed, the client's pings go unanswered, and after the
// lag warnings the keepalive ends the connection. Takes about two minutes.
TEST_F(connection_end_test, a_server_stalled_mid_frame_is_timed_out_by_the_keepalive) {
    auto good = scripted("wait_message versioninfo\ntext \"welcome back\\n\"\nsleep 60000\n");
    // Taken after the good server has started and before the stalled one, whose handles must be
    // gone at the end.
    size_t handles_before = open_handles();
    {
        log_capture log;
        debug_level = 2;
        // Starting this server also moves the client's address to it, so the connect below reaches
        // the stalled one.
        auto stalled = scripted(std::string(logged_in_script) + "fault stall\nsleep 600000\n");
        session->connect_to_server(0);
        ASSERT_TRUE(pump_until([&] { return disconnected_shown(); }, 180000)) << window.display;
        ASSERT_TRUE(pump_until([] { return kest_socket_world_count() == 0; }, 15000));
        const std::string& d = window.display;
        // Text sent before the stall is shown, which proves that the login worked and that only
        // the broken frame is held back.
        EXPECT_NE(d.find("in\n"), std::string::npos);
        EXPECT_EQ(d.find("This frame is broken on purpose."), std::string::npos) << "half a frame shows nothing";
        // Two failed pings warn and the third ends the connection, so there are exactly two
        // warnings and one timed-out message. That message replaces the usual closed text, which
        // must not appear.
        EXPECT_EQ(count_of(d, "Warning - network lag, unable contact server.  Retrying."), 2u) << d;
        EXPECT_EQ(count_of(d, timed_out_text), 1u) << d;
        EXPECT_EQ(count_of(d, closed_text), 0u) << d;
        EXPECT_EQ(count_of(d, unable), 0u) << d;
        std::string text = log.text();
        EXPECT_EQ(text.find("reentry of status callback"), std::string::npos) << text;
        EXPECT_EQ(text.find("connect failed"), std::string::npos) << text;
    }
    EXPECT_TRUE(pump_until([&] { return open_handles() <= handles_before; }, 15000));
    expect_connect_works_again(*good);
}

}  // namespace
