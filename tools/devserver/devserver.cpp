/*
 * Runs a single-threaded server around poll(), in which either a simulated world or a scenario
 * script answers the clients. start() must succeed before run() or run_once(). Each round accepts
 * clients, services the sockets with events, ticks the world or the scripts, pumps the connections
 * and then removes finished ones. Connections call back into the server as their owner, and
 * replies reach the client through send() or a script_session. The connection id is the common
 * key: it finds the connection, its script session and the world's player.
 */
#include "devserver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/clock.h"
#include "net/network_socket.h"
#include "rpc/rpc_channel_interface.h"
#include "tls_server_context.h"

// Connects one connection to its script's runner.
class devserver::script_session : public scenario_actions {
public:
    script_session(const scenario_script& script, client_connection& c, message_recorder& recorder)
        : runner(script, *this), connection_(c), recorder_(recorder) {}

    void send(const devserver_message& message) override { connection_.send(message); }
    void answer_pings(bool on) override { connection_.set_answer_pings(on); }
    void close() override { connection_.close_after_flush("script closed the connection"); }
    void fault(scenario_fault kind) override {
        connection_.inject_fault(kind == scenario_fault::corrupt ? client_connection::fault::corrupt
                                 : kind == scenario_fault::reset ? client_connection::fault::reset
                                                                 : client_connection::fault::stall);
    }
    void soak_sync(int64_t sent, int64_t total) override {
        // A total of 0 means no soak is running, so the clock starts with the first sync and later
        // ones keep it.
        if (soak_total_ == 0) soak_started_ = std::chrono::steady_clock::now();
        soak_sent_ = sent;
        soak_total_ = total;
        // The ping is queued behind the messages, so its answer tells that the client has got
        // through them.
        auto* ping = new flood_ping("rpc/ping", soak_ping_done, this, -1);
        connection_.channel_interface().tx_own_and_send_transaction(ping);
    }
    void failed(const std::string& reason) override {
        fprintf(stderr, "ormhold-devserver: connection %d: %s\n", connection_.id(), reason.c_str());
        connection_.close_after_flush("script failed");
    }

    void flood(const std::string& data, int32_t chunk) override {
        flood_started_ = std::chrono::steady_clock::now();
        flood_bytes_ = data.size();
        flood_packets_ = 0;
        // chunk must be positive, or at would not advance.
        for (size_t at = 0; at < data.size();) {
            size_t length = std::min(static_cast<size_t>(chunk), data.size() - at);
            // Whole lines where possible, as a game sends them.
            if (at + length < data.size()) {
                // The search begins at the last byte of the piece. With a chunk of 10 and the text
                // "abc\ndefghijkl", the first piece shrinks to the 4 bytes up to the newline, and
                // the remaining 9 go out whole. A newline before at belongs to an earlier piece,
                // so a line longer than chunk is cut at chunk bytes.
                size_t line_end = data.rfind('\n', at + length - 1);
                if (line_end != std::string::npos && line_end >= at) length = line_end + 1 - at;
            }
            devserver_message block("text_block");
            block.set("text", std::string_view(data).substr(at, length));
            connection_.send(block);
            ++flood_packets_;
            at += length;
        }
        auto* ping = new flood_ping("rpc/ping", flood_ping_done, this, -1);
        connection_.channel_interface().tx_own_and_send_transaction(ping);
    }

    scenario_runner runner;

private:
    using flood_ping = kest_rpc_channel_transaction_cb_1arg<kest_server_rpc::keepalive_info,
                                                            kest_server_rpc::keepalive_info, script_session>;

