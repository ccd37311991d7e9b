// The development game server: a TLS listener, one client_connection per
// client, and behind them either the world (the default) or, with a script,
// one scenario_runner per connection. Everything runs on one thread in
// run_once(), which waits in poll() at most the given time.
#pragma once

#include <openssl/ssl.h>

#include <csignal>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "client_connection.h"
#include "recorder.h"
#include "rpc/krk.h"
#include "scenario_runner.h"
#include "scenario_script.h"
#include "world.h"

struct devserver_settings {
    std::string address = "127.0.0.1";
    int32_t port = 3103;                 // 0: any free port (see devserver::port())
    std::string keys_dir;                // needs server.key and root.pub
    std::string data_dir;                // the TLS certificate lives here
    std::string script_path;             // empty: the world answers
    std::string record_path;             // empty: nothing is recorded
    int64_t keepalive_tick_ms = 1000;    // the channel's once-per-second work; shorter in tests
    int64_t handshake_timeout_ms = 20000;
    int32_t game_speed = 1;              // game minutes per real second
};

class devserver : public client_connection_owner, public world_output {
public:
    devserver();
    ~devserver() override;

    // Loads keys, certificate and script, opens the recording and starts listening.
    bool start(const devserver_settings& settings, std::string* error);
    // The port actually listened on.
    int32_t port() const { return port_; }
    void run_once(int timeout_ms);
    // Until *stop becomes non-zero.
    void run(volatile sig_atomic_t* stop);
    size_t connection_count() const { return connections_.size(); }

private:
    class script_session;

    void accept_clients(int64_t now_ms);
    void remove_finished();

    // client_connection_owner
    void connection_established(client_connection& c) override;
    void message_arrived(client_connection& c, const kest_frameinfo& info, const devserver_message& message,
                         bool decoded, uint32_t payload_length) override;
    void packet_received(client_connection& c, const devserver_message& message) override;
    // world_output
    void send(int32_t player, const devserver_message& message) override;
    void close(int32_t player) override;

    devserver_settings settings_;
    int listen_fd_ = -1;
    int32_t port_ = 0;
    SSL_CTX* tls_ = nullptr;
    std::unique_ptr<krk_key> server_key_;
    std::unique_ptr<krk_key> root_key_;
    bool scripted_ = false;
    scenario_script script_;
    message_recorder recorder_;
    std::unique_ptr<world> world_;
    int32_t next_connection_id_ = 1;
    std::map<int32_t, std::unique_ptr<client_connection>> connections_;
    std::map<int32_t, std::unique_ptr<script_session>> scripts_;
    int64_t next_keepalive_ms_ = 0;
};
