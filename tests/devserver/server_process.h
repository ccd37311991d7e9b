// Starts the real ormhold-devserver for a test on a free loopback port and
// stops it again; a TLS client in the project's own client role talks to it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "message_codec.h"
#include "net/main_loop.h"
#include "net/server_rpc_socket.h"
#include "net/socket_world.h"
#include "net/tls_context.h"
#include "rpc/builtin_keys.h"
#include "rpc/proto/kest_client_rpc.pb.h"
#include "rpc/proto/kest_server_rpc.pb.h"
#include "rpc/proto/kest_soundpack_rpc.pb.h"
#include "rpc/proto/zclient_rpc.pb.h"
#include "rpc/rpc_socket_channel.h"
#include "support/text_helpers.h"

// A fresh directory under /tmp, removed again with the object.
struct scratch_dir {
    // If the directory cannot be made, path stays empty and the destructor removes nothing. The
    // object must not be copied, as the first copy to go would delete the directory under the
    // other.
    scratch_dir() {
        char name[] = "/tmp/devserver_test_XXXXXX";
        if (mkdtemp(name)) path = name;
    }
    ~scratch_dir() {
        if (!path.empty()) std::filesystem::remove_all(path);
    }
    operator std::string() const { return path; }
    std::string operator+(const char* tail) const { return path + tail; }
    std::string path;
};

