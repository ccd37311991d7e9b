/*
 * Checks the connect, read and write calls of kest_tcp_socket, plain and over TLS, against
 * loopback peers that answer, refuse, stall, reset or talk nonsense. A connect returns 1 or -1
 * within its time limit, and a failed one leaves the socket unconnected. Reads return a byte
 * count, 0 when nothing has arrived, or -1 at the end of the connection, where read_error tells an
 * orderly end (0) from a failure.
 */
#include <gtest/gtest.h>
#include <future>
#include <string>
#include <thread>

#include "net/tcp_socket.h"
#include "net/tls_context.h"
#include "net_test_support.h"
#include "support/log_capture.h"

using namespace net_test;

namespace {

class TcpSocket : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(init_ssl(), 1); }
    static sockaddr_in loopback() { return loopback_address(); }
};

TEST_F(TcpSocket, RefusedPortFailsAndLeavesTheSocketClosed) {
    kest_tcp_socket socket;
    EXPECT_EQ(socket.start_nonblocking_connect(loopback(), unused_port(), 2000), -1);
    EXPECT_EQ(socket.write_error(), -40);
    EXPECT_EQ(socket.state(), kest_tcp_socket::unconnected);
    char byte;
    // Reading without a connection is an error of its own, -44, and not the 0 that means no data
    // yet.
    EXPECT_EQ(socket.nonblocking_read(&byte, 1), -1);
    EXPECT_EQ(socket.read_error(), -44);
}

TEST_F(TcpSocket, ConnectThatNeverCompletesTimesOut) {
    full_backlog_listener peer;
    kest_tcp_socket socket;
    int64_t start = now_ms();
    EXPECT_EQ(socket.start_nonblocking_connect(loopback(), peer.port(), 300), -1);
    // The limit is 300 ms; the check accepts 250 to leave room for coarse timers.
    EXPECT_GE(now_ms() - start, 250);
    EXPECT_EQ(socket.write_error(), -41);
    EXPECT_EQ(socket.state(), kest_tcp_socket::unconnected);
}

