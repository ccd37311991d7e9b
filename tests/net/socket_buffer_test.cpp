/*
 * Exercises the pooled write buffer over loopback TCP, from reuse through the pool to the results
 * of try_write. A buffer is taken, filled up to length, offered to try_write as often as needed,
 * and released; written marks how far the sending has got. The result is 0 when the rest went out,
 * 1 when some of it must wait, and -1 when the connection is broken.
 */
#include <gtest/gtest.h>
#include <string>

#include "net/socket_buffer.h"
#include "net_test_support.h"
#include "support/log_capture.h"

using namespace net_test;

namespace {

// A plain connected socket to a fresh listener, and the accepted peer.
struct connected_pair {
    listener server;
    kest_network_socket socket;
    int peer = -1;
    // The socket connects while still blocking, so the connection is already waiting when
    // accept_one runs; only then does it become nonblocking, as the partial-write test needs.
    connected_pair() {
        socket.create();
        sockaddr_in address = loopback_address(server.port());
        socket.connect(address);
        socket.set_nonblocking();
        peer = server.accept_one();
    }
    ~connected_pair() {
        if (peer >= 0) close(peer);
    }
};

TEST(SocketBuffer, TakenBuffersAreEmptyAndComeBackFromThePool) {
    kest_socket_buffer* first = kest_socket_buffer::take();
    EXPECT_EQ(first->length, 0);
    EXPECT_EQ(first->written, 0);
    EXPECT_EQ(first->next, nullptr);
    // A nonzero length is left behind on purpose, so the later check for 0 shows that a recycled
    // buffer is reset.
    first->length = 9;
    kest_socket_buffer::release(first);
    kest_socket_buffer* again = kest_socket_buffer::take();
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->length, 0);
    again->next = kest_socket_buffer::take();
    kest_socket_buffer::release_chain(again);
}

TEST(SocketBuffer, WritesTheRestThenReportsABufferWithNothingLeft) {
    log_capture log;
    connected_pair pair;
    ASSERT_GE(pair.peer, 0);
    kest_socket_buffer* buffer = kest_socket_buffer::take();
    memcpy(buffer->data, "0123456789", 10);
    buffer->length = 10;
    // Four of the ten bytes count as sent already, so try_write must start at data[4] and deliver
    // the six bytes "456789".
    buffer->written = 4;
    EXPECT_EQ(buffer->try_write(nullptr, pair.socket), 0);
    EXPECT_EQ(buffer->written, 10);
    char received[16] = {};
    ASSERT_EQ(recv(pair.peer, received, sizeof received, 0), 6);
    EXPECT_EQ(std::string(received, 6), "456789");

    EXPECT_EQ(buffer->try_write(nullptr, pair.socket), 0);
    EXPECT_NE(log.text().find("kest_server_socket.softfail Error in kest_socket_buffer::try_write(), data size was "
                              "zero?  xlen was 10."),
              std::string::npos);
    kest_socket_buffer::release(buffer);
}

TEST(SocketBuffer, PartialWritesWaitAndABrokenConnectionFails) {
    connected_pair pair;
    ASSERT_GE(pair.peer, 0);
    kest_socket_buffer* buffer = kest_socket_buffer::take();
    buffer->length = kest_socket_buffer::capacity;
    // The peer does not read: sooner or later only part of a buffer fits.
    int32_t result = 0;
    for (int i = 0; i < 10000 && result == 0; ++i) {
        buffer->written = 0;
        result = buffer->try_write(nullptr, pair.socket);
    }
    EXPECT_EQ(result, 1);
    EXPECT_LT(buffer->written, buffer->length);

    close_with_reset(pair.peer);
    // Clearing the descriptor keeps the destructor from closing it a second time.
    pair.peer = -1;
    // Tried until the reset is seen (a minute bounds a write that never fails).
    for (int i = 0; i < 60000 && result == 1; ++i) {
        result = buffer->try_write(nullptr, pair.socket);
        if (result == 1) usleep(1000);
    }
    EXPECT_EQ(result, -1);
    kest_socket_buffer::release(buffer);
}

}  // namespace
