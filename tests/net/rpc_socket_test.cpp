#include <atomic>
#include <gtest/gtest.h>

#include <future>
#include <sys/ioctl.h>
#include <thread>

#include "net/tls_context.h"
#include "support/log_capture.h"
#include "test_sockets.h"

using namespace net_test;

namespace {

// The owner's status callback: remembers what it saw and, like the client,
// closes a connection that failed.
int32_t record_status(kest_server_rpc_socket* socket, const char*, const char* reason) {
    static_cast<test_rpc_socket*>(socket)->record()->statuses.push_back(reason ? reason : "up");
    if (reason) socket->transport_failed(reason);
    return 1;
}

class RpcSocket : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(init_ssl(), 1);
        iterate();  // the loop's clock is set before any socket exists, as after boot
    }
    void TearDown() override { sweep_world(sockets_); }

    test_rpc_socket* make(kest_server_rpc_socket::status_callback callback = record_status) {
        auto* socket = new test_rpc_socket(record_, callback);
        sockets_.push_back(socket);
        return socket;
    }
    // Connects over TLS and waits for the handshake to finish.
    test_rpc_socket* connect_tls(int port, const char* host_name = nullptr) {
        test_rpc_socket* socket = make();
        socket->set_tls_host_name(host_name);
        EXPECT_EQ(socket->start_connection("127.0.0.1", port), 1);
        EXPECT_TRUE(run_until([&] { return record_->has_event("success"); })) << ::testing::PrintToString(record_->events);
        EXPECT_EQ(socket->connection_state(), kest_server_socket_writeable::established);
        return socket;
    }

    static certificate& cert() {
        static certificate instance;
        return instance;
    }

    std::shared_ptr<socket_record> record_ = std::make_shared<socket_record>();
    std::vector<kest_server_socket_writeable*> sockets_;
};

TEST_F(RpcSocket, OpensslServerGetsTheHostNameDataBothWaysAndACloseNotificationOnlyOnADelayedClose) {
    struct close_case {
        bool delayed;
        const char* peer_sees;
        const char* peer_never_sees;
    };
    for (const close_case& c : {close_case{true, "DONE", "ERROR"}, close_case{false, "ERROR", "DONE"}}) {
        SCOPED_TRACE(c.peer_sees);
        record_ = std::make_shared<socket_record>();
        s_server peer(cert(), "game.example.test");
        ASSERT_GT(peer.port(), 0);
        test_rpc_socket* socket = connect_tls(peer.port(), "game.example.test");
        EXPECT_TRUE(peer.wait_for("Hostname in TLS extension: \"game.example.test\""));

        // The channel reports itself up; the owner hears of it once.
        record_->listener->channel_status(nullptr);
        EXPECT_EQ(record_->statuses, std::vector<std::string>{"up"});

        record_->outgoing = "hello from the client\n";
        EXPECT_TRUE(run_until([&] { return peer.output().find("hello from the client\n") != std::string::npos; }));
        peer.send("hello from the server\n");
        EXPECT_TRUE(run_until([&] { return record_->received == "hello from the server\n"; }));

        if (c.delayed)
            socket->close_delayed("bye");
        else
            socket->transport_failed("gone");
        EXPECT_TRUE(run_until([&] { return record_->destroyed; }));
        EXPECT_TRUE(record_->disabled);
        EXPECT_TRUE(peer.wait_for(c.peer_sees));
        EXPECT_EQ(peer.output().find(c.peer_never_sees), std::string::npos);
    }
}

TEST_F(RpcSocket, RefusedConnectReachesTheOwnerOncePerAttempt) {
    log_capture log;
    test_rpc_socket* socket = make();
    // A status for an attempt that was never started, then a second report of it.
    socket->status_handler(nullptr);
    socket->status_handler(nullptr);
    EXPECT_EQ(record_->statuses, std::vector<std::string>{"up"});
    EXPECT_NE(log.text().find("kest_server_rpc_socket.sanity Error in kest_server_rpc_socket, reentry of status "
                              "callback, fail string '(null)', last fail string '(null)', peer 'test-peer'."),
              std::string::npos);

    // A new attempt reports again.
    socket->start_connection("127.0.0.1", unused_port());
    ASSERT_TRUE(run_until([&] { return record_->destroyed; }));
    EXPECT_EQ(record_->statuses, (std::vector<std::string>{"up", "connection refused"}));
    EXPECT_EQ(record_->events.back(), "transport:connection refused");
}

TEST_F(RpcSocket, AFailureAfterTheChannelWasUpEndsTheConnectionOnce) {
    log_capture log;
    test_rpc_socket* socket = make();
    socket->status_handler(nullptr);
    // A bad frame, and the channel reporting its failure again while the close runs.
    socket->status_handler("receive data corruption");
    socket->status_handler("receive data corruption");
    ASSERT_TRUE(run_until([&] { return record_->destroyed; }));
    EXPECT_EQ(record_->statuses, std::vector<std::string>{"up"}) << "the owner's status is not called again";
    int closes = 0;
    for (const std::string& event : record_->events) closes += event == "transport:receive data corruption";
    EXPECT_EQ(closes, 1) << ::testing::PrintToString(record_->events);
    std::string text = log.text();
    EXPECT_EQ(text.find("reentry of status callback"), std::string::npos) << text;
    EXPECT_NE(text.find("Warning in kest_server_rpc_socket, connection lost, reason 'receive data corruption'."),
              std::string::npos)
        << text;
}

