/*
 * Opens, watches and closes the link to the game server. start_rpc_connect() resolves the host and
 * creates a socket, whose callbacks then check the certificate, note the authentication and pass
 * progress or failure to the session. Both close overrides end in report_close(), which tells the
 * holder through socket_disconnect(). Holder and socket point at each other, so each clears its
 * pointer before a call that may lead back to it, and detach() silences a socket that outlives its
 * holder.
 */
#include "session/rpc_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

#include "config/system_config.h"
#include "core/debug_log.h"
#include "core/string_buffer.h"
#include "net/main_loop.h"
#include "net/name_lookup.h"
#include "rpc/builtin_keys.h"
#include "rpc/proto/kest_client_rpc.pb.h"
#include "rpc/rpc_socket_channel.h"
#include "session/game_session.h"
#include "session/session_settings.h"

namespace {

// The longest command text sent; the line feed makes it 5,999 bytes, a full text buffer.
constexpr size_t max_command_bytes = 5998;

}  // namespace

// ---- rpc_socket ----

rpc_socket::rpc_socket(rpc_connection* holder, kest_game_session* session, std::string pin_key)
    : kest_server_rpc_socket(0, kest_make_client_socket_channel(), rpc_channel_connected_callback),
      holder_(holder),
      session_(session),
      rpc_channel_(static_cast<kest_rpc_socket_channel*>(channel())),
      pin_key_(std::move(pin_key)),
      handshake_deadline_s_(server_time_s + handshake_timeout_s) {}

kest_rpc_channel_interface& rpc_socket::channel_interface() { return rpc_channel_->channel_interface(); }

// With both pointers null, report_close() returns at once, status reports are skipped and the
// receive handlers drop their messages.
void rpc_socket::detach() {
    holder_ = nullptr;
    session_ = nullptr;
}

int32_t rpc_socket::rpc_channel_connected_callback(kest_server_rpc_socket* socket, const char* peer_name,
                                                   const char* reason) {
    // The downcast holds because the rpc_socket constructor is what installs this callback, on its
    // own base.
    auto* self = static_cast<rpc_socket*>(socket);
    if (reason) {
        if (debug_level >= 1) debug_printf("rpc_channel_connected_callback reported connect fail, reason '%s'\n", reason);
        self->start_connection_failed("connection failed");
        return 0;
    }
    if (debug_level >= 1) debug_printf("Client got server username '%s'\n", peer_name ? peer_name : "");
    self->authenticated_ = true;
    // Packet handlers are registered only here, after authentication and after the session has
    // heard the new status. Either pointer may be null by now: both after detach(), holder_ alone
    // after the close was reported.
    if (self->session_ && self->holder_) {
        self->session_->socket_update_start_connection_status(*self->holder_, kest_game_session::status_authenticated);
        self->session_->register_packet_handlers(*self);
    }
    return 0;
}

void rpc_socket::start_connection_success() {
    // The pin check comes before the TLS status, so a refused server is never shown as up; by the
    // time it returns false, the close has already been requested.
    if (!certificate_accepted()) return;
    if (session_ && holder_) session_->socket_update_start_connection_status(*holder_, kest_game_session::status_tls_up);
}

// The server must show the certificate it showed the first time.
bool rpc_socket::certificate_accepted() {
    if (!session_) return true;
    // SSL_get1_peer_certificate() hands over a reference of its own, hence the X509_free() below,
    // which accepts null too.
    X509* certificate = tls_object() ? SSL_get1_peer_certificate(tls_object()) : nullptr;
    std::string fingerprint = kest_certificate_fingerprint(certificate);
    X509_free(certificate);
    std::string stored;
    // Only the differs verdict refuses a certificate that was presented; an empty fingerprint
    // skips the lookup and is refused as well.
    if (!fingerprint.empty() &&
        session_->certificate_pins().check(pin_key_, fingerprint, &stored) !=
            kest_server_certificate_pins::verdict::differs)
        return true;

    if (debug_level >= 1)
        debug_printf("Error in rpc_socket::start_connection_success(), certificate of '%s' is '%s', expected '%s'.\n",
                     pin_key_.c_str(), fingerprint.empty() ? "(none)" : fingerprint.c_str(), stored.c_str());
    // Must be set before transport_failed(): report_close() passes this text on, and because it
    // isn't empty, the end is shown with its reason and not reported as a failed attempt.
    disconnect_reason_ = fingerprint.empty()
        ? "The game server did not present a certificate.  Connection refused."
        : "The game server's certificate is not the one it presented before.  Connection refused.\n"
          "If the server's certificate was really changed, remove its line from '" +
              session_->certificate_pins().path() + "'.";
    transport_failed("server certificate changed");
    return false;
}

