// The real server process against the project's client-side socket and
// channel over TLS on loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <chrono>
#include <fstream>
#include <string>

#include "server_process.h"

namespace {

// Plain TCP connection to the server, with a receive time-out long enough
// that only a server that keeps the connection open reaches it.
int tcp_connect(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A bare TLS client for misbehaving on purpose.
struct raw_tls {
    explicit raw_tls(int port) {
        ctx = SSL_CTX_new(TLS_client_method());
        fd = tcp_connect(port);
        ssl = SSL_new(ctx);
        SSL_set_fd(ssl, fd);
        ok = fd >= 0 && SSL_connect(ssl) == 1;
    }
    ~raw_tls() {
        SSL_free(ssl);
        if (fd >= 0) close(fd);
        SSL_CTX_free(ctx);
    }
    void write(const std::string& s) { SSL_write(ssl, s.data(), static_cast<int>(s.size())); }
    // Everything until the server closes (or the receive time-out); "closed" tells which.
    std::string read_all(bool* closed) {
        std::string s;
        char b[4096];
        for (;;) {
            int n = SSL_read(ssl, b, sizeof b);
            if (n > 0) {
                s.append(b, static_cast<size_t>(n));
                continue;
            }
            int e = SSL_get_error(ssl, n);
            // Only the receive time-out means the server kept the connection open.
            *closed = !(e == SSL_ERROR_SYSCALL && (errno == EAGAIN || errno == EWOULDBLOCK)) && e != SSL_ERROR_WANT_READ;
            return s;
        }
    }
    SSL_CTX* ctx;
    SSL* ssl;
    int fd;
    bool ok = false;
};

// Whether the server has ended the connection: takes (and drops) whatever it
// sent without waiting, so the caller can keep the test's client going.
bool ended_by_server(int fd) {
    char b[4096];
    ssize_t n;
    while ((n = recv(fd, b, sizeof b, MSG_DONTWAIT)) > 0) {
    }
    return n == 0;
}

TEST(devserver_network_test, a_player_logs_in_walks_talks_and_logs_off) {
    scratch_dir dir;
    server_process server({"--record", dir + "/record.jsonl"});
    ASSERT_GT(server.port, 0);
    test_client c;
    ASSERT_TRUE(c.connect(server.port)) << c.failure;
    c.send_version();
    ASSERT_TRUE(c.wait_text("By what name are you known? "));
    c.type("Wanda");
    ASSERT_TRUE(c.wait_text("Choose a password: "));
    c.type("open sesame");
    c.type("open sesame");
    ASSERT_TRUE(pump_until([&] { return c.last_kv("login") != nullptr; }));
    EXPECT_EQ(c.last_kv("login")->text("kvalue"), "Wanda");
    EXPECT_EQ(c.last_kv("uuid")->text("kvalue").rfind("dev-", 0), 0u);

    c.type("north");
    ASSERT_TRUE(c.wait_text("North Gate"));
    c.type("chat hello there");
    ASSERT_TRUE(pump_until([&] { return c.got("channelsend"); }));
    c.type("zclwindow open who");  // as the client reports an opened popup
    c.type("who");
    ASSERT_TRUE(c.wait_text(";tundivert;"));

    for (const char* service : {"text_block", "kvp", "skystate", "popup_window_create", "hint", "fkey", "hpbar", "xp2l",
                                "enemyhp", "iconbar", "sound", "music", "channelsend", "room_terrain_metadata"})
        EXPECT_TRUE(c.got(service)) << service;
    EXPECT_EQ(c.last_kv("dirs")->number("int_value"), 0x10 | 0x8);

    c.type("quit");
    ASSERT_TRUE(pump_until([&] { return !c.open(); })) << server.log();
    EXPECT_EQ(c.last_kv("event")->text("kvalue"), "logoff");

    // The recording holds what the client sent, the password masked.
    std::string record = read_whole_file(dir + "/record.jsonl");
    EXPECT_NE(record.find("\"service\":\"versioninfo\",\"message_type\":\"packet\","
                          "\"proto_name\":\"kest_client_rpc.version_info\",\"fields\":{\"client_version\":\"1.105-w32-rc1\","
                          "\"client_protocol\":\"zClient\"}}\n"),
              std::string::npos)
        << record;
    EXPECT_NE(record.find("\"fields\":{\"text\":\"Wanda\\n\"}}\n"), std::string::npos);
    EXPECT_NE(record.find("\"fields\":{\"text\":\"north\\n\"}}\n"), std::string::npos);
    EXPECT_EQ(record.find("sesame"), std::string::npos);
    EXPECT_NE(record.find("\"fields\":{\"text\":\"***********\\n\"},\"hidden\":true}"), std::string::npos);
    EXPECT_NE(server.log().find("closed: logged off"), std::string::npos);
}

TEST(devserver_network_test, pings_are_answered_and_the_server_pings_too) {
    scratch_dir dir;
    server_process server({"--record", dir + "/record.jsonl"});
    test_client c;
    ASSERT_TRUE(c.connect(server.port)) << c.failure;
    int outcome = 0;
    c.ping(60000, &outcome);
    ASSERT_TRUE(pump_until([&] { return outcome != 0; }, 60000));
    EXPECT_EQ(outcome, 1);
    // With a 100 ms tick the server's first ping goes out after about 3 seconds; our interface answers it.
    ASSERT_TRUE(pump_until(
        [&] { return read_whole_file(dir + "/record.jsonl").find("\"transaction_response\"") != std::string::npos; },
        60000));
    EXPECT_NE(read_whole_file(dir + "/record.jsonl").find("\"service\":\"rpc/ping\",\"message_type\":\"transaction_request\""),
              std::string::npos);
    EXPECT_TRUE(c.open());
}

TEST(devserver_network_test, misbehaving_clients_are_dropped_without_disturbing_others) {
    // Long enough for each misbehaving client below to finish its misbehaviour
    // before the limit, even on a busy machine.
    server_process server({"--handshake-timeout-ms", "5000"});
    ASSERT_GT(server.port, 0);
    test_client good;
    ASSERT_TRUE(good.connect(server.port)) << good.failure;
    ASSERT_TRUE(good.wait_text("By what name are you known? "));

    // Garbage instead of the negotiation line: refused with a NACK, then closed.
    {
        raw_tls garbage(server.port);
        ASSERT_TRUE(garbage.ok);
        garbage.write("GET / HTTP/1.0\r\n\r\n");
        bool closed = false;
        std::string reply = garbage.read_all(&closed);
        EXPECT_EQ(reply.rfind("NACK bad request", 0), 0u) << reply;
        EXPECT_TRUE(closed);
    }
    // Valid negotiation, then half a frame header and gone.
    {
        raw_tls cut(server.port);
        ASSERT_TRUE(cut.ok);
        cut.write("REQUEST kest_proto_rpc_1.0\n");
        char ack[64] = {};
        int n = SSL_read(cut.ssl, ack, sizeof ack - 1);
        EXPECT_GT(n, 0);
        EXPECT_EQ(std::string(ack).rfind("ACK kest_proto_rpc_1.0\n", 0), 0u);
        cut.write(std::string("\x05\x00\x00\x00\x86", 5));
    }
    // Frames with a broken checksum end that connection only.
    {
        raw_tls broken(server.port);
        ASSERT_TRUE(broken.ok);
        broken.write("REQUEST kest_proto_rpc_1.0\n");
        broken.write(std::string("\x05\x00\x00\x00\x86\xa6\x10\x36\x00\x00hello", 15));
        bool closed = false;
        broken.read_all(&closed);
        EXPECT_TRUE(closed);
    }
    // Never finishing: no TLS at all, and TLS with the request line but no handshake.
    int silent = tcp_connect(server.port);
    ASSERT_GE(silent, 0);
    raw_tls stalled(server.port);
    ASSERT_TRUE(stalled.ok);
    stalled.write("REQUEST kest_proto_rpc_1.0\n");

    // The good client carries on meanwhile.
    good.type("Gus");
    ASSERT_TRUE(good.wait_text("Choose a password: "));

    // Both end at the handshake limit; the good client is served meanwhile.
    EXPECT_TRUE(pump_until([&] { return ended_by_server(silent); }, 60000));
    close(silent);
    EXPECT_TRUE(pump_until([&] { return ended_by_server(stalled.fd); }, 60000));

    good.type("pw");
    good.type("pw");
    ASSERT_TRUE(pump_until([&] { return good.last_kv("login") != nullptr; }));
    good.type("look");
    ASSERT_TRUE(good.wait_text("Town Square"));
    EXPECT_TRUE(server.alive());
    std::string log = server.log();
    EXPECT_NE(log.find("bad client protocol - no request found"), std::string::npos) << log;
    EXPECT_NE(log.find("handshake timed out"), std::string::npos) << log;
    EXPECT_NE(log.find("connection closed by the client"), std::string::npos) << log;
}

// openssl s_client with its input held open until the server's answer has
// come (s_client stops at the end of its input), then closed.
std::string s_client_session(int port, const std::string& request, const std::string& answer) {
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0) return "no pipe";
    if (pipe(from_child) != 0) return "no pipe";
    pid_t pid = fork();
    if (pid == 0) {
        dup2(to_child[0], 0);
        dup2(from_child[1], 1);
        dup2(from_child[1], 2);
        close(to_child[1]);
        close(from_child[0]);
        std::string address = "127.0.0.1:" + std::to_string(port);
        execlp("openssl", "openssl", "s_client", "-nocommands", "-connect", address.c_str(), nullptr);
        _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    (void)!write(to_child[1], request.data(), request.size());
    std::string out;
    char b[4096];
    ssize_t n;
    // Reads until the answer is in (then closing the input ends s_client) and
    // on to the end of its output; a minute bounds a server that never answers.
    pollfd p{from_child[0], POLLIN, 0};
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < give_up && poll(&p, 1, 100) >= 0) {
        if (!(p.revents & (POLLIN | POLLHUP))) continue;
        if ((n = read(from_child[0], b, sizeof b)) <= 0) break;
        out.append(b, static_cast<size_t>(n));
        if (to_child[1] >= 0 && out.find(answer) != std::string::npos) {
            close(to_child[1]);
            to_child[1] = -1;
        }
    }
    if (to_child[1] >= 0) close(to_child[1]);
    close(from_child[0]);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return out;
}

TEST(devserver_network_test, openssl_s_client_reaches_the_listener) {
    server_process server;
    ASSERT_GT(server.port, 0);
    std::string out = s_client_session(server.port, "REQUEST kest_proto_rpc_1.0\n", "ACK kest_proto_rpc_1.0");
    EXPECT_NE(out.find("CN = ormhold-devserver"), std::string::npos) << out;
    EXPECT_NE(out.find("ACK kest_proto_rpc_1.0"), std::string::npos) << out;
    // The certificate stays the same across restarts of a server with the same data directory.
    EXPECT_NE(read_whole_file(server.dir + "/data/devserver-cert.pem").find("BEGIN CERTIFICATE"), std::string::npos);
}

TEST(devserver_network_test, a_scripted_scenario_runs_and_is_recorded) {
    scratch_dir dir;
    std::ofstream(dir + "/scenario.txt") << "# what the tests of the client expect\n"
                                            "text \"Scripted hello\\n\"\n"
                                            "wait_message versioninfo\n"
                                            "send kvp key=login kvalue=Zed\n"
                                            "wait_command look\n"
                                            "send hpbar hp=5 max_hp=10\n"
                                            "send music channel_name=bg op=HARD_START_PLAYOUT filename=music/a.ogg\n"
                                            "wait_command \"pings off, please\"\n"
                                            "pings off\n"
                                            "text \"no more pings\\n\"\n"
                                            "wait_command bye\n"
                                            "close\n";
    server_process server({"--script", dir + "/scenario.txt", "--record", dir + "/record.jsonl"});
    ASSERT_GT(server.port, 0);
    test_client c;
    ASSERT_TRUE(c.connect(server.port)) << c.failure;
    ASSERT_TRUE(c.wait_text("Scripted hello\n"));
    c.send_version("abc");
    ASSERT_TRUE(pump_until([&] { return c.last_kv("login") != nullptr; }));
    c.type("look");
    ASSERT_TRUE(pump_until([&] { return c.got("music"); }));
    ASSERT_TRUE(c.got("hpbar"));

    // A minute for the answer: only its coming counts, not how soon.
    int before = 0;
    c.ping(60000, &before);
    ASSERT_TRUE(pump_until([&] { return before != 0; }, 60000));
    EXPECT_EQ(before, 1);
    c.type("pings off, please");
    ASSERT_TRUE(c.wait_text("no more pings\n"));
    int after = 0;
    c.ping(2000, &after);
    ASSERT_TRUE(pump_until([&] { return after != 0; }, 60000));
    EXPECT_EQ(after, -1);  // timed out

    c.type("bye");
    ASSERT_TRUE(pump_until([&] { return !c.open(); }));

    std::string record = read_whole_file(dir + "/record.jsonl");
    const char* expected[] = {
        "{\"connection\":1,\"service\":\"versioninfo\",\"message_type\":\"packet\",\"proto_name\":\"kest_client_rpc.version_info\","
        "\"fields\":{\"client_version\":\"1.105-w32-rc1\",\"client_uuid\":\"abc\",\"client_protocol\":\"zClient\"}}\n",
        "\"service\":\"text_block\",\"message_type\":\"packet\",\"proto_name\":\"kest_client_rpc.text_block\","
        "\"fields\":{\"text\":\"look\\n\"}}\n",
        "\"fields\":{\"text\":\"pings off, please\\n\"}}\n",
        "\"fields\":{\"text\":\"bye\\n\"}}\n",
    };
    size_t at = 0;
    for (const char* piece : expected) {
        size_t found = record.find(piece, at);
        EXPECT_NE(found, std::string::npos) << piece << "\n" << record;
        if (found != std::string::npos) at = found;
    }
    EXPECT_NE(server.log().find("closed: script closed the connection"), std::string::npos);
}

TEST(devserver_network_test, a_flood_arrives_whole_in_order_and_its_answer_time_is_recorded) {
    // Numbered coloured lines, well over one socket read of the client, so the
    // client takes them in over several read rounds and ticks.
    std::string flood;
    for (int i = 0; flood.size() < 700000; ++i)
        flood += "\x1b[3" + std::to_string(i % 8) + "mLine " + std::to_string(i) + " of the flood.\x1b[0m\n";
    scratch_dir dir;
    std::ofstream(dir + "/flood.txt", std::ios::binary) << flood;
    std::ofstream(dir + "/scenario.txt") << "flood flood.txt 1000\n"
                                            "text \"after the flood\\n\"\n"
                                            "wait_command bye\n"
                                            "close\n";
    server_process server({"--script", dir + "/scenario.txt", "--record", dir + "/record.jsonl"});
    ASSERT_GT(server.port, 0);
    test_client c;
    ASSERT_TRUE(c.connect(server.port)) << c.failure;
    ASSERT_TRUE(c.wait_text("after the flood\n", 60000));

    EXPECT_TRUE(c.all_text() == flood + "after the flood\n") << "lost, doubled or reordered text";
    size_t packets = 0;
    for (const devserver_message& m : c.received) {
        if (m.service != "text_block" || m.text("text") == "after the flood\n") continue;
        ++packets;
        EXPECT_LE(m.text("text").size(), 1000u);
        EXPECT_EQ(m.text("text").back(), '\n') << "packets end with whole lines";
    }
    c.type("bye");
    ASSERT_TRUE(pump_until([&] { return !c.open(); }));

    std::string expected = "{\"connection\":1,\"flood\":{\"bytes\":" + std::to_string(flood.size()) +
                           ",\"packets\":" + std::to_string(packets) + ",\"answered\":true,\"ms\":";
    EXPECT_NE(read_whole_file(dir + "/record.jsonl").find(expected), std::string::npos)
        << expected << "\n" << read_whole_file(dir + "/record.jsonl");
    EXPECT_NE(server.log().find("flood of " + std::to_string(flood.size()) + " bytes in " + std::to_string(packets) +
                                " packets answered after "),
              std::string::npos)
        << server.log();
}

}  // namespace