// The constructor returns once the server has announced its port, or with port still 0 if it did
// not, so a test should check port before connecting. Standard output is used only for that
// announcement; standard error goes to a file in the scratch directory.
class server_process {
public:
    explicit server_process(std::vector<std::string> extra = {}) {
        // Port 0 lets the system pick a free port, so tests running side by side do not collide.
        std::vector<std::string> args = {DEVSERVER_BINARY, "--port", "0", "--data", dir + "/data", "--keys",
                                         DEVSERVER_KEYS_DIR, "--tick-ms", "100"};
        args.insert(args.end(), extra.begin(), extra.end());
        int out[2];
        if (pipe(out) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            int err = open((dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err >= 0) dup2(err, 2);
            std::vector<char*> argv;
            // The pointers refer to the strings in args, which must stay unchanged until execv.
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only if execv failed. _exit skips the exit handlers and stream buffers
            // copied from the test process, which would otherwise run or be written twice.
            _exit(127);
        }
        // The parent must give up its write end, or read would never see the end of the stream
        // when the server dies before announcing its port.
        close(out[1]);
        // "ormhold-devserver listening on 127.0.0.1:PORT"
        std::string line;
        pollfd p{out[0], POLLIN, 0};
        // The announcement may come in pieces, so reading goes on until a line feed. The 20
        // seconds apply to each wait, not to the whole loop.
        while (line.find('\n') == std::string::npos && poll(&p, 1, 20000) > 0) {
            char c[256];
            ssize_t n = read(out[0], c, sizeof c);
            if (n <= 0) break;
            line.append(c, static_cast<size_t>(n));
        }
        close(out[0]);
        size_t colon = line.rfind(':');
        if (line.rfind("ormhold-devserver listening on ", 0) == 0 && colon != std::string::npos)
            port = atoi(line.c_str() + colon + 1);
    }
    // Waiting here ensures that the server has ended before the members are destroyed, and with
    // them the directory that it writes to.
    ~server_process() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    // With WNOHANG, waitpid returns 0 while the server runs, its pid when it has just ended and -1
    // after that, so the result stays false once the server is gone.
    bool alive() const { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }
    std::string log() const { return read_whole_file(dir + "/stderr.txt"); }

    scratch_dir dir;
    pid_t pid = -1;
    int port = 0;
};

// The server's arguments to play `scenario`, which goes to <home>/scenario.txt.
// The handshake may take long on a busy machine; the scenario is what a test
// that plays one is about.
inline std::vector<std::string> scenario_arguments(const std::filesystem::path& home, const std::string& scenario) {
    std::string script = (home / "scenario.txt").string();
    // The temporary stream closes with this statement, so the script is complete before a server
    // is started with these arguments.
    std::ofstream(script) << scenario;
    return {"--script", script, "--handshake-timeout-ms", "20000"};
}

// Runs the client's main loop until done() or the time runs out (a bound for
// a failing test, long enough for a busy machine).
template <class F>
bool pump_until(F done, int timeout_ms = 60000) {
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        // All network work of the client happens inside this call, on the test's own thread. Code
        // that waits for a reply without pumping would therefore wait in vain.
        server_main_loop();
        auto now = std::chrono::steady_clock::now();
        // The condition is tested before the time limit, so a success in the last round still
        // counts.
        if (done()) return true;
        if (now - start > std::chrono::milliseconds(timeout_ms)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A game client made of the project's client-side pieces: the RPC socket with
// the client-mode authenticated channel and the built-in keys.
class test_client {
public:
    test_client() {
        // A static initializer runs once per process, so the startup is shared by all clients of a
        // test binary.
        static bool booted = server_main_startup(0, nullptr) == 1;
        (void)booted;
        // The packet handlers are registered before any connection is started, so none of the
        // server's first messages can arrive without one.
        channel_ = kest_make_client_socket_channel();
        add<kest_client_rpc::text_block>("text_block");
        add<kest_client_rpc::generic_kv_event>("kvp");
        add<zclient_rpc::sky_and_time>("skystate");
        add<zclient_rpc::popup_window>("popup_window_create");
        add<zclient_rpc::button_configuration>("hint");
        add<zclient_rpc::button_configuration>("fkey");
        add<zclient_rpc::hpbar_data>("hpbar");
        add<zclient_rpc::exp_to_level>("xp2l");
        add<zclient_rpc::enemy_hp_data>("enemyhp");
        add<zclient_rpc::icon_bar_data>("iconbar");
        add<kest_client_rpc::audio_playout_data>("sound");
        add<kest_soundpack_rpc::music_playout_data>("music");
        add<kest_client_rpc::channel_send_data>("channelsend");
        add<zclient_rpc::room_terrain_metadata>("room_terrain_metadata");
        socket_ = new kest_server_rpc_socket(0, channel_, on_status);
        // The status callback is a plain function that receives only the socket; this map leads it
        // back to the client.
        clients()[socket_] = this;
    }
    ~test_client() {
        // The entry goes first, so a status call during the shutdown below finds no client and
        // returns without touching this object.
        clients().erase(socket_);
        // The socket may already be gone, so its membership is asked before the pointer is used.
        if (kest_socket_world_contains(socket_) && !socket_->close_requested()) socket_->close_delayed("test over");
        // The handlers keep a reference to this object, so the loop runs until the socket has left
        // the world, for at most 3 seconds.
        pump_until([&] { return !kest_socket_world_contains(socket_); }, 3000);
    }

    bool connect(int port) {
        socket_->start_connection("127.0.0.1", port);
        // A refused connection sets failure and ends the wait early; the final test of up turns
        // that into false.
        return pump_until([&] { return up || !failure.empty(); }) && up;
    }
    // Connected and not closing (a connection the server ended falls back to state idle).
    bool open() const {
        return kest_socket_world_contains(socket_) && !socket_->close_requested() &&
               socket_->connection_state() == kest_server_socket_writeable::established;
    }

    void type(const std::string& line) {
        kest_client_rpc::text_block block;
        block.set_text(line + "\n");
        channel_->channel_interface().tx_send_packet("text_block", block);
    }
    void send_version(const std::string& uuid = "") {
        kest_client_rpc::version_info v;
        v.set_client_version("1.105-w32-rc1");
        v.set_client_uuid(uuid);
        v.set_client_protocol("zClient");
        channel_->channel_interface().tx_send_packet("versioninfo", v);
    }
    // Sends "rpc/ping" with the time-out; *outcome becomes 1 on an answer, -1 on a failure.
    void ping(int32_t timeout_ms, int* outcome) {
        using ping_t = kest_rpc_channel_transaction_cb_1arg<kest_server_rpc::keepalive_info,
                                                            kest_server_rpc::keepalive_info, int>;
        // The callback receives outcome as a plain pointer, so the variable must live until the
        // ping is answered or fails. A null response marks the failure.
        auto* t = new ping_t(
            "rpc/ping", [](ping_t* done, int* result) { *result = done->response ? 1 : -1; }, outcome, timeout_ms);
        channel_->channel_interface().tx_own_and_send_transaction(t);
    }

    // Joins the text blocks without separators, so a phrase that the server split between two
    // messages can still be found.
    std::string all_text() const {
        std::string t;
        for (const auto& m : received)
            if (m.service == "text_block") t += m.text("text");
        return t;
    }
    bool got(const std::string& service) const {
        for (const auto& m : received)
            if (m.service == service) return true;
        return false;
    }
    // Searches from the newest message back. The pointer leads into received and may dangle once
    // another message arrives, so it should be used before pumping again.
    const devserver_message* last_kv(const std::string& key) const {
        for (auto it = received.rbegin(); it != received.rend(); ++it)
            if (it->service == "kvp" && it->text("key") == key) return &*it;
        return nullptr;
    }
    // The search covers everything received since the client was made, so text that arrived
    // earlier satisfies the wait at once.
    bool wait_text(const std::string& piece, int timeout_ms = 60000) {
        return pump_until([&] { return all_text().find(piece) != std::string::npos; }, timeout_ms);
    }

    std::vector<devserver_message> received;
    bool up = false;
    std::string failure;

private:
    template <class T>
    class collect : public kest_rpc_channel_packet_handler<T> {
    public:
        collect(const char* service, test_client& owner) : kest_rpc_channel_packet_handler<T>(service), owner_(owner) {}
        void do_packet_handler(kest_rpc_channel_interface*, const kest_frameinfo& info, T& message) override {
            // The typed message is serialized again and decoded into the generic form, so tests
            // can read fields by name whatever the protobuf type. A message that fails to decode
            // is left out of received.
            std::string bytes = message.SerializeAsString();
            devserver_message m;
            if (decode_message(info.rpc_service_name(), message.GetTypeName(),
                               reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &m))
                owner_.received.push_back(m);
        }

    private:
        test_client& owner_;
    };

    template <class T>
    void add(const char* service) {
        channel_->channel_interface().register_packet_handler(new collect<T>(service, *this));
    }

    static std::map<kest_server_rpc_socket*, test_client*>& clients() {
        static std::map<kest_server_rpc_socket*, test_client*> map;
        return map;
    }
    // A null reason means that the connection is up. Otherwise the reason is stored, which ends
    // the wait in connect, and the socket is asked to close.
    static int32_t on_status(kest_server_rpc_socket* socket, const char*, const char* reason) {
        auto it = clients().find(socket);
        if (it == clients().end()) return 0;
        if (reason) {
            it->second->failure = reason;
            socket->close_delayed("connect failed");
        } else {
            it->second->up = true;
        }
        return 0;
    }

    kest_rpc_socket_channel* channel_;
    kest_server_rpc_socket* socket_;
};