void rpc_socket::start_connection_failed(const char* reason) {
    if (debug_level >= 2) debug_printf("rpc_socket::start_connection_failed() - reason '%s'\n", reason ? reason : "(null)");
    // A second failure, or one arriving after a close was requested or the player ended the
    // connection, is dropped. Setting the flag before transport_failed() also stops report_close()
    // from sending status_failed again.
    if (failure_reported_ || close_requested()) return;
    failure_reported_ = true;
    if (session_ && holder_) session_->socket_update_start_connection_status(*holder_, kest_game_session::status_failed);
    transport_failed(nullptr);
}

void rpc_socket::tick() {
    kest_server_rpc_socket::tick();
    // Checked after the base tick, which may itself have changed these states. A socket created at
    // second 100 fails on the first tick at second 120 or later.
    if (authenticated_ || failure_reported_ || close_requested() || server_time_s < handshake_deadline_s_) return;
    start_connection_failed("connection handshake timed out");
}

void rpc_socket::keepalive_status(bool failed, int32_t observed, int32_t, int32_t, int32_t) {
    if (!failed) {
        // One success restarts the count, so only failures in a row add up: the first and second
        // show the warning, the third closes the connection.
        keepalive_failures_ = 0;
        if (session_) session_->forward_ping(observed);
        return;
    }
    ++keepalive_failures_;
    if (keepalive_failures_ < max_keepalive_failures) {
        if (session_) session_->window().show_notice("Warning - network lag, unable contact server.  Retrying.");
        return;
    }
    disconnect_reason_ = "Network connection timed out.";
    transport_failed("rpc keepalive timeout");
}

void rpc_socket::do_delayed_close(const char* reason) {
    trace("rpc_socket::do_delayed_close() - do_delayed_close on rpc socket");
    kest_server_rpc_socket::do_delayed_close(reason);
    report_close();
}

void rpc_socket::do_transport_failed_close(const char* reason) {
    trace("rpc_socket::do_transport_failed_close() - do_failed_transport_close on rpc socket");
    kest_server_rpc_socket::do_transport_failed_close(reason);
    report_close();
}

// Once per socket: later close requests (a failed channel asks again on every
// write pass) must not show the disconnected display twice.
void rpc_socket::report_close() {
    rpc_connection* holder = holder_;
    if (!holder) return;
    // A server that hangs up during the negotiation or the handshake refused
    // the client: that is a failed attempt, not the end of a game.
    if (!authenticated_ && !failure_reported_ && disconnect_reason_.empty() && session_) {
        // Skipped for an authenticated socket, a failure already reported, a player's own close,
        // or an end that carries its own reason text.
        failure_reported_ = true;
        session_->socket_update_start_connection_status(*holder, kest_game_session::status_failed);
    }
    // Cleared before the call below, because socket_disconnect() may ask this same socket to close
    // again; a repeated report then finds no holder and stops.
    holder_ = nullptr;
    std::string reason;
    reason.swap(disconnect_reason_);
    holder->socket_disconnect(reason.empty() ? nullptr : reason.c_str());
}

int32_t rpc_socket::send_text(const char* text, size_t length) {
    kest_client_rpc::text_block block;
    block.set_text(text, length);
    return channel_interface().tx_send_packet("text_block", block);
}

int32_t rpc_socket::send_version_info() {
    kest_client_rpc::version_info info;
    info.set_client_version(kest_client_version);
    info.set_client_uuid(client_system_config().get_uuid());
    info.set_client_protocol(kest_client_protocol);
    return channel_interface().tx_send_packet("versioninfo", info);
}

// ---- rpc_connection ----

