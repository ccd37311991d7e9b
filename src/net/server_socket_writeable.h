// A socket object with a connection: the connect and TLS-handshake state
// machine, reading, the strictly ordered outgoing queue and the orderly close.
//
// Connection states: 0 idle, 1 connecting (TCP), 3 TLS handshake (client),
// 4 TLS accept (server role; not used by the client), 9 established.
//
//   start_connection -> 1 -> (connect done) -> 3 with TLS -> (handshake) -> 9
//                            (connect done, no TLS) -----------------------> 9
//   1: a connect that neither completes nor fails for 10 seconds, or fails,
//      ends in start_connection_failed(reason); the owner then closes.
//   any: do_delayed_close / do_transport_failed_close -> 0.
//
// Closing is always deferred to the world's sweep. close_delayed() drains the
// queue, sends the TLS close notification and is destroyed at the latest 10
// seconds after the request; transport_failed() is destroyed in the next
// read_sockets() without flushing anything. A close asked for while a close
// notification is running is ignored, so owners may close from their close handling.
//
// Subclasses say what to do with received bytes (read_data), where outgoing
// buffers come from (next_outgoing_buffer), why the connection must end
// (failure_reason), and handle the connection outcomes.
#pragma once

#include <cstdint>

#include "net/server_socket.h"

struct kest_socket_buffer;

class kest_server_socket_writeable : public kest_server_socket {
public:
    enum connection_state_t : int32_t {
        idle = 0,
        connecting = 1,
        tls_connecting = 3,
        tls_accepting = 4,
        established = 9,
    };

    // The connect deadline, in seconds of the main loop's clock.
    static constexpr int64_t connect_timeout_s = 10;
    // The longest a delayed close may take to drain, in seconds.
    static constexpr int64_t delayed_close_limit_s = 10;

    // port: the peer port for traces (0 for the client's game socket). With
    // make_ssl_capable a TLS object is created at once from the process-wide context.
    kest_server_socket_writeable(int32_t port, bool make_ssl_capable);
    ~kest_server_socket_writeable() override;

    void read_fd() override;

    // Once per main-loop iteration once the connect is done.
    virtual void process() = 0;
    // Once per second.
    virtual void tick() = 0;
    virtual void write(const char* text) = 0;
    // Overrides do their own work first and then call these.
    virtual void do_delayed_close(const char* reason);
    virtual void do_transport_failed_close(const char* reason);
    virtual void report_connection_accepted();
    virtual void start_connection_success();
    virtual void start_connection_failed(const char* reason);
    // Latency figures in milliseconds; true when there are any. The plain socket has none.
    virtual bool get_latency(int32_t* observed, int32_t* observed_average, int32_t* peer, int32_t* peer_average);
    // Why the connection must end now, or null.
    virtual const char* failure_reason() = 0;
    // The next buffer to send, taken from the pool (the socket releases it), or null.
    virtual kest_socket_buffer* next_outgoing_buffer() = 0;
    // True while bytes wait to be written: a partly written buffer, or what
    // the subclass still has to hand out (output_waiting()).
    bool output_pending() { return requeued_ != nullptr || output_waiting(); }
    // Whether next_outgoing_buffer() would give anything now. The plain socket: never.
    virtual bool output_waiting() { return false; }
    // The socket is readable while established: read with read_fd_raw().
    virtual void read_data() = 0;
    // The handle is writable: drives the handshake or flushes the outgoing queue.
    virtual void write_fd();

    // Starts a non-blocking connect to a dotted IPv4 address. 1 when the
    // connect succeeded or is under way, 0 on failure (an invalid port is
    // reported at once; any other failure also reaches start_connection_failed
    // from the next process_sockets()).
    virtual int32_t start_connection(const char* address_text, int32_t port);
    // State 1: has the connect finished, failed or run out of time?
    void check_connection();
    void close_delayed(const char* reason);
    void transport_failed(const char* reason);
    // A close found while reading behind bytes that arrived in the same pass is
    // held back until those bytes have been processed (process_sockets calls
    // this after process()), so the peer's last messages are not lost.
    void finish_held_read_failure();

    // The server name sent in the TLS handshake (SNI); null or a literal address sends none.
    void set_tls_host_name(const char* host);

    int32_t connection_state() const { return connection_state_; }
    int64_t reads() const { return reads_; }
    int64_t bytes_read() const { return bytes_read_; }
    int64_t buffers_written() const { return buffers_written_; }
    int64_t bytes_written() const { return bytes_written_; }

protected:
    // One read: the byte count, or 0 when there is nothing now or the
    // connection has failed (then transport_failed() has run).
    int32_t read_fd_raw(uint8_t* buffer, int32_t size);
    // While set, a read that finds the connection gone holds the failure back
    // (see finish_held_read_failure) instead of closing at once.
    void hold_read_failures(bool hold) { hold_read_failures_ = hold; }

private:
    void make_ssl_capable();
    void start_ssl_connect();
    void ssl_try_connect();
    void set_established();
    void mark_outqueue_empty();
    void fail_plain_read(int32_t code);
    // Reports message and then the library's oldest error with this socket's peer.
    void report_ssl(const char* message, uint32_t flags, int error_kind);

    int64_t reads_ = 0;
    int64_t bytes_read_ = 0;
    int64_t buffers_written_ = 0;
    int64_t bytes_written_ = 0;
    int32_t connection_state_ = idle;
    bool in_close_notification_ = false;
    bool hold_read_failures_ = false;
    bool read_failure_held_ = false;
    bool held_reason_is_null_ = false;
    char held_reason_[128] = {};
    kest_socket_buffer* requeued_ = nullptr;  // the one partly written buffer, finished before any other
    int32_t connect_error_ = 0;               // a connect failure seen at once, for check_connection()
    char tls_host_name_[256] = {};
};
