// The lowest network layer: one IPv4 stream socket handle, and the framework's
// own error codes that every socket operation reports instead of errno.
//
// Every call returns a count (zero or more) or one of the negative codes below;
// kest_network_socket_error_text() gives the code's fixed text. Nothing here logs
// except set_blocking()/set_nonblocking().
#pragma once

#include <cstdint>
#include <netinet/in.h>

enum kest_network_socket_error : int32_t {
    KEST_SOCKET_UNKNOWN_ERROR = -1,
    KEST_SOCKET_NO_ERROR = -2,
    KEST_SOCKET_UNINITIALIZED = -10,
    KEST_SOCKET_BAD_ARGUMENT = -11,
    KEST_SOCKET_FAULT = -12,
    KEST_SOCKET_OUT_OF_DESCRIPTORS = -13,
    KEST_SOCKET_NO_BUFFER_SPACE = -14,
    KEST_SOCKET_MESSAGE_TOO_BIG = -15,
    KEST_SOCKET_ADDRESS_IN_USE = -16,
    KEST_SOCKET_BROKEN_PIPE = -20,
    KEST_SOCKET_CONNECTION_RESET = -21,
    KEST_SOCKET_HOST_DOWN = -22,
    KEST_SOCKET_HOST_UNREACHABLE = -23,
    KEST_SOCKET_NETWORK_DOWN = -24,
    KEST_SOCKET_NETWORK_UNREACHABLE = -25,
    KEST_SOCKET_NETWORK_RESET = -26,
    KEST_SOCKET_WOULD_BLOCK = -30,
    KEST_SOCKET_IN_PROGRESS = -31,
    KEST_SOCKET_INTERRUPTED = -32,
    KEST_SOCKET_CONNECTION_REFUSED = -40,
    KEST_SOCKET_TIMED_OUT = -41,
    KEST_SOCKET_ALREADY = -42,
    KEST_SOCKET_IS_CONNECTED = -43,
    KEST_SOCKET_NOT_CONNECTED = -44,
};

// The code's fixed text; "unknown error" for -1 and for any code outside the table.
const char* kest_network_socket_error_text(int32_t code);
// The framework code for an errno value (0 gives "no error", unlisted values -1).
int32_t kest_network_socket_error_from_errno(int error_number);
// The code for the calling thread's errno.
int32_t kest_network_socket_last_error();
// Would block, in progress, interrupted and "no error" leave a socket usable.
bool kest_network_socket_error_is_retryable(int32_t code);

// Makes the process ready for sockets, once: a write to a peer that has gone
// must come back as an error, not end the process, so SIGPIPE is ignored.
bool check_socket_stack_startup();

// Events for wait(), as poll() spells them.
enum kest_socket_wait_events : int16_t {
    KEST_WAIT_READ = 0x001,   // POLLIN
    KEST_WAIT_WRITE = 0x004,  // POLLOUT
};

class kest_network_socket {
public:
    kest_network_socket();
    ~kest_network_socket();
    kest_network_socket(const kest_network_socket&) = delete;
    kest_network_socket& operator=(const kest_network_socket&) = delete;

    // Opens a new IPv4 stream socket into the handle: 1 on success, 0 on failure.
    int32_t create();
    // Closes the handle; closing a closed socket does nothing.
    void close();
    bool is_open() const { return handle_ >= 0; }
    int handle() const { return handle_; }

    // 0, or an error code (a non-blocking socket gives "in progress" at first).
    int32_t connect(const sockaddr_in& address);
    // The state of a pending non-blocking connect, without waiting: 0 when the
    // connection is up, -42 while it is still pending, otherwise the failure
    // (read from SO_ERROR: a failed connect shows up as writable on POSIX).
    int32_t connect_result();
    // Bytes received (0: the peer ended the stream) or an error code.
    int32_t recv(void* buffer, int32_t size);
    // Bytes sent or an error code; never raises SIGPIPE.
    int32_t send(const void* data, int32_t length);
    // Waits up to timeout_ms (negative: without limit) for the events
    // (KEST_WAIT_*). Returns the poll() result events (POLLERR and POLLHUP
    // included), 0 on time-out, or an error code. Interrupted waits go on.
    int32_t wait(int16_t events, int32_t timeout_ms);
    // The socket's pending error (SO_ERROR) as a code; -2 when there is none.
    int32_t pending_error();

    // 1 on success, 0 on failure (reported).
    int32_t set_blocking();
    int32_t set_nonblocking();

private:
    int handle_ = -1;
};
