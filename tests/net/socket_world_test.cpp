/*
 * Drives the main loop over sockets registered in the world and checks how connects, output,
 * closes and destruction unfold from one iteration to the next. Each line_socket writes its
 * outcomes into a shared socket_record that the fixture also holds, so a test can read them after
 * the socket is gone. Tests run either on the real clock through run_until or on a clock they move
 * themselves through iterate_at, which makes the ten-second limits testable without waiting.
 */
#include <gtest/gtest.h>
#include <thread>

#include "net/tls_context.h"
#include "support/log_capture.h"
#include "test_sockets.h"

using namespace net_test;

namespace {

class SocketWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(init_ssl(), 1);
        iterate();  // the loop's clock is set before any socket exists, as after boot
        world_at_start_ = kest_socket_world_count();
    }
    void TearDown() override {
        // The last test time is passed along because a test may have moved the loop ahead of the
        // real clock; sweep_world uses the later of the two, so the loop's time does not run
        // backwards.
        sweep_world(sockets_, last_now_us_);
        EXPECT_EQ(kest_socket_world_count(), world_at_start_);
    }
    // The world destroys the socket, so the pointers kept in sockets_ may dangle by the end of a
    // test. That is why sweep_world asks kest_socket_world_contains before it touches one.
    line_socket* make(bool tls = false) {
        auto* socket = new line_socket(record_, tls);
        sockets_.push_back(socket);
        return socket;
    }
    // The main loop on a clock the test moves.
    void iterate_at(int64_t now_us) {
        last_now_us_ = now_us;
        iterate(now_us);
    }
    // Connects a plain socket to a listener and returns the accepted peer.
    int connect_plain(line_socket* socket, listener& server) {
        EXPECT_EQ(socket->start_connection("127.0.0.1", server.port()), 1);
        int peer = server.accept_one();
        // The kernel can complete the connection before the socket knows of it; the loop has to
        // run until the socket itself records "success".
        EXPECT_TRUE(run_until([&] { return record_->has_event("success"); }));
        return peer;
    }

    std::shared_ptr<socket_record> record_ = std::make_shared<socket_record>();
    std::vector<kest_server_socket_writeable*> sockets_;
    int32_t world_at_start_ = 0;
    int64_t last_now_us_ = 0;
};

TEST_F(SocketWorld, InvalidPortsAreRefusedAtOnce) {
    log_capture log;
    line_socket* socket = make();
    for (int32_t port : {0, -1, -3103}) EXPECT_EQ(socket->start_connection("127.0.0.1", port), 0) << port;
    EXPECT_FALSE(socket->network_socket().is_open());
    EXPECT_NE(log.text().find("kest_server_socket.softfail Invalid port number passed in to start_connection()"),
              std::string::npos);
}

TEST_F(SocketWorld, RefusedConnectEndsInConnectionFailedWithItsReasonAndTheSweep) {
    line_socket* socket = make();
    socket->start_connection("127.0.0.1", unused_port());
    ASSERT_TRUE(run_until([&] { return record_->destroyed; }));
    // Both entries come from one failure: start_connection_failed records the first and, as
    // close_on_failure is true by default, calls transport_failed, whose close records the second.
    EXPECT_EQ(record_->events,
              (std::vector<std::string>{"failed:connection refused", "transport:connection refused"}));
    EXPECT_FALSE(kest_socket_world_contains(socket));
}

TEST_F(SocketWorld, PeerThatAcceptsAndClosesEndsTheTransport) {
    listener server;
    line_socket* socket = make();
    int peer = connect_plain(socket, server);
    ASSERT_GE(peer, 0);
    EXPECT_EQ(socket->connection_state(), kest_server_socket_writeable::established);
    // Data and end of stream may reach the socket together, so this checks that the ten bytes are
    // still read before the read failure closes it.
    send(peer, "last words", 10, 0);
    close(peer);
    ASSERT_TRUE(run_until([&] { return record_->destroyed; }));
    EXPECT_EQ(record_->received, "last words");
    EXPECT_EQ(record_->events, (std::vector<std::string>{"success", "transport:read fail"}));
}