    static void flood_ping_done(flood_ping* ping, script_session* self) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                        self->flood_started_)
                      .count();
        bool answered = ping->response != nullptr;
        // A flood answered within the same millisecond counts as one, which avoids a division by
        // zero. 5000000 bytes in 250 ms print as 20.0 MB/s, in units of a million bytes.
        double seconds = ms > 0 ? ms / 1000.0 : 0.001;
        fprintf(stderr, "ormhold-devserver: connection %d: flood of %zu bytes in %llu packets %s after %lld ms (%.1f MB/s)\n",
                self->connection_.id(), self->flood_bytes_, static_cast<unsigned long long>(self->flood_packets_),
                answered ? "answered" : "failed", static_cast<long long>(ms), self->flood_bytes_ / seconds / 1e6);
        // Recorded before the runner hears of it, because another flood() would overwrite these
        // counters.
        self->recorder_.record_flood(self->connection_.id(), self->flood_bytes_, self->flood_packets_, answered, ms);
        self->runner.flood_answered(answered, kest_time_ms());
    }

    static void soak_ping_done(flood_ping* ping, script_session* self) {
        bool answered = ping->response != nullptr;
        bool done = self->soak_sent_ >= self->soak_total_;
        // Besides the end and failures, this logs each multiple of 10000: for 20000 the quotients
        // are 2 and 1, for 20001 both are 2.
        if (!answered || done || self->soak_sent_ / 10000 != (self->soak_sent_ - 1) / 10000) {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                            self->soak_started_)
                          .count();
            fprintf(stderr, "ormhold-devserver: connection %d: soak %lld of %lld messages %s after %lld ms\n",
                    self->connection_.id(), static_cast<long long>(self->soak_sent_),
                    static_cast<long long>(self->soak_total_), answered ? "answered" : "failed",
                    static_cast<long long>(ms));
        }
        if (done) self->soak_total_ = 0;
        self->runner.flood_answered(answered, kest_time_ms());
    }

    client_connection& connection_;
    message_recorder& recorder_;
    std::chrono::steady_clock::time_point soak_started_;
    int64_t soak_sent_ = 0;
    int64_t soak_total_ = 0;
    std::chrono::steady_clock::time_point flood_started_;
    size_t flood_bytes_ = 0;
    uint64_t flood_packets_ = 0;
};

namespace {

// Trailing line ends are cut off, so a key file saved with a final newline reads the same as one
// without.
bool read_file(const std::string& path, std::string* text, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read '" + path + "'";
        return false;
    }
    std::stringstream s;
    s << in.rdbuf();
    *text = s.str();
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
    return true;
}

}  // namespace

devserver::devserver() = default;

devserver::~devserver() {
    connections_.clear();
    if (listen_fd_ >= 0) ::close(listen_fd_);
    if (tls_) SSL_CTX_free(tls_);
}

// On failure, what was already acquired stays in the members, and the destructor releases it.
bool devserver::start(const devserver_settings& settings, std::string* error) {
    settings_ = settings;
    check_socket_stack_startup();

    std::string server_text, root_text;
    if (!read_file(settings.keys_dir + "/server.key", &server_text, error) ||
        !read_file(settings.keys_dir + "/root.pub", &root_text, error))
        return false;
    server_key_ = std::make_unique<krk_key>();
    root_key_ = std::make_unique<krk_key>();
    bool keys_ok = krk::ivkt(server_key_.get(), server_text.c_str()) && krk::ipkt(root_key_.get(), root_text.c_str());
    // Wipes the server key's text before the import result is looked at, so both outcomes are
    // covered. An ordinary overwrite of a buffer that is not used again could be optimised away.
    OPENSSL_cleanse(server_text.data(), server_text.size());
    if (!keys_ok) {
        *error = "the key set in '" + settings.keys_dir + "' does not import";
        return false;
    }

    tls_ = make_tls_server_context(settings.data_dir, error);
    if (!tls_) return false;

    // Exactly one of the two is set up: with a script world_ stays null, and the callbacks choose
    // their path by scripted_ or world_.
    if (!settings.script_path.empty()) {
        if (!load_scenario_script(settings.script_path, &script_, error)) return false;
        scripted_ = true;
    } else {
        world_ = std::make_unique<world>(*this, kest_time_ms(), static_cast<uint32_t>(kest_time_ms()));
        world_->set_game_speed(settings.game_speed);
    }
    if (!settings.record_path.empty() && !recorder_.open(settings.record_path)) {
        *error = "cannot write '" + settings.record_path + "'";
        return false;
    }

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(settings.port));
    if (inet_pton(AF_INET, settings.address.c_str(), &address.sin_addr) != 1) {
        *error = "'" + settings.address + "' is not an IPv4 address";
        return false;
    }
    listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int one = 1;
    // SO_REUSEADDR lets a restarted server bind while old connections linger in TIME_WAIT.
    if (listen_fd_ < 0 || setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listen_fd_, 64) != 0) {
        *error = "cannot listen on " + settings.address + ":" + std::to_string(settings.port) + ": " + strerror(errno);
        return false;
    }
    // With port 0 the kernel picks a free one, so the port in use is read back.
    socklen_t length = sizeof address;
    getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    next_keepalive_ms_ = kest_time_ms() + settings.keepalive_tick_ms;
    return true;
}