TEST_F(TcpSocket, PlainDataBothWaysThenOrderlyEnd) {
    listener server;
    kest_tcp_socket socket;
    ASSERT_EQ(socket.start_nonblocking_connect(loopback(), server.port(), 2000), 1);
    int peer = server.accept_one();
    ASSERT_GE(peer, 0);

    // A second connect leaves the connection alone.
    EXPECT_EQ(socket.start_nonblocking_connect(loopback(), server.port(), 2000), -1);
    // Error -43 reports the refused second attempt, while the state stays connected and the
    // exchange below still works.
    EXPECT_EQ(socket.write_error(), -43);
    EXPECT_EQ(socket.state(), kest_tcp_socket::connected);

    EXPECT_EQ(socket.nonblocking_write("ping", 4, 1000), 4);
    char buffer[16] = {};
    ASSERT_EQ(recv(peer, buffer, sizeof buffer, 0), 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");

    EXPECT_EQ(socket.nonblocking_read(buffer, sizeof buffer), 0);  // nothing yet
    EXPECT_EQ(socket.timed_read(buffer, sizeof buffer, 50), 0);
    // A null buffer counts as nothing to do: both calls return 0 despite the length of 10, and the
    // connection stays usable.
    EXPECT_EQ(socket.nonblocking_read(nullptr, 10), 0);
    EXPECT_EQ(socket.nonblocking_write(nullptr, 10, 10), 0);

    ASSERT_EQ(send(peer, "pong", 4, 0), 4);
    ASSERT_EQ(socket.timed_read(buffer, sizeof buffer, 60000), 4);
    EXPECT_EQ(std::string(buffer, 4), "pong");

    close(peer);
    EXPECT_EQ(socket.timed_read(buffer, sizeof buffer, 60000), -1);
    // The result -1 alone does not say why the connection ended; an error of 0 marks the peer's
    // orderly close, where a reset gives -21.
    EXPECT_EQ(socket.read_error(), 0);
    EXPECT_EQ(socket.state(), kest_tcp_socket::unconnected);
}

TEST_F(TcpSocket, ResetByThePeerIsAFailure) {
    listener server;
    kest_tcp_socket socket;
    ASSERT_EQ(socket.start_nonblocking_connect(loopback(), server.port(), 2000), 1);
    int peer = server.accept_one();
    ASSERT_GE(peer, 0);
    close_with_reset(peer);
    char buffer[16];
    EXPECT_EQ(socket.timed_read(buffer, sizeof buffer, 60000), -1);
    EXPECT_EQ(socket.read_error(), -21);
    EXPECT_EQ(socket.state(), kest_tcp_socket::unconnected);
}

TEST_F(TcpSocket, TlsSwitchesOnlyWhileUnconnected) {
    log_capture log;
    listener server;
    kest_tcp_socket socket;
    ASSERT_EQ(socket.start_nonblocking_connect(loopback(), server.port(), 2000), 1);
    EXPECT_EQ(socket.enable_ssl(), 0);
    EXPECT_EQ(socket.disable_ssl(), 0);
    EXPECT_FALSE(socket.ssl_enabled());
    // Closing returns the socket to unconnected, the one state in which the TLS setting may
    // change, so the same call now succeeds.
    socket.close();
    EXPECT_EQ(socket.enable_ssl(), 1);
    EXPECT_TRUE(socket.ssl_enabled());
    EXPECT_NE(log.text().find("kest_socket.softfail Error in kest_tcp_socket::enable_ssl(), socket not in unconnected state."),
              std::string::npos);
}

TEST_F(TcpSocket, TlsWithOpensslServerSendsTheHostNameAndMovesDataBothWays) {
    certificate cert;
    s_server peer(cert, "game.example.test");
    ASSERT_GT(peer.port(), 0);

    kest_tcp_socket socket;
    ASSERT_EQ(socket.enable_ssl(), 1);
    // The name must be set before the connect, since the client sends it in the first message of
    // the TLS handshake.
    socket.set_tls_host_name("game.example.test");
    ASSERT_EQ(socket.start_nonblocking_connect(loopback(), peer.port(), 60000), 1);
    EXPECT_TRUE(peer.wait_for("Hostname in TLS extension: \"game.example.test\""));

    std::string line = "hello from the client\n";
    EXPECT_EQ(socket.nonblocking_write(line.data(), static_cast<int32_t>(line.size()), 1000),
              static_cast<int32_t>(line.size()));
    EXPECT_TRUE(peer.wait_for(line));

    peer.send("hello from the server\n");
    std::string received;
    char buffer[256];
    int64_t deadline = now_ms() + 60000;
    // The line may arrive in pieces, and a read of 0 only means that nothing came within 100 ms,
    // so the loop collects until the newline or the deadline. A -1 stops the test.
    while (received.find('\n') == std::string::npos && now_ms() < deadline) {
        int32_t count = socket.timed_read(buffer, sizeof buffer, 100);
        ASSERT_GE(count, 0);
        received.append(buffer, static_cast<size_t>(count));
    }
    EXPECT_EQ(received, "hello from the server\n");
    socket.close();
}

// The peer keeps the connection open until the connect has returned, so the
// connect can only have ended on the bad reply or on its own time-out.
TEST_F(TcpSocket, TlsAgainstAPeerThatIsNotTlsFailsOnItsReplyOrTheTimeOut) {
    struct peer_case {
        const char* name;
        const char* reply;  // null: accept and stay silent
        int32_t write_error;
    };
    const peer_case cases[] = {
        {"garbage", "SSH-2.0-not-tls-at-all\r\n\r\nHTTP/1.0 200 OK\r\n\r\n", -21},
        {"silent", nullptr, -41},
    };
    for (const peer_case& c : cases) {
        SCOPED_TRACE(c.name);
        log_capture log;
        listener server;
        std::promise<void> connect_returned;
        // The thread holds the connection open by waiting on the future.
        std::thread peer([&, done = connect_returned.get_future()] {
            int fd = server.accept_one();
            if (c.reply) send(fd, c.reply, strlen(c.reply), 0);
            done.wait();
            close(fd);
        });
        kest_tcp_socket socket;
        socket.enable_ssl();
        int64_t start = now_ms();
        // The TCP connection itself succeeds in both cases, so the silent peer shows that the 500
        // ms limit covers the TLS handshake as well.
        EXPECT_EQ(socket.start_nonblocking_connect(loopback(), server.port(), 500), -1);
        int64_t took = now_ms() - start;
        // This must come before the join, or the peer thread would wait forever for the promise
        // and the join for the thread.
        connect_returned.set_value();
        peer.join();
        EXPECT_EQ(socket.write_error(), c.write_error);
        EXPECT_EQ(socket.state(), kest_tcp_socket::unconnected);
        // A time-out never ends early.
        if (!c.reply) {
            EXPECT_GE(took, 500);
        }
    }
}

}  // namespace