TEST_F(RpcSocket, WithoutAnOwnerCallbackTheSocketClosesItself) {
    struct no_handler_case {
        const char* reason;
        const char* warning;
        const char* event;
    };
    const no_handler_case cases[] = {
        {nullptr,
         "kest_server_rpc_socket.softfail Warning in kest_server_rpc_socket, connect success, peer 'test-peer', but no "
         "handler specified so closing socket.",
         "delayed:no handler specified"},
        {"auth failed",
         "kest_server_rpc_socket.softfail Warning in kest_server_rpc_socket, connect failed, reason 'auth failed', no "
         "handler specified so closing socket.",
         "transport:auth failed"},
    };
    for (const no_handler_case& c : cases) {
        SCOPED_TRACE(c.event);
        log_capture log;
        record_ = std::make_shared<socket_record>();
        test_rpc_socket* socket = make(nullptr);
        socket->status_handler(c.reason);
        EXPECT_NE(log.text().find(c.warning), std::string::npos);
        EXPECT_EQ(record_->events, std::vector<std::string>{c.event});
        EXPECT_TRUE(run_until([&] { return record_->destroyed; }));
    }
}

TEST_F(RpcSocket, GarbageInsteadOfTlsFailsTheConnect) {
    log_capture log;
    listener server;
    // The peer keeps the connection open until the socket has given up, so
    // only the garbage can have ended it.
    std::promise<void> given_up;
    std::thread peer([&, done = given_up.get_future()] {
        int fd = server.accept_one();
        const char garbage[] = "SSH-2.0-OpenSSH_9.2\r\nthis is not a TLS server\r\n";
        send(fd, garbage, sizeof garbage - 1, 0);
        done.wait();
        close(fd);
    });
    test_rpc_socket* socket = make(nullptr);
    socket->start_connection("127.0.0.1", server.port());
    EXPECT_TRUE(run_until([&] { return record_->destroyed; }));
    given_up.set_value();
    peer.join();
    EXPECT_EQ(record_->events, std::vector<std::string>{"transport:unexpected ssl close"});
    EXPECT_NE(log.text().find("connect failed, reason 'unexpected ssl close', no handler specified so closing socket."),
              std::string::npos);
}

TEST_F(RpcSocket, PeerEndingTheTlsConnectionClosesTheSocketWithTheKindOfEnd) {
    struct end_case {
        bool close_notify;
        const char* event;
    };
    for (const end_case& c : {end_case{true, "transport:ssl close on read"},
                              end_case{false, "transport:ssl close on read syscall"}}) {
        SCOPED_TRACE(c.event);
        record_ = std::make_shared<socket_record>();
        std::atomic<bool> go{false};
        tls_server_thread server(cert(), [&](SSL* tls, int) {
            while (!go) usleep(1000);
            SSL_write(tls, "bye", 3);
            if (c.close_notify) SSL_shutdown(tls);
        });
        connect_tls(server.port());
        // The last bytes and the end arrive together, before the next read pass.
        go = true;
        server.join();
        EXPECT_TRUE(run_until([&] { return record_->destroyed; }));
        EXPECT_EQ(record_->received, "bye");
        EXPECT_EQ(record_->events.back(), c.event);
        // The channel processed the last bytes before hearing of the end.
        EXPECT_EQ(record_->processed_at_failure, 3u);
    }
}

TEST_F(RpcSocket, LiveConnectionEndsWithTheChannelsReason) {
    struct outcome_case {
        const char* name;
        std::function<void(socket_record&)> apply;
        const char* event;
    };
    const outcome_case cases[] = {
        {"channel failure",
         [](socket_record& r) {
             r.failure = "Client Credentials Rejected";
             r.space = 0;
         },
         "transport:Client Credentials Rejected"},
        {"keepalive failure", [](socket_record& r) { r.listener->channel_keepalive_status(true, 0, 0, 0, 0); },
         "transport:rpc keepalive timeout"},
        {"interface closed", [](socket_record& r) { r.interface_closed = true; }, "transport:channel closed"},
    };
    for (const outcome_case& c : cases) {
        SCOPED_TRACE(c.name);
        record_ = std::make_shared<socket_record>();
        tls_server_thread server(cert(), [](SSL* tls, int) {
            // Keeps talking, so a read would happen if the socket still read.
            char buffer[256];
            for (int i = 0; i < 50; ++i) {
                if (SSL_write(tls, "noise", 5) <= 0) break;
                usleep(10 * 1000);
            }
            while (SSL_read(tls, buffer, sizeof buffer) > 0) {
            }
        });
        connect_tls(server.port());
        c.apply(*record_);
        EXPECT_TRUE(run_until([&] { return record_->destroyed; }));
        EXPECT_EQ(record_->events.back(), c.event);
        EXPECT_TRUE(record_->disabled);
        server.join();
    }
}

