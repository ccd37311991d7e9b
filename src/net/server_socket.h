// The base of every socket object the main loop polls: world membership, the
// handle, the TLS object, the peer and the close time.
//
// A socket joins the socket world when it is constructed and is owned by it
// from then on. Only the world's sweep destroys it (see socket_world.h); owners
// keep plain pointers, ask for a close, and drop the pointer when the socket
// reports that it is closing.
#pragma once

#include <cstdint>
#include <netinet/in.h>
#include <openssl/ssl.h>

#include "net/network_socket.h"

class kest_server_socket {
public:
    static constexpr uint32_t writeable_kind = 0x10;

    explicit kest_server_socket(uint32_t kind_flags);
    kest_server_socket(const kest_server_socket&) = delete;
    kest_server_socket& operator=(const kest_server_socket&) = delete;

    // Text for traces; an RPC socket gives its channel's peer name.
    virtual const char* name() { return ""; }
    virtual const char* type_name() { return ""; }
    // Frees the TLS object and closes the handle. Outside the world's sweep it
    // reports "CRITICAL ERROR - SOCKET DESTRUCT OUT OF LOCK." first.
    virtual ~kest_server_socket();
    // The handle is readable (or the TLS object holds decrypted bytes).
    virtual void read_fd() = 0;

    bool is_writeable() const { return (kind_flags_ & writeable_kind) != 0; }
    // The main-loop second at which the sweep destroys the socket; 0 = no close requested.
    int64_t close_time() const { return close_time_; }
    bool close_requested() const { return close_time_ != 0; }
    // True once the close time has come: the socket only waits for the sweep.
    bool close_time_reached() const;
    const char* peer_address_text() const { return peer_address_text_; }
    int32_t port() const { return port_; }
    kest_network_socket& network_socket() { return socket_; }
    SSL* tls_object() const { return ssl_; }
    // While above 0, the sweep parks the socket on the destruct chain instead of destroying it.
    int32_t reference_count = 0;

    // "SOCKET_DEBUG - (<this>) '<name>/<type>' [<ip>:<port>] <text>" when socket debugging is on.
    void trace(const char* text);

protected:
    friend class kest_socket_world_access;

    kest_server_socket* next_ = nullptr;  // link in the world list or the destruct chain
    uint32_t kind_flags_;
    char peer_address_text_[20] = {};
    int64_t close_time_ = 0;
    int32_t port_ = 0;
    kest_network_socket socket_;
    sockaddr_in peer_socket_address_{};
    int64_t connect_deadline_ = 0;  // main-loop second after which a pending connect has timed out
    SSL* ssl_ = nullptr;
};
