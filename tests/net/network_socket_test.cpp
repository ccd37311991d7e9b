/*
 * Checks how system error numbers become the framework's own negative codes, and how a socket
 * object behaves around closing. The mapping runs in two steps: an errno value gives a code, and
 * the code alone then gives the text and tells whether a retry makes sense. Each table row follows
 * one errno value through all three calls.
 */
#include <cerrno>
#include <gtest/gtest.h>

#include "net/network_socket.h"

namespace {

struct error_case {
    int error_number;
    // Several errno values can share a code: EBADF, EINVAL and ENOTSOCK all give -11, so the errno
    // value cannot be recovered from it.
    int32_t code;
    const char* text;
    bool retryable;
};

// The meaning of each system error carried over to the framework's codes and texts.
const error_case error_cases[] = {
    {0, -2, "no error", true},
    {EBADF, -11, "bad function argument", false},
    {EINVAL, -11, "bad function argument", false},
    {ENOTSOCK, -11, "bad function argument", false},
    {EFAULT, -12, "address/segmentation fault", false},
    {EMFILE, -13, "out of file descriptors", false},
    {ENOBUFS, -14, "oom or buffer space", false},
    {EMSGSIZE, -15, "data too big for operation", false},
    {EADDRINUSE, -16, "address in use", false},
    {ESHUTDOWN, -20, "broken network pipe", false},
    {EPIPE, -20, "broken network pipe", false},
    {ECONNABORTED, -21, "connection aborted/reset", false},
    {ECONNRESET, -21, "connection aborted/reset", false},
    {EHOSTDOWN, -22, "remote host down", false},
    {EHOSTUNREACH, -23, "remote host unreachable", false},
    {ENETDOWN, -24, "network down", false},
    {ENETUNREACH, -25, "network unreachable", false},
    {ENETRESET, -26, "network was reset", false},
    {EWOULDBLOCK, -30, "would block", true},
    {EAGAIN, -30, "would block", true},
    {EINPROGRESS, -31, "in progress", true},
    {EINTR, -32, "interrupted", true},
    {ECONNREFUSED, -40, "connection refused", false},
    {ETIMEDOUT, -41, "timeout", false},
    {EALREADY, -42, "already done", false},
    {EISCONN, -43, "already is connected", false},
    {ENOTCONN, -44, "is not connected", false},
    {ENOENT, -1, "unknown error", false},
};

TEST(NetworkSocketErrors, EverySystemErrorMapsToItsCodeAndText) {
    for (const error_case& c : error_cases) {
        SCOPED_TRACE(c.error_number);
        int32_t code = kest_network_socket_error_from_errno(c.error_number);
        EXPECT_EQ(code, c.code);
        EXPECT_STREQ(kest_network_socket_error_text(code), c.text);
        EXPECT_EQ(kest_network_socket_error_is_retryable(code), c.retryable);
    }
}

TEST(NetworkSocketErrors, CodesOutsideTheTableAreUnknown) {
    // -3 lies in a gap between codes and -45 just past the last one. Code 0 is unknown too,
    // although errno 0 maps to -2, "no error".
    for (int32_t code : {-1, -3, 0, 5, -45, -100})
        EXPECT_STREQ(kest_network_socket_error_text(code), "unknown error") << code;
    EXPECT_STREQ(kest_network_socket_error_text(-10), "network socket subsystem uninitialized");
}

TEST(NetworkSocket, LastErrorReadsErrnoAndClosingTwiceIsHarmless) {
    // Set right before the call, since other library calls may overwrite errno.
    errno = ECONNREFUSED;
    EXPECT_EQ(kest_network_socket_last_error(), -40);

    kest_network_socket socket;
    EXPECT_FALSE(socket.is_open());
    ASSERT_EQ(socket.create(), 1);
    EXPECT_TRUE(socket.is_open());
    socket.close();
    socket.close();
    EXPECT_FALSE(socket.is_open());
    // A call on a closed handle fails with a code, it does not crash.
    char byte = 0;
    // The error comes back as the code itself, here the one EBADF maps to, and not as -1 with
    // errno to look up.
    EXPECT_EQ(socket.send(&byte, 1), -11);
}

}  // namespace