TEST_F(RpcSocket, FloodIsTakenInRoundsWithinTheIntakeBudgetAndAStalledPeerLosesNothing) {
    const std::string to_client = pattern(1024 * 1024);
    const std::string to_server = pattern(3 * 1024 * 1024 + 12345);
    std::atomic<bool> start_reading{false};
    std::string got;
    bool close_notify_seen = false;
    tls_server_thread server(
        cert(),
        [&](SSL* tls, int fd) {
            // Every wait of the peer is bounded, so a failed check ends the
            // test instead of leaving it blocked in the server's join.
            timeval limit{60, 0};
            setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            for (size_t sent = 0; sent < to_client.size();) {
                int count = SSL_write(tls, to_client.data() + sent, static_cast<int>(to_client.size() - sent));
                if (count <= 0) return;
                sent += static_cast<size_t>(count);
            }
            for (int waited = 0; !start_reading && waited < 60000; ++waited) usleep(1000);
            char buffer[65536];
            int count;
            while ((count = SSL_read(tls, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(count));
            close_notify_seen = SSL_get_error(tls, count) == SSL_ERROR_ZERO_RETURN;
        },
        16384);
    test_rpc_socket* socket = make();
    int big = 4 * 1024 * 1024;
    ASSERT_EQ(socket->start_connection("127.0.0.1", server.port()), 1);
    setsockopt(socket->network_socket().handle(), SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    ASSERT_TRUE(run_until([&] { return record_->has_event("success"); }, 30000));

    // Let several rounds pile up. How much a kernel holds for a reader that
    // does not read depends on its settings (a default one holds a few hundred
    // KB here), so the rounds are made small enough for any of them. An
    // iteration reads in rounds of many TLS records, each processed before the
    // next read, until nothing is ready or its intake budget is spent.
    constexpr int32_t round = 65536;
    socket->set_read_round_limit(round);
    int buffered = 0;
    int previous_buffered = -1;
    for (int i = 0; i < 3000 && !(buffered >= 3 * round && buffered == previous_buffered); ++i) {
        previous_buffered = buffered;
        usleep(10 * 1000);
        ioctl(socket->network_socket().handle(), FIONREAD, &buffered);
    }
    ASSERT_GE(buffered, 3 * round);
    // No budget: the first round only.
    size_t before = record_->received.size();
    kest_main_loop_iteration(kest_time_us(), kest_socket_world_steps(), 0);
    EXPECT_EQ(record_->received.size() - before, static_cast<size_t>(round));
    // A budget this machine cannot spend: everything that was ready.
    ioctl(socket->network_socket().handle(), FIONREAD, &buffered);
    before = record_->received.size();
    record_->processed_sizes.clear();
    kest_main_loop_iteration(kest_time_us(), kest_socket_world_steps(), 60 * 1000000LL);
    EXPECT_GE(record_->received.size() - before, static_cast<size_t>(buffered - buffered / 100))
        << "TLS records carry under 1 % overhead";
    EXPECT_GE(record_->processed_sizes.size(), 2u);
    size_t previous = before;
    for (size_t size : record_->processed_sizes) {
        EXPECT_LE(size - previous, static_cast<size_t>(round));
        previous = size;
    }
    EXPECT_EQ(previous, record_->received.size()) << "the last round's bytes were processed in the same iteration";
    EXPECT_TRUE(to_client.compare(0, record_->received.size(), record_->received) == 0);
    EXPECT_TRUE(run_until([&] { return record_->received.size() >= to_client.size(); }));
    EXPECT_TRUE(record_->received == to_client);

    // The peer stops reading: output queues, the connection stays up.
    record_->outgoing = to_server;
    run_until([] { return false; }, 300);
    EXPECT_LT(record_->taken, static_cast<int64_t>(to_server.size()));
    EXPECT_EQ(socket->connection_state(), kest_server_socket_writeable::established);

    // It reads again: everything arrives in order, then the close notification.
    socket->close_delayed("done");
    start_reading = true;
    // The peer reads through a 16 KB buffer: on a busy machine the 3 MB take a while.
    EXPECT_TRUE(run_until([&] { return record_->destroyed; }, 60000));
    server.join();
    EXPECT_EQ(got.size(), to_server.size());
    EXPECT_TRUE(got == to_server);
    EXPECT_TRUE(close_notify_seen);
}

TEST_F(RpcSocket, LatencyComesFromTheChannel) {
    test_rpc_socket* socket = make();
    int32_t figures[4];
    record_->latency[2] = 40;
    record_->latency[3] = 45;
    EXPECT_FALSE(socket->get_latency(&figures[0], &figures[1], &figures[2], &figures[3]));
    EXPECT_EQ(figures[3], 45);
    record_->latency[1] = 12;
    EXPECT_TRUE(socket->get_latency(&figures[0], &figures[1], &figures[2], &figures[3]));
    EXPECT_EQ(figures[1], 12);
}

}  // namespace
