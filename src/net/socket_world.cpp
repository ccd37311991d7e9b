/*
 * Keeps the sockets in a singly linked list and drives them through the read, process, tick and
 * write passes. The polling passes first collect sockets and poll entries into a local set, then
 * act on the results by index. A socket whose close time has come leaves the list at the start of
 * read_sockets(); it is deleted there, or parked on the destruct chain while references to it
 * remain. Both lists run through the same link field of the socket, so a socket can be on only one
 * of them at a time. The state is global and unlocked, so all of this has to stay on one thread.
 */
#include "net/socket_world.h"

#include <cerrno>
#include <poll.h>

#include "core/notify.h"
#include "core/string_buffer.h"
#include "net/server_socket_writeable.h"

bool kest_socket_debug = false;
bool kest_socket_debug_verbose = false;

// The world's view of a socket's list link and close bookkeeping.
class kest_socket_world_access {
public:
    // Returns a reference to the link itself, so callers can both follow it and take its address
    // to unlink a socket in place.
    static kest_server_socket*& next(kest_server_socket* socket) { return socket->next_; }
};

namespace {

constexpr int max_polled = 64;

kest_server_socket* world_head = nullptr;
int32_t world_count = 0;
kest_server_socket* destruct_chain = nullptr;
bool destruct_lock = false;

// One poll pass: the sockets and their poll entries, index for index.
struct poll_set {
    pollfd entries[max_polled];
    kest_server_socket* sockets[max_polled];
    int count = 0;

    void add(kest_server_socket* socket, short events) {
        // Sockets past the limit are dropped without a report, so they get no events in this pass.
        if (count >= max_polled) return;
        entries[count] = pollfd{socket->network_socket().handle(), events, 0};
        sockets[count] = socket;
        ++count;
    }

    // false after reporting a failure.
    bool poll_now(const char* failure_line) {
        // An empty set counts as success, so the callers simply loop over nothing.
        if (count == 0) return true;
        int result;
        // The zero time-out makes this a check without waiting. A signal may interrupt it, in
        // which case it is repeated.
        do result = ::poll(entries, static_cast<nfds_t>(count), 0);
        while (result < 0 && errno == EINTR);
        // Zero ready entries is success too: a TLS socket may still hold decrypted bytes that the
        // poll cannot see.
        if (result >= 0) return true;
        kest_string_buffer line;
        line.append("Error in select: ").append(kest_network_socket_error_text(kest_network_socket_last_error()));
        library_code_notify(line.text(), KEST_NOTIFY_SOFTFAIL, KEST_AREA_SERVER_SOCKET);
        library_code_notify(failure_line, KEST_NOTIFY_SOFTFAIL, KEST_AREA_SERVER_SOCKET);
        return false;
    }
};

// The flag is up exactly while the destructor runs, which lets code reached from there tell this
// deletion from one made elsewhere.
void destroy(kest_server_socket* socket) {
    destruct_lock = true;
    delete socket;
    destruct_lock = false;
}

// The socket must already be unlinked from the world: parking it overwrites its link, which would
// otherwise cut off the rest of the world list.
void destroy_socket_already_removed(kest_server_socket* socket) {
    if (socket->reference_count > 0) {
        socket->trace("kest_server_socket::destroy_socket_already_removed() - queueing destruct.");
        kest_socket_world_access::next(socket) = destruct_chain;
        destruct_chain = socket;
        return;
    }
    socket->trace("kest_server_socket::destroy_socket_already_removed() - immediate destruct.");
    destroy(socket);
}

// The cast relies on is_writeable() being true only for objects of the derived class; other
// sockets give null and are skipped by the callers.
kest_server_socket_writeable* as_writeable(kest_server_socket* socket) {
    return socket->is_writeable() ? static_cast<kest_server_socket_writeable*>(socket) : nullptr;
}

}  // namespace

