/*
 * Carries one client's traffic through three layers: TLS at the socket, the authenticated channel
 * above it, and the channel interface on top. Received bytes go from SSL_read() into channel_,
 * come out as blocks in move_messages(), pass the owner and end in interface_; output goes the
 * other way and waits in outgoing_ for SSL_write(). state_ runs from accepting to open, possibly
 * draining, and closed. service() handles socket events; pump() must also run regularly, since
 * deadlines and drain timing live there. Failures reported by callbacks are only noted, and pump()
 * acts on them.
 */
#include "client_connection.h"

#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "message_codec.h"
#include "net/tls_context.h"
#include "rpc/proto/kest_client_rpc.pb.h"

namespace {

constexpr int32_t max_read_per_service = 262144;
// Checked before each append, so it can be exceeded by one chunk: 262143 bytes plus 31996 gives
// 294139 at most. The rest stays in the channel.
constexpr size_t max_buffered_output = 262144;
constexpr int32_t channel_chunk = 31996;
constexpr int64_t drain_limit_ms = 5000;
// After the last byte has gone out the connection stays up this long (unless the
// client closes first), so a client that stops reading at the close still gets
// to handle the last messages.
constexpr int64_t close_grace_ms = 300;

// Hands a packet of one service to the owner as a devserver_message.
template <class T>
class forward_handler : public kest_rpc_channel_packet_handler<T> {
public:
    forward_handler(const char* service, client_connection& connection, client_connection_owner& owner)
        : kest_rpc_channel_packet_handler<T>(service), service_(service), connection_(connection), owner_(owner) {}

    // Turns the typed packet back into bytes so that decode_message() produces the same generic
    // form that move_messages() hands over. A packet that does not decode is dropped.
    void do_packet_handler(kest_rpc_channel_interface*, const kest_frameinfo&, T& message) override {
        std::string bytes = message.SerializeAsString();
        devserver_message decoded;
        if (decode_message(service_, message.GetTypeName(), reinterpret_cast<const uint8_t*>(bytes.data()),
                           static_cast<uint32_t>(bytes.size()), &decoded))
            owner_.packet_received(connection_, decoded);
    }

private:
    const char* service_;
    client_connection& connection_;
    client_connection_owner& owner_;
};

}  // namespace

// A failed setup still yields an object, already in state_closed, which the owner removes like any
// finished connection. The callbacks receive this, so the object must stay at one address.
client_connection::client_connection(int32_t id, int fd, std::string peer, SSL_CTX* tls, const krk_key* server_key,
                                     const krk_key* root_key, client_connection_owner& owner,
                                     const connection_settings& settings, int64_t now_ms)
    : id_(id),
      fd_(fd),
      peer_(std::move(peer)),
      owner_(owner),
      settings_(settings),
      accepted_ms_(now_ms),
      channel_(server_key, root_key, kest_rpc_channel_base::mode_server) {
    ssl_ = SSL_new(tls);
    if (!ssl_ || SSL_set_fd(ssl_, fd_) != 1) {
        drop("cannot create the TLS object");
        return;
    }
    SSL_set_accept_state(ssl_);
    channel_.set_status_callback(on_status, this);
    interface_.set_keepalive_callback(on_keepalive, this);
    interface_.register_packet_handler(new forward_handler<kest_client_rpc::text_block>("text_block", *this, owner_));
    interface_.register_packet_handler(new forward_handler<kest_client_rpc::version_info>("versioninfo", *this, owner_));
}

// drop() sets fd_ to -1 but leaves ssl_, so the TLS object is freed here and the handle is closed
// just once. A handle given by SSL_set_fd() is not closed by SSL_free().
client_connection::~client_connection() {
    if (ssl_) SSL_free(ssl_);
    if (fd_ >= 0) close(fd_);
}

short client_connection::poll_events() const {
    if (state_ == state_closed) return 0;
    if (stalled_) return POLLIN;
    short events = POLLIN;
    // POLLOUT is asked for only while output waits, because a writable socket would otherwise wake
    // poll() at once in each round.
    if (tls_wants_write_ || !outgoing_.empty()) events |= POLLOUT;
    return events;
}

void client_connection::on_status(kest_rpc_channel_authenticated*, void* self, const char* reason) {
    auto* me = static_cast<client_connection*>(self);
    if (reason) {
        if (me->close_reason_.empty()) me->close_reason_ = reason;
        return;  // service() drops the connection once the refusal has gone out
    }
    if (!me->reported_established_) {
        me->reported_established_ = true;
        me->owner_.connection_established(*me);
    }
}