rpc_connection::~rpc_connection() {
    // The socket can live on after this object, so it is detached before the close is requested;
    // otherwise its close report would reach a destroyed holder.
    rpc_socket* socket = socket_;
    socket_ = nullptr;
    if (!socket) return;
    socket->detach();
    socket->close_delayed("client shutdown");
}

int32_t rpc_connection::start_rpc_connect(const char* host, int32_t port) {
    if (socket_) {
        if (debug_level >= 1) debug_printf("Error in start_rpc_connect(), connection already in progress?\n");
        return 0;
    }
    sockaddr_in address{};
    // The port is tested first, so a bad one costs no lookup.
    if (port < 1 || port > 65535 || kest_dns_lookup(host, &address) != 0) {
        if (debug_level >= 2) debug_printf("Error in socket_helper_do_dns_lookup(), dns lookup failed.\n");
        return 0;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(&address.sin_addr.s_addr);
    kest_string_buffer dotted;
    dotted.append_printf("%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);

    // The pin key and the TLS host name use the host as given, since start_connection() receives
    // just the numeric address.
    auto* socket = new rpc_socket(this, &session_, kest_server_pin_key(host, port));
    socket->set_tls_host_name(host);
    socket_ = socket;
    if (socket->start_connection(dotted.text(), port)) return 1;
    if (socket->connection_state() != kest_server_socket_writeable::idle) {
        // A connect that failed at once reports its failure from the next
        // iteration, with the real reason: the attempt counts as under way.
        return 1;
    }
    // Refused before any connect began: nothing would ever report on it.
    socket_ = nullptr;
    // Detached first, so the return value 0 is the sole report of this refusal and no disconnect
    // display follows.
    socket->detach();
    socket->close_delayed("start_connection failed");
    return 0;
}

void rpc_connection::send_command(const char* text) {
    if (!socket_) {
        if (debug_level >= 1) debug_printf("Error in send_command(), no connection available?\n");
        return;
    }
    // A null text still sends an empty line. The cut comes before the line feed is added, so a
    // 6,000-byte text goes out as 5,998 bytes plus its line feed.
    std::string line(text ? text : "");
    if (line.size() > max_command_bytes) line.resize(max_command_bytes);
    line += '\n';
    socket_->send_text(line.data(), line.size());
}

void rpc_connection::send_version_info() {
    if (!socket_) {
        if (debug_level >= 1) debug_printf("Error in send_command(), no connection available?\n");
        return;
    }
    socket_->send_version_info();
}

void rpc_connection::close_connection(const char*) {
    rpc_socket* socket = socket_;
    socket_ = nullptr;
    if (!socket) return;
    // Unlike the destructor, this leaves the socket's holder in place: the close still reaches
    // socket_disconnect(), but without a failed status before it.
    socket->closed_by_player();
    socket->close_delayed("close_connection");
}

void rpc_connection::socket_disconnect(const char* reason) {
    // The session is told before the pointer is checked, because after close_connection() socket_
    // is already null and the end still has to be passed on.
    session_.connection_closed(reason ? reason : "Connection to server closed.\n");
    if (!socket_) {
        if (debug_level >= 1) debug_printf("Error in socket_disconnect(), no connection available?\n");
        return;
    }
    rpc_socket* socket = socket_;
    socket_ = nullptr;
    socket->close_delayed("socket_disconnect");
}

bool rpc_connection::is_connected() const {
    return socket_ && socket_->connection_state() == kest_server_socket_writeable::established;
}

bool rpc_connection::is_connecting() const {
    // A socket asked to close may still be in a connecting state, so the request is tested first.
    if (!socket_ || socket_->close_requested()) return false;
    int32_t state = socket_->connection_state();
    return state == kest_server_socket_writeable::connecting || state == kest_server_socket_writeable::tls_connecting;
}

// All four pointers must be valid: they are zeroed before the connection check, so a false return
// from that check leaves zeros and no stale figures.
bool rpc_connection::get_latency(int32_t* observed, int32_t* observed_average, int32_t* peer, int32_t* peer_average) {
    *observed = *observed_average = *peer = *peer_average = 0;
    if (!is_connected()) return false;
    return socket_->get_latency(observed, observed_average, peer, peer_average);
}