void kest_socket_world_add(kest_server_socket* socket) {
    // Joining at the head means that a pass which has already moved beyond the head does not visit
    // the new socket.
    kest_socket_world_access::next(socket) = world_head;
    world_head = socket;
    ++world_count;
    if (kest_socket_debug_enabled()) {
        kest_string_buffer line;
        line.append_printf("SOCKET_DEBUG - (%p) [%s:%d] kest_server_socket::add_to_world()", static_cast<void*>(socket),
                           socket->peer_address_text(), socket->port());
        library_code_notify(line.text(), KEST_NOTIFY_DEBUG, KEST_AREA_SERVER_SOCKET);
    }
}

int32_t kest_socket_world_count() { return world_count; }

bool kest_socket_world_contains(const kest_server_socket* socket) {
    for (kest_server_socket* s = world_head; s; s = kest_socket_world_access::next(s))
        if (s == socket) return true;
    return false;
}

bool kest_socket_world_destruct_locked() { return destruct_lock; }

void read_sockets() {
    poll_set set;
    // Points at the link that leads to the current socket, either the head or the previous
    // socket's field, so removal needs no special case for the first one.
    kest_server_socket** link = &world_head;
    while (kest_server_socket* socket = *link) {
        if (socket->close_time_reached()) {
            socket->trace("kest_server_socket::read_sockets() - closing timer 0.");
            *link = kest_socket_world_access::next(socket);
            --world_count;
            destroy_socket_already_removed(socket);
            // The link now leads to the following socket, so the walk goes on without advancing;
            // moving on here would skip one.
            continue;
        }
        // A socket with a close requested is no longer read, even while it stays in the world
        // waiting for its close time.
        if (!socket->close_requested() && socket->network_socket().is_open()) set.add(socket, POLLIN);
        link = &kest_socket_world_access::next(socket);
    }
    if (!set.poll_now("Error in read_sockets(), select call failed.")) return;

    for (int i = 0; i < set.count; ++i) {
        kest_server_socket* socket = set.sockets[i];
        // Bytes that OpenSSL has already decrypted are gone from the kernel's buffer, so the poll
        // does not report them and SSL_pending has to be asked as well.
        SSL* tls = socket->tls_object();
        short events = set.entries[i].revents;
        // An error or hang-up is read like data, so the read reports what happened.
        bool readable = (events & (POLLIN | POLLHUP | POLLERR)) && !(events & POLLNVAL);
        if ((tls && SSL_pending(tls) > 0) || readable) socket->read_fd();
    }
}

bool read_ready_sockets() {
    poll_set set;
    for (kest_server_socket* socket = world_head; socket; socket = kest_socket_world_access::next(socket)) {
        kest_server_socket_writeable* writeable = as_writeable(socket);
        // Sockets still connecting or in their handshake are left out; the extra rounds are for
        // established ones only.
        if (writeable && writeable->connection_state() == kest_server_socket_writeable::established &&
            !writeable->close_requested() && writeable->network_socket().is_open())
            set.add(socket, POLLIN);
    }
    if (set.count == 0 || !set.poll_now("Error in read_sockets(), select call failed.")) return false;

    bool took_any = false;
    for (int i = 0; i < set.count; ++i) {
        auto* socket = static_cast<kest_server_socket_writeable*>(set.sockets[i]);
        SSL* tls = socket->tls_object();
        short events = set.entries[i].revents;
        bool readable = (events & (POLLIN | POLLHUP | POLLERR)) && !(events & POLLNVAL);
        if (!(tls && SSL_pending(tls) > 0) && !readable) continue;
        // A hang-up or error also counts as readable but may bring no bytes. Comparing the totals
        // keeps such a socket from making the caller ask for yet another round.
        int64_t before = socket->bytes_read();
        socket->read_fd();
        if (socket->bytes_read() != before) took_any = true;
    }
    return took_any;
}

void process_sockets() {
    for (kest_server_socket* socket = world_head; socket; socket = kest_socket_world_access::next(socket)) {
        kest_server_socket_writeable* writeable = as_writeable(socket);
        // A socket whose close time has come only waits for the sweep in read_sockets(), so it
        // gets no more processing.
        if (!writeable || writeable->close_time_reached()) continue;
        if (writeable->connection_state() == kest_server_socket_writeable::connecting)
            writeable->check_connection();
        else
            writeable->process();
        // Runs last for the socket, after check_connection() or process() has had its turn in this
        // iteration.
        writeable->finish_held_read_failure();
    }
}