void devserver::accept_clients(int64_t now_ms) {
    for (;;) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        int fd = accept4(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;  // nothing more waiting (or a client that gave up already)
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        std::string name = std::string(text) + ":" + std::to_string(ntohs(peer.sin_port));
        // Ids count up instead of being reused, so a late send() for a player who has gone does
        // not reach another client.
        int32_t id = next_connection_id_++;
        connection_settings cs;
        cs.handshake_timeout_ms = settings_.handshake_timeout_ms;
        connections_[id] = std::make_unique<client_connection>(id, fd, name, tls_, server_key_.get(), root_key_.get(),
                                                                *this, cs, now_ms);
        fprintf(stderr, "ormhold-devserver: connection %d from %s\n", id, name.c_str());
    }
}

void devserver::run_once(int timeout_ms) {
    std::vector<pollfd> fds;
    std::vector<client_connection*> order;
    // Entry 0 is the listener, so fds[i + 1] belongs to order[i]. The plain pointers hold through
    // the round, because connections are erased only in remove_finished() at its end.
    fds.push_back({listen_fd_, POLLIN, 0});
    for (auto& [id, c] : connections_) {
        if (c->finished()) continue;
        fds.push_back({c->fd(), c->poll_events(), 0});
        order.push_back(c.get());
    }
    poll(fds.data(), fds.size(), timeout_ms);
    int64_t now = kest_time_ms();
    if (fds[0].revents & POLLIN) accept_clients(now);
    for (size_t i = 0; i < order.size(); ++i)
        if (fds[i + 1].revents) order[i]->service(fds[i + 1].revents, now);

    bool keepalive = now >= next_keepalive_ms_;
    // Counted from now rather than from the missed time, so a late round causes one tick and no
    // burst: due at 5000 with a tick of 1000 and run at 7300, the next is due at 8300.
    if (keepalive) next_keepalive_ms_ = now + settings_.keepalive_tick_ms;
    // World and scripts come before the pumps so that what they send can leave in the same round.
    if (world_) world_->tick(now);
    for (auto& [id, session] : scripts_) session->runner.tick(now);
    for (auto& [id, c] : connections_) {
        if (keepalive) c->keepalive_tick();
        c->pump(now);
    }
    remove_finished();
}

// The 50 ms limit bounds how long a stop request or a due timer waits on a quiet server.
void devserver::run(volatile sig_atomic_t* stop) {
    while (!*stop) run_once(50);
}

void devserver::remove_finished() {
    for (auto it = connections_.begin(); it != connections_.end();) {
        client_connection& c = *it->second;
        if (!c.finished()) {
            ++it;
            continue;
        }
        fprintf(stderr, "ormhold-devserver: connection %d closed: %s\n", c.id(), c.close_reason().c_str());
        if (world_) world_->disconnect(c.id());
        // The session holds a reference to the connection and so is erased first; c dangles after
        // the next statement.
        scripts_.erase(c.id());
        it = connections_.erase(it);
    }
}

void devserver::connection_established(client_connection& c) {
    fprintf(stderr, "ormhold-devserver: connection %d authenticated\n", c.id());
    int64_t now = kest_time_ms();
    if (scripted_) {
        auto session = std::make_unique<script_session>(script_, c, recorder_);
        script_session& s = *session;
        // Stored before the start, because a first step that closes the connection moves waiting
        // messages, and message_arrived() looks the session up here.
        scripts_[c.id()] = std::move(session);
        s.runner.start(now);
        return;
    }
    // The world's player ids are the connection ids.
    world_->connect(c.id(), now);
}

void devserver::message_arrived(client_connection& c, const kest_frameinfo& info, const devserver_message& message,
                                bool decoded, uint32_t payload_length) {
    // Recording covers messages that did not decode, while the script gets only decoded ones. A
    // client without a session yet is skipped.
    if (recorder_.is_open())
        recorder_.record(c.id(), info.message_type(), info.proto_name(), message, c.input_hidden(), decoded,
                         payload_length);
    if (scripted_ && decoded) {
        auto it = scripts_.find(c.id());
        if (it != scripts_.end()) it->second->runner.received(message, kest_time_ms());
    }
}

void devserver::packet_received(client_connection& c, const devserver_message& message) {
    // A script has already seen the same message in message_arrived(), so packets matter to the
    // world alone.
    if (!world_) return;
    world_->receive(c.id(), message, kest_time_ms());
}

void devserver::send(int32_t player, const devserver_message& message) {
    auto c = connections_.find(player);
    if (c != connections_.end()) c->second->send(message);
}

void devserver::close(int32_t player) {
    auto c = connections_.find(player);
    // The connection is not erased here: queued output goes out first, and remove_finished() takes
    // it once it has closed.
    if (c != connections_.end()) c->second->close_after_flush("logged off");
}