TEST_F(SocketWorld, ConnectThatNeverCompletesTimesOutAfterTenSeconds) {
    full_backlog_listener peer;
    int64_t start_us = kest_time_us();
    iterate_at(start_us);
    line_socket* socket = make();
    ASSERT_EQ(socket->start_connection("127.0.0.1", peer.port()), 1);
    // Iterations at 0 to 9 seconds stay inside the limit and must leave the socket connecting; the
    // one at exactly 10 seconds must fail it.
    for (int second = 0; second < 10; ++second) {
        iterate_at(start_us + second * 1000000LL);
        usleep(2000);
    }
    EXPECT_EQ(socket->connection_state(), kest_server_socket_writeable::connecting);
    EXPECT_TRUE(record_->events.empty());
    iterate_at(start_us + 10 * 1000000LL);
    EXPECT_EQ(record_->events.front(), "failed:connection start timed out");
    // A second iteration at the same instant is enough to finish the destruction; no further time
    // has to pass.
    iterate_at(start_us + 10 * 1000000LL);
    EXPECT_TRUE(record_->destroyed);
}

TEST_F(SocketWorld, StalledPeerQueuesOutputAndADelayedCloseDrainsItInOrder) {
    listener server;
    int small = 16384;
    // Accepted sockets inherit the listener's receive buffer size, so it is set before the
    // connect. With a small buffer and a peer that does not read, 4 MiB cannot all leave the
    // socket.
    setsockopt(server.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    line_socket* socket = make();
    int peer = connect_plain(socket, server);
    ASSERT_GE(peer, 0);

    const std::string data = pattern(4 * 1024 * 1024);
    record_->outgoing = data;
    // The condition is never true, so this just runs the loop for 300 ms and its result is
    // ignored.
    run_until([] { return false; }, 300);
    // The peer does not read: the output waits, nothing fails.
    EXPECT_LT(record_->taken, static_cast<int64_t>(data.size()));
    EXPECT_LT(socket->bytes_written(), static_cast<int64_t>(data.size()));
    EXPECT_EQ(socket->connection_state(), kest_server_socket_writeable::established);
    EXPECT_FALSE(socket->close_requested());

    // The drain runs on a clock that stands still, so the delayed close's own
    // ten-second limit cannot end it however slowly the machine moves.
    int64_t close_us = kest_time_us();
    iterate_at(close_us);
    socket->close_delayed("bye");
    std::string arrived;
    // Reading needs its own thread: the loop can send more only as the peer reads, and the reader
    // finishes only once the loop has drained the output and closed the connection.
    std::thread reader([&] { arrived = read_all(peer, 60000); });
    for (int i = 0; i < 60000 && !record_->destroyed; ++i) {
        iterate_at(close_us);
        usleep(1000);
    }
    EXPECT_TRUE(record_->destroyed);
    reader.join();
    close(peer);
    EXPECT_EQ(arrived.size(), data.size());
    // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of data.
    EXPECT_TRUE(arrived == data);
    EXPECT_EQ(record_->events, (std::vector<std::string>{"success", "delayed:bye"}));
}

TEST_F(SocketWorld, DelayedCloseGivesUpTenSecondsAfterTheRequest) {
    listener server;
    int small = 16384;
    setsockopt(server.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    line_socket* socket = make();
    int peer = connect_plain(socket, server);
    record_->outgoing = pattern(4 * 1024 * 1024);
    int64_t start_us = kest_time_us();
    iterate_at(start_us);
    socket->close_delayed("bye");
    // The peer never reads, so the output cannot drain and only the time limit can end the close.
    // At 9 seconds the socket must still exist, at 10 it must be gone.
    for (int second = 0; second < 10; ++second) iterate_at(start_us + second * 1000000LL);
    EXPECT_FALSE(record_->destroyed);
    iterate_at(start_us + 10 * 1000000LL);
    EXPECT_TRUE(record_->destroyed);
    close(peer);
}

TEST_F(SocketWorld, TransportFailureDestroysWithoutFlushingAndIgnoresANestedClose) {
    listener server;
    line_socket* socket = make();
    int peer = connect_plain(socket, server);
    ASSERT_GE(peer, 0);
    // With this flag the socket calls close_delayed from within do_transport_failed_close. The
    // final event list has no "delayed:nested", which shows that the nested request had no effect.
    record_->nested_close = true;
    // The text is queued after the last iteration of the connect, so nothing has sent it when the
    // transport fails; the peer must then read an empty string.
    record_->outgoing = "never sent";
    socket->transport_failed("gone");
    iterate();
    EXPECT_TRUE(record_->destroyed);
    EXPECT_EQ(read_all(peer, 1000), "");
    close(peer);
    EXPECT_EQ(record_->events, (std::vector<std::string>{"success", "transport:gone"}));
}

TEST_F(SocketWorld, DelayedCloseOfAConnectStillPendingEndsAtTheNextSweep) {
    full_backlog_listener peer;
    line_socket* socket = make();
    ASSERT_EQ(socket->start_connection("127.0.0.1", peer.port()), 1);
    iterate();
    // Unlike an established socket with output to drain, a pending connect gets no grace period:
    // one iteration after the request it is destroyed.
    socket->close_delayed("user gave up");
    iterate();
    EXPECT_TRUE(record_->destroyed);
}

TEST_F(SocketWorld, FailureReasonEndsTheConnectionOnTheNextWrite) {
    listener server;
    line_socket* socket = make();
    int peer = connect_plain(socket, server);
    // Setting the string is enough, because failure_reason() returns null while it is empty and
    // its text from then on.
    record_->failure = "protocol said no";
    ASSERT_TRUE(run_until([&] { return record_->destroyed; }));
    EXPECT_EQ(record_->events.back(), "transport:protocol said no");
    close(peer);
}

TEST_F(SocketWorld, ReferencedSocketWaitsOnTheDestructChain) {
    log_capture log;
    line_socket* socket = make();
    int32_t count = kest_socket_world_count();
    // A nonzero reference_count holds back the deletion but not the removal: read_sockets takes
    // the socket out of the world and its count, while the object lives on until write_sockets
    // finds the count at 0.
    socket->reference_count = 1;
    socket->transport_failed("done");
    read_sockets();
    EXPECT_FALSE(kest_socket_world_contains(socket));
    EXPECT_EQ(kest_socket_world_count(), count - 1);
    EXPECT_FALSE(record_->destroyed);
    write_sockets();
    EXPECT_FALSE(record_->destroyed);
    socket->reference_count = 0;
    write_sockets();
    EXPECT_TRUE(record_->destroyed);
    EXPECT_EQ(log.text().find("CRITICAL ERROR"), std::string::npos);
}

TEST_F(SocketWorld, ProcessAndTickReachEveryConnectedSocket) {
    listener server;
    line_socket* socket = make();
    int peer = connect_plain(socket, server);
    int processed = record_->processed;
    int64_t start_us = kest_time_us();
    iterate_at(start_us);
    // The tick baseline is taken after the first iteration, which may tick or not, so one second
    // later exactly one more is due. The process baseline is taken before it, hence two more
    // calls.
    int ticks = record_->ticks;
    iterate_at(start_us + 1000000);
    EXPECT_EQ(record_->processed, processed + 2);
    EXPECT_EQ(record_->ticks, ticks + 1);
    close(peer);
}

}  // namespace

// What a sleeping loop watches: a connect in progress for writability, an
// established socket for reading and, while output waits, for writing; a
// close under way keeps the loop on its rhythm.
TEST_F(SocketWorld, WaitSetFollowsEachSocketsStateAndOutput) {
    // Describes the socket's entry as text, found by its descriptor: "r-" waits for reading, "-w"
    // for writing, "rw" for both, "absent" has no entry. The suffix " busy" reflects the whole
    // set, not this socket alone.
    auto entry_of = [](kest_server_socket_writeable* socket) {
        kest_socket_wait_set set;
        kest_socket_world_wait_set(set);
        for (int i = 0; i < set.count; ++i)
            if (set.sockets[i].fd == socket->network_socket().handle())
                return std::string(set.sockets[i].read ? "r" : "-") + (set.sockets[i].write ? "w" : "-") +
                       (set.busy ? " busy" : "");
        return std::string("absent") + (set.busy ? " busy" : "");
    };

    full_backlog_listener stalled;
    line_socket* connecting = make();
    ASSERT_EQ(connecting->start_connection("127.0.0.1", stalled.port()), 1);
    EXPECT_EQ(entry_of(connecting), "-w");
    connecting->transport_failed("test over");
    EXPECT_EQ(entry_of(connecting), "absent busy");
    ASSERT_TRUE(run_until([&] { return record_->destroyed; }));

    // A fresh record is needed because the old one already says destroyed, which would end the
    // last wait of this test at once.
    record_ = std::make_shared<socket_record>();
    listener server;
    line_socket* socket = make();
    int peer = connect_plain(socket, server);
    ASSERT_GE(peer, 0);
    EXPECT_EQ(entry_of(socket), "r-");
    record_->outgoing = "queued line\n";
    // No iteration runs in between: the wait set sees the queued text as soon as it is asked.
    EXPECT_EQ(entry_of(socket), "rw");
    iterate();
    EXPECT_EQ(entry_of(socket), "r-");
    socket->close_delayed("bye");
    EXPECT_EQ(entry_of(socket), "absent busy");
    ASSERT_TRUE(run_until([&] { return record_->destroyed; }));
    // The line went out in the iteration before the close, so it is still in the peer's receive
    // buffer after the socket is gone.
    EXPECT_EQ(read_all(peer), "queued line\n");
    close(peer);
}