void client_connection::on_keepalive(void* self, bool failed, int32_t, int32_t, int32_t, int32_t) {
    // Only remembered here: the interface is in the middle of its tick.
    if (failed) static_cast<client_connection*>(self)->keepalive_failed_ = true;
}

void client_connection::service(short revents, int64_t now_ms) {
    if (state_ == state_closed) return;
    if (revents & POLLNVAL) {
        drop("socket error");
        return;
    }
    if (stalled_) {
        discard_stalled_input();
        return;
    }
    if (state_ == state_tls_accepting) {
        accept_tls();
        if (state_ != state_open) return;
    }
    read_available();
    pump(now_ms);
}

void client_connection::accept_tls() {
    // OpenSSL keeps one error queue per thread, so an entry left by another connection could be
    // taken for the outcome of this call.
    kest_ssl_clear_errors();
    int result = SSL_accept(ssl_);
    if (result == 1) {
        state_ = state_open;
        tls_wants_write_ = false;
        return;
    }
    int kind = kest_ssl_error_kind(ssl_, result);
    if (kind == SSL_ERROR_WANT_READ) tls_wants_write_ = false;
    else if (kind == SSL_ERROR_WANT_WRITE) tls_wants_write_ = true;
    else drop("TLS handshake failed");
}

void client_connection::read_available() {
    uint8_t buffer[16384];
    int32_t total = 0;
    while (state_ == state_open || state_ == state_draining) {
        // With the channel's buffer full, the bytes stay in the socket, and TCP slows the client
        // down until move_messages() has made room.
        if (total >= max_read_per_service || channel_.rx_free_space() == 0) return;
        kest_ssl_clear_errors();
        int n = SSL_read(ssl_, buffer, sizeof buffer);
        if (n > 0) {
            total += n;
            // While draining, input is read and thrown away, which still lets the client's close
            // be noticed.
            if (state_ == state_open) channel_.rx_store_bytes(buffer, n);
            continue;
        }
        int kind = kest_ssl_error_kind(ssl_, n);
        if (kind == SSL_ERROR_WANT_READ) return;
        if (kind == SSL_ERROR_WANT_WRITE) {
            tls_wants_write_ = true;
            return;
        }
        drop("connection closed by the client");
        return;
    }
}

void client_connection::move_messages() {
    kest_frameinfo_ptr info;
    kest_byte_block payload;
    uint32_t length = 0;
    // state_ is tested for each block because message_arrived() may lead the owner to close the
    // connection. Input goes first so that replies the interface produces leave in the second loop
    // of the same call.
    while (state_ == state_open && channel_.rx_take_block(&info, &payload, &length)) {
        devserver_message message;
        bool decoded = decode_message(info->rpc_service_name(), info->proto_name(), payload.get(), length, &message);
        if (!decoded) message = devserver_message(info->rpc_service_name());
        owner_.message_arrived(*this, *info, message, decoded, length);
        bool ping = info->message_type() == kest_rpc::RPC_MESSAGE_TYPE_TRANSACTION_REQUEST &&
                    info->rpc_service_name() == "rpc/ping";
        if (ping && !answer_pings_) continue;
        interface_.rx_store_block(*info, payload.get(), length);
    }
    while (channel_.established() && interface_.tx_take(&info, &payload, &length))
        channel_.tx_send_block(*info, payload.get(), length);
}

void client_connection::fill_outgoing() {
    char chunk[channel_chunk];
    while (outgoing_.size() < max_buffered_output) {
        int32_t n = channel_.tx_get_bytes(chunk, sizeof chunk);
        if (n <= 0) return;
        outgoing_.append(chunk, static_cast<size_t>(n));
    }
}

void client_connection::write_pending() {
    while (!outgoing_.empty() && (state_ == state_open || state_ == state_draining)) {
        kest_ssl_clear_errors();
        int size = static_cast<int>(std::min<size_t>(outgoing_.size(), 16384));
        int n = SSL_write(ssl_, outgoing_.data(), size);
        if (n > 0) {
            // Accepted bytes leave the front while new ones are added at the back. A repeated
            // SSL_write() thus starts with the same bytes, as OpenSSL expects after a WANT result.
            outgoing_.erase(0, static_cast<size_t>(n));
            tls_wants_write_ = false;
            continue;
        }
        int kind = kest_ssl_error_kind(ssl_, n);
        if (kind == SSL_ERROR_WANT_WRITE) {
            tls_wants_write_ = true;
            return;
        }
        if (kind == SSL_ERROR_WANT_READ) return;
        drop("write failed");
        return;
    }
}

