/*
 * Wraps one POSIX stream socket and turns the errno of a failed call into a negative framework
 * code before anything else can overwrite it. The descriptor is owned by the object: create()
 * replaces it, and close() or the destructor gives it up. create() opens a blocking socket, so
 * set_nonblocking() has to follow it, and precede connect(), when the connect must not block. Such
 * a connect is then settled by connect_result(), which combines a zero-time wait(), the pending
 * socket error and a check for a peer.
 */
#include "net/network_socket.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/notify.h"

namespace {

struct error_text {
    int32_t code;
    const char* text;
};

// The numbers must match kest_network_socket_error in the header. A code added there without a row
// here reads as "unknown error".
const error_text error_texts[] = {
    {-2, "no error"},
    {-10, "network socket subsystem uninitialized"},
    {-11, "bad function argument"},
    {-12, "address/segmentation fault"},
    {-13, "out of file descriptors"},
    {-14, "oom or buffer space"},
    {-15, "data too big for operation"},
    {-16, "address in use"},
    {-20, "broken network pipe"},
    {-21, "connection aborted/reset"},
    {-22, "remote host down"},
    {-23, "remote host unreachable"},
    {-24, "network down"},
    {-25, "network unreachable"},
    {-26, "network was reset"},
    {-30, "would block"},
    {-31, "in progress"},
    {-32, "interrupted"},
    {-40, "connection refused"},
    {-41, "timeout"},
    {-42, "already done"},
    {-43, "already is connected"},
    {-44, "is not connected"},
};

// A steady clock, so setting the system time neither stretches nor cuts short a wait().
int64_t monotonic_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

const char* kest_network_socket_error_text(int32_t code) {
    for (const error_text& entry : error_texts)
        if (entry.code == code) return entry.text;
    return "unknown error";
}

int32_t kest_network_socket_error_from_errno(int error_number) {
    // Related errno values share a code, so the exact cause is lost here: EMFILE (process limit)
    // and ENFILE (system limit) both become -13.
    switch (error_number) {
    case 0: return KEST_SOCKET_NO_ERROR;
    case EBADF:
    case EINVAL:
    case ENOTSOCK: return KEST_SOCKET_BAD_ARGUMENT;
    case EFAULT: return KEST_SOCKET_FAULT;
    case EMFILE:
    case ENFILE: return KEST_SOCKET_OUT_OF_DESCRIPTORS;
    case ENOBUFS:
    case ENOMEM: return KEST_SOCKET_NO_BUFFER_SPACE;
    case EMSGSIZE: return KEST_SOCKET_MESSAGE_TOO_BIG;
    case EADDRINUSE: return KEST_SOCKET_ADDRESS_IN_USE;
    case ESHUTDOWN:
    case EPIPE: return KEST_SOCKET_BROKEN_PIPE;
    case ECONNABORTED:
    case ECONNRESET: return KEST_SOCKET_CONNECTION_RESET;
    case EHOSTDOWN: return KEST_SOCKET_HOST_DOWN;
    case EHOSTUNREACH: return KEST_SOCKET_HOST_UNREACHABLE;
    case ENETDOWN: return KEST_SOCKET_NETWORK_DOWN;
    case ENETUNREACH: return KEST_SOCKET_NETWORK_UNREACHABLE;
    case ENETRESET: return KEST_SOCKET_NETWORK_RESET;
#if EWOULDBLOCK != EAGAIN
    // Where both names have the same value, as on Linux, a second case label for it would not
    // compile.
    case EWOULDBLOCK:
#endif
    case EAGAIN: return KEST_SOCKET_WOULD_BLOCK;
    case EINPROGRESS: return KEST_SOCKET_IN_PROGRESS;
    case EINTR: return KEST_SOCKET_INTERRUPTED;
    case ECONNREFUSED: return KEST_SOCKET_CONNECTION_REFUSED;
    case ETIMEDOUT: return KEST_SOCKET_TIMED_OUT;
    case EALREADY: return KEST_SOCKET_ALREADY;
    case EISCONN: return KEST_SOCKET_IS_CONNECTED;
    case ENOTCONN: return KEST_SOCKET_NOT_CONNECTED;
    default: return KEST_SOCKET_UNKNOWN_ERROR;
    }
}

int32_t kest_network_socket_last_error() { return kest_network_socket_error_from_errno(errno); }

bool kest_network_socket_error_is_retryable(int32_t code) {
    return code == KEST_SOCKET_WOULD_BLOCK || code == KEST_SOCKET_IN_PROGRESS ||
           code == KEST_SOCKET_INTERRUPTED || code == KEST_SOCKET_NO_ERROR;
}

bool check_socket_stack_startup() {
    // Once per process, safe from the updater and lookup threads as well.
    static const bool started = [] {
        // This holds for the whole process, so it also covers socket writes that do not pass
        // through send() and its MSG_NOSIGNAL.
        signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    return started;
}

kest_network_socket::kest_network_socket() { check_socket_stack_startup(); }

kest_network_socket::~kest_network_socket() { close(); }

int32_t kest_network_socket::create() {
    // Closes any earlier socket first, or its descriptor would leak when handle_ is overwritten.
    // If opening fails, handle_ is negative and is_open() is false.
    close();
    // SOCK_CLOEXEC keeps the descriptor from being inherited by a program started with exec.
    handle_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return handle_ >= 0 ? 1 : 0;
}

void kest_network_socket::close() {
    if (handle_ < 0) return;
    ::close(handle_);
    // Without this, a second close() could hit an unrelated file that has since been given the
    // same descriptor number.
    handle_ = -1;
}

int32_t kest_network_socket::connect(const sockaddr_in& address) {
    if (::connect(handle_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return 0;
    return kest_network_socket_last_error();
}

int32_t kest_network_socket::connect_result() {
    if (handle_ < 0) return KEST_SOCKET_BAD_ARGUMENT;
    // A zero time-out only asks for the present state. POLLERR and POLLHUP also give a positive
    // result, so a failed connect goes on to the error check below.
    int32_t ready = wait(KEST_WAIT_WRITE, 0);
    if (ready < 0) return ready;
    if (ready == 0) return KEST_SOCKET_ALREADY;
    // Reading SO_ERROR also clears it. A first call on a refused connect gives -40; a repeated
    // call finds no error and relies on the peer check.
    int32_t error = pending_error();
    if (error != KEST_SOCKET_NO_ERROR) return error;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (getpeername(handle_, reinterpret_cast<sockaddr*>(&peer), &length) == 0) return 0;
    // Writable, no pending error and still no peer: the failure was already
    // taken from the socket, so only the fact that it failed is left.
    return KEST_SOCKET_CONNECTION_RESET;
}

int32_t kest_network_socket::recv(void* buffer, int32_t size) {
    ssize_t count = ::recv(handle_, buffer, static_cast<size_t>(size), 0);
    // A non-blocking socket with nothing waiting gives -30, which keeps it distinct from 0, the
    // end of the stream.
    return count >= 0 ? static_cast<int32_t>(count) : kest_network_socket_last_error();
}

int32_t kest_network_socket::send(const void* data, int32_t length) {
    ssize_t count = ::send(handle_, data, static_cast<size_t>(length), MSG_NOSIGNAL);
    // The count can be smaller than length, and the caller has to send the remainder itself.
    return count >= 0 ? static_cast<int32_t>(count) : kest_network_socket_last_error();
}

int32_t kest_network_socket::wait(int16_t events, int32_t timeout_ms) {
    if (handle_ < 0) return KEST_SOCKET_BAD_ARGUMENT;
    // The end time is fixed once, so interruptions do not restart the wait: with 500 ms asked and
    // a signal after 200, the next poll() gets about 300.
    int64_t deadline = timeout_ms >= 0 ? monotonic_ms() + timeout_ms : 0;
    for (;;) {
        pollfd entry{handle_, events, 0};
        int wait_ms = -1;
        if (timeout_ms >= 0) {
            int64_t left = deadline - monotonic_ms();
            // Clamped to 0 because poll() takes a negative time as no limit, and a deadline just
            // passed would then wait for ever.
            wait_ms = left > 0 ? static_cast<int>(left) : 0;
        }
        int result = ::poll(&entry, 1, wait_ms);
        // The event bits are positive, so callers can tell them from a time-out (0) and from the
        // negative codes.
        if (result > 0) return entry.revents;
        if (result == 0) return 0;
        if (errno != EINTR) return kest_network_socket_last_error();
    }
}

int32_t kest_network_socket::pending_error() {
    int error = 0;
    socklen_t length = sizeof error;
    // A failure of getsockopt() itself is reported through errno; otherwise the result is the
    // error stored on the socket.
    if (getsockopt(handle_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return kest_network_socket_last_error();
    return kest_network_socket_error_from_errno(error);
}

int32_t kest_network_socket::set_blocking() {
    int flags = fcntl(handle_, F_GETFL);
    // Only O_NONBLOCK is cleared; the other status flags are read first and written back
    // unchanged.
    if (flags < 0 || fcntl(handle_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        library_code_notify("Error in kest_network_socket::set_blocking(), setting blocking mode failed.",
                            KEST_NOTIFY_SOFTFAIL, KEST_AREA_SOCKET);
        return 0;
    }
    return 1;
}

int32_t kest_network_socket::set_nonblocking() {
    int flags = fcntl(handle_, F_GETFL);
    // As in set_blocking(), the existing flags are kept and only this bit changes.
    if (flags < 0 || fcntl(handle_, F_SETFL, flags | O_NONBLOCK) != 0) {
        library_code_notify("Error in kest_network_socket::set_nonblocking(), setting nonblocking mode failed.",
                            KEST_NOTIFY_SOFTFAIL, KEST_AREA_SOCKET);
        return 0;
    }
    return 1;
}
