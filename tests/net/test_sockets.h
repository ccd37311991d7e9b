// Socket objects for the world tests: a plain writeable socket that records
// what happens to it, an RPC socket that does the same, and a channel that
// simply stores the bytes it receives and hands out the bytes it is given.
// Their records outlive them, so a test can look after the world destroyed them.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/clock.h"
#include "net/main_loop.h"
#include "net/server_rpc_socket.h"
#include "net/socket_buffer.h"
#include "net/socket_world.h"
#include "net_test_support.h"

namespace net_test {

struct socket_record {
    std::vector<std::string> events;  // "success", "failed:<reason>", "delayed:<reason>", "transport:<reason>"
    std::string received;
    std::string outgoing;        // waiting to be taken by the socket
    int64_t taken = 0;           // bytes the socket took from `outgoing` so far
    bool destroyed = false;
    bool close_on_failure = true;      // an owner closes a failed connect, as the client does
    bool nested_close = false;         // ask for a delayed close from inside the failed-transport close
    // channel side
    std::string failure;
    bool interface_closed = false;
    bool disabled = false;
    int32_t space = 1 << 30;
    int processed = 0;
    size_t processed_bytes = 0;        // how much of `received` the channel had processed
    std::vector<size_t> processed_sizes;  // processed_bytes at every process() call
    size_t processed_at_failure = 0;   // processed_bytes when the transport failed
    int ticks = 0;
    kest_socket_channel_listener* listener = nullptr;
    int32_t latency[4] = {0, 0, 0, 0};
    std::vector<std::string> statuses;  // what the owner's status callback saw ("up" or the reason)

    bool has_event(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    // Takes up to max bytes of `outgoing`.
    int32_t take(uint8_t* destination, int32_t max) {
        int32_t count = static_cast<int32_t>(std::min<size_t>(outgoing.size(), static_cast<size_t>(max)));
        memcpy(destination, outgoing.data(), static_cast<size_t>(count));
        outgoing.erase(0, static_cast<size_t>(count));
        taken += count;
        return count;
    }
};

inline std::string reason_text(const char* reason) { return reason ? reason : "(null)"; }

// A plain (or TLS-capable) writeable socket that records its outcomes.
class line_socket : public kest_server_socket_writeable {
public:
    line_socket(std::shared_ptr<socket_record> record, bool tls = false)
        : kest_server_socket_writeable(0, tls), record_(std::move(record)) {}
    ~line_socket() override { record_->destroyed = true; }