void client_connection::pump(int64_t now_ms) {
    if (state_ == state_closed || stalled_) return;
    // One deadline covers both handshakes: accepted at 1000 with a limit of 20000, the connection
    // is dropped from 21001 on. With TLS up but the channel not yet established, control goes on,
    // because the steps below also carry the channel's own handshake bytes.
    if (state_ == state_tls_accepting || !channel_.established()) {
        if (now_ms - accepted_ms_ > settings_.handshake_timeout_ms) {
            drop("handshake timed out");
            return;
        }
        if (state_ == state_tls_accepting) return;
    }
    if (keepalive_failed_) {
        drop("rpc keepalive timeout");
        return;
    }
    move_messages();
    fill_outgoing();
    write_pending();
    if (state_ == state_closed) return;
    if (const char* reason = channel_.failure_reason()) {
        // The refusal (a NACK line or a failed verdict) has been written as far as the socket took it.
        drop(reason);
        return;
    }
    if (state_ == state_draining) {
        if (drain_started_ms_ < 0) drain_started_ms_ = now_ms;
        bool flushed = outgoing_.empty() && !channel_.tx_pending() && !interface_.tx_pending();
        if (flushed && flushed_ms_ < 0) flushed_ms_ = now_ms;
        // Draining since 0 and flushed at 1000, the connection closes at 1300. Flushed at 4900, it
        // meets the drain limit first, at 5001, and ends without a TLS shutdown.
        if (flushed && now_ms - flushed_ms_ >= close_grace_ms) {
            kest_ssl_clear_errors();
            SSL_shutdown(ssl_);
            drop(close_reason_);
        } else if (now_ms - drain_started_ms_ > drain_limit_ms) {
            drop(close_reason_);
        }
    }
}

void client_connection::keepalive_tick() {
    if (state_ == state_open && !stalled_ && channel_.established()) interface_.keepalive_tick();
}

bool client_connection::send(const devserver_message& message) {
    if (state_ != state_open || !channel_.established()) return false;
    auto encoded = encode_message(message);
    if (!encoded) return false;
    echo_.server_sent(message);
    return interface_.tx_send_packet(message.service.c_str(), *encoded) == 1;
}

void client_connection::close_after_flush(const char* reason) {
    if (state_ == state_closed || state_ == state_draining) return;
    if (state_ != state_open) {
        drop(reason);
        return;
    }
    // Runs while state_ is still open, because blocks already received are no longer handed over
    // once it is draining.
    move_messages();
    close_reason_ = reason;
    state_ = state_draining;
    drain_started_ms_ = -1;
}

void client_connection::inject_fault(fault kind) {
    if (state_ != state_open || !channel_.established()) return;
    move_messages();
    fill_outgoing();
    // What was queued earlier now lies in outgoing_ as far as its limit allows, so this marks
    // where the broken frame begins.
    size_t before = outgoing_.size();
    kest_client_rpc::text_block block;
    block.set_text("This frame is broken on purpose.\n");
    interface_.tx_send_packet("text_block", block);
    move_messages();
    fill_outgoing();
    if (outgoing_.size() <= before) return;
    if (kind == fault::corrupt) {
        outgoing_.back() = static_cast<char>(outgoing_.back() ^ 0x5a);
        return;  // written by the next pump
    }
    // With 100 bytes before and a frame of 60, the size goes from 160 to 130, which leaves 30
    // bytes of the frame.
    outgoing_.resize(before + (outgoing_.size() - before) / 2);
    // Waits up to about a second for the half frame to leave, and the server's poll loop stands
    // still meanwhile.
    for (int attempt = 0; attempt < 100 && !outgoing_.empty() && state_ == state_open; ++attempt) {
        write_pending();
        if (!outgoing_.empty()) usleep(10 * 1000);
    }
    if (kind == fault::stall) {
        stalled_ = true;
        return;
    }
    // A zero linger time makes close() send a reset. drop() is not used for this, because its
    // shutdown() would first send an ordinary end of stream.
    linger option{1, 0};
    if (fd_ >= 0) setsockopt(fd_, SOL_SOCKET, SO_LINGER, &option, sizeof option);
    interface_.disable();
    state_ = state_closed;
    close_reason_ = "reset by script";
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

void client_connection::discard_stalled_input() {
    char buffer[16384];
    ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) drop("connection closed by the client");
}

// The first reason given stays, so a client that closes during a drain does not replace the
// owner's reason. The object itself lives on, so callers up the stack can still test state_.
void client_connection::drop(const std::string& reason) {
    if (state_ == state_closed) return;
    if (close_reason_.empty()) close_reason_ = reason;
    interface_.disable();
    state_ = state_closed;
    if (fd_ >= 0) {
        ::shutdown(fd_, SHUT_RDWR);
        close(fd_);
        fd_ = -1;
    }
}