void tick_sockets() {
    for (kest_server_socket* socket = world_head; socket; socket = kest_socket_world_access::next(socket))
        if (kest_server_socket_writeable* writeable = as_writeable(socket)) writeable->tick();
}

void write_sockets() {
    poll_set set;
    // A socket with a close requested stays in the set until its close time, so its queue can
    // still drain.
    for (kest_server_socket* socket = world_head; socket; socket = kest_socket_world_access::next(socket))
        if (socket->is_writeable() && socket->network_socket().is_open() && !socket->close_time_reached())
            set.add(socket, POLLOUT);
    if (!set.poll_now("Error in write_sockets(), select call failed.")) return;

    for (int i = 0; i < set.count; ++i) {
        // The cast holds because the loop above admits writeable sockets only.
        kest_server_socket_writeable* socket = static_cast<kest_server_socket_writeable*>(set.sockets[i]);
        short events = set.entries[i].revents;
        // Failed earlier in this pass: it only waits for the sweep, its queue is not flushed.
        if (socket->close_time_reached()) continue;
        if (socket->connection_state() == kest_server_socket_writeable::connecting) {
            // A finished connect, failed or not, shows up as writable.
            if (events) socket->check_connection();
            continue;
        }
        // An error takes precedence over POLLOUT, as both can be set together. A hang-up alone
        // does nothing here; read_sockets() treats it as readable.
        if (events & (POLLERR | POLLNVAL))
            socket->transport_failed("write select exception");
        else if (events & POLLOUT)
            socket->write_fd();
    }
    run_destruct_chain();
}

void kest_socket_world_wait_set(kest_socket_wait_set& out) {
    out.count = 0;
    out.busy = destruct_chain != nullptr;
    for (kest_server_socket* socket = world_head; socket; socket = kest_socket_world_access::next(socket)) {
        // A closing socket gets no entry. It needs the passes to come round for its close time to
        // be noticed, and no event on its handle would announce that.
        if (socket->close_requested() || socket->close_time_reached()) {
            out.busy = true;
            continue;
        }
        if (!socket->network_socket().is_open()) continue;
        SSL* tls = socket->tls_object();
        if (tls && SSL_pending(tls) > 0) out.busy = true;
        kest_socket_wait wait;
        wait.fd = socket->network_socket().handle();
        wait.read = true;
        if (kest_server_socket_writeable* writeable = as_writeable(socket)) {
            switch (writeable->connection_state()) {
            case kest_server_socket_writeable::connecting:
                // A finished connect shows as writable; nothing is read before it.
                wait.read = false;
                wait.write = true;
                break;
            case kest_server_socket_writeable::established:
                // An idle connection is nearly always writable, so asking for that with an empty
                // queue would wake the loop at once, over and over.
                wait.write = writeable->output_pending();
                break;
            default:
                // The TLS handshake goes on when the peer's next flight arrives.
                break;
            }
        }
        // Only the entry is dropped when the array is full; busy has already taken this socket
        // into account.
        if (out.count < kest_socket_wait_set::capacity) out.sockets[out.count++] = wait;
    }
}

void run_destruct_chain() {
    kest_server_socket** link = &destruct_chain;
    while (kest_server_socket* socket = *link) {
        if (socket->reference_count > 0) {
            socket->trace("kest_server_socket::run_destruct_chain(), doing nothing.");
            // A socket still referenced stays parked and the walk steps over it; a later run looks
            // at it again.
            link = &kest_socket_world_access::next(socket);
            continue;
        }
        socket->trace("kest_server_socket::run_destruct_chain(), final destruct.");
        // A negative count is reported, but the socket is destroyed just as with a count of 0.
        if (socket->reference_count < 0) {
            kest_string_buffer line;
            line.append_printf("Error in kest_server_socket::run_destruct_chain(), got ref count of %d.",
                               socket->reference_count);
            library_code_notify(line.text(), KEST_NOTIFY_SOFTFAIL, KEST_AREA_SERVER_SOCKET);
        }
        *link = kest_socket_world_access::next(socket);
        destroy(socket);
    }
}
