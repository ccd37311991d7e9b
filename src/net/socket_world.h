// The socket world: every socket object the main loop polls. It owns them all
// and is the only place that destroys them, in its sweep, never in the middle
// of a call chain that may still use the socket.
//
// The main loop calls the four passes once per iteration in this order, with
// extra rounds of read_ready_sockets and process_sockets after the first
// process while its intake budget lasts, on the GUI thread; none of them
// blocks (every poll has a zero time-out). Sockets beyond the 64th in the
// world are not polled (the client has one).
#pragma once

#include <cstdint>

class kest_server_socket;

// Destroys sockets whose close time has come, then reads every readable socket
// (and every one whose TLS object still holds decrypted bytes).
void read_sockets();
// Another round of reading within one iteration (after process_sockets): reads
// every established socket that still has data ready, as read_sockets does,
// without sweeping or destroying anything. True when any bytes came in, so
// the caller processes them before it asks again.
bool read_ready_sockets();
// Per writeable socket in world order: a socket still connecting checks its
// connection, any other runs its per-iteration processing.
void process_sockets();
// Once per second: every writeable socket's per-second work.
void tick_sockets();
// Flushes each writable socket's queue (or finishes its connect or handshake),
// fails sockets whose handle reports an error, then runs the destruct chain.
void write_sockets();
// Destroys the sockets parked on the destruct chain whose reference count has dropped to 0.
void run_destruct_chain();

// What the sockets wait for while the main loop sleeps: one entry per open
// socket (its handle, and whether readable or writable news matters), and
// whether any socket needs the loop's rhythm instead (a close under way, TLS
// bytes already decrypted and unread). Sockets beyond the 64th are left out.
struct kest_socket_wait {
    int fd = -1;
    bool read = false;
    bool write = false;
};
struct kest_socket_wait_set {
    static constexpr int capacity = 64;
    kest_socket_wait sockets[capacity];
    int count = 0;
    bool busy = false;
};
void kest_socket_world_wait_set(kest_socket_wait_set& out);

// Called by every socket's constructor: the socket joins the head of the world.
void kest_socket_world_add(kest_server_socket* socket);
int32_t kest_socket_world_count();
bool kest_socket_world_contains(const kest_server_socket* socket);
// True only while the sweep itself destroys a socket.
bool kest_socket_world_destruct_locked();

// The two socket-debug switches (both off). With either on, the sockets' traces
// are reported as "SOCKET_DEBUG - ..." (debug, kest_server_socket).
extern bool kest_socket_debug;
extern bool kest_socket_debug_verbose;
inline bool kest_socket_debug_enabled() { return kest_socket_debug || kest_socket_debug_verbose; }