    void process() override { ++record_->processed; }
    void tick() override { ++record_->ticks; }
    void write(const char* text) override { record_->outgoing += text; }
    void do_delayed_close(const char* reason) override {
        record_->events.push_back("delayed:" + reason_text(reason));
        kest_server_socket_writeable::do_delayed_close(reason);
    }
    void do_transport_failed_close(const char* reason) override {
        record_->events.push_back("transport:" + reason_text(reason));
        if (record_->nested_close) close_delayed("nested");
        kest_server_socket_writeable::do_transport_failed_close(reason);
    }
    void start_connection_success() override { record_->events.push_back("success"); }
    void start_connection_failed(const char* reason) override {
        record_->events.push_back("failed:" + reason_text(reason));
        if (record_->close_on_failure) transport_failed(reason);
    }
    const char* failure_reason() override { return record_->failure.empty() ? nullptr : record_->failure.c_str(); }
    bool output_waiting() override { return !record_->outgoing.empty(); }
    kest_socket_buffer* next_outgoing_buffer() override {
        if (record_->outgoing.empty()) return nullptr;
        kest_socket_buffer* buffer = kest_socket_buffer::take();
        buffer->length = static_cast<uint16_t>(record_->take(buffer->data, kest_socket_buffer::capacity));
        return buffer;
    }
    void read_data() override {
        uint8_t buffer[65536];
        while (int32_t count = read_fd_raw(buffer, sizeof buffer))
            record_->received.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(count));
    }

private:
    std::shared_ptr<socket_record> record_;
};

// The channel seam, implemented as plainly as possible.
class recording_channel : public kest_socket_channel {
public:
    explicit recording_channel(std::shared_ptr<socket_record> record) : record_(std::move(record)) {}
    void attach(kest_socket_channel_listener* listener) override { record_->listener = listener; }
    int32_t receive_space() override { return record_->space; }
    void receive_bytes(const uint8_t* data, int32_t length) override {
        record_->received.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    }
    int32_t take_outgoing(uint8_t* destination, int32_t max_length) override {
        return record_->take(destination, max_length);
    }
    bool has_outgoing() override { return !record_->outgoing.empty(); }
    void process() override {
        ++record_->processed;
        record_->processed_bytes = record_->received.size();
        record_->processed_sizes.push_back(record_->processed_bytes);
    }
    void tick() override { ++record_->ticks; }
    const char* failure_string() override { return record_->failure.empty() ? nullptr : record_->failure.c_str(); }
    // Like the real channel interface: disabling it (the socket's own close) closes it too.
    bool interface_closed() override { return record_->interface_closed || record_->disabled; }
    void disable() override { record_->disabled = true; }
    const char* peer_name() override { return "test-peer"; }
    void get_latency(int32_t* observed, int32_t* observed_average, int32_t* peer, int32_t* peer_average) override {
        *observed = record_->latency[0];
        *observed_average = record_->latency[1];
        *peer = record_->latency[2];
        *peer_average = record_->latency[3];
    }

private:
    std::shared_ptr<socket_record> record_;
};

// An RPC socket whose outcomes are recorded like line_socket's.
class test_rpc_socket : public kest_server_rpc_socket {
public:
    test_rpc_socket(std::shared_ptr<socket_record> record, status_callback callback)
        : kest_server_rpc_socket(0, new recording_channel(record), callback), record_(std::move(record)) {}
    ~test_rpc_socket() override { record_->destroyed = true; }

    void start_connection_success() override { record_->events.push_back("success"); }
    void do_delayed_close(const char* reason) override {
        record_->events.push_back("delayed:" + reason_text(reason));
        kest_server_rpc_socket::do_delayed_close(reason);
    }
    void do_transport_failed_close(const char* reason) override {
        record_->events.push_back("transport:" + reason_text(reason));
        record_->processed_at_failure = record_->processed_bytes;
        kest_server_rpc_socket::do_transport_failed_close(reason);
    }
    std::shared_ptr<socket_record> record() const { return record_; }

private:
    std::shared_ptr<socket_record> record_;
};

// One main-loop iteration at now_us (the real clock by default).
inline void iterate(int64_t now_us = kest_time_us()) { kest_main_loop_iteration(now_us, kest_socket_world_steps()); }

// Runs the main loop on the real clock until done() or timeout_ms (a bound
// for a failing test, long enough for a busy machine).
inline bool run_until(const std::function<bool()>& done, int timeout_ms = 60000) {
    int64_t deadline = now_ms() + timeout_ms;
    while (now_ms() < deadline) {
        iterate();
        if (done()) return true;
        usleep(1000);
    }
    return false;
}

// Bytes whose value depends on their position, so a lost or moved byte shows.
inline std::string pattern(size_t length) {
    std::string data(length, '\0');
    for (size_t i = 0; i < length; ++i) data[i] = static_cast<char>((i * 7 + i / 4093) & 0xff);
    return data;
}

// Closes whatever the test left in the world and sweeps it away, on the real
// clock or on the test's own clock when that has run ahead.
inline void sweep_world(const std::vector<kest_server_socket_writeable*>& sockets, int64_t test_now_us = 0) {
    int64_t now_us = std::max(kest_time_us(), test_now_us);
    iterate(now_us);
    for (kest_server_socket_writeable* socket : sockets)
        if (kest_socket_world_contains(socket)) socket->transport_failed("test over");
    iterate(now_us);
    iterate(now_us);
}

}  // namespace net_test
