// Two channels over a real TLS connection on loopback: the client is the
// client's own RPC socket driven by the main loop; the server is OpenSSL's
// server side feeding a server-mode channel.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "net/main_loop.h"
#include "net/server_rpc_socket.h"
#include "net/socket_world.h"
#include "rpc/proto/kest_client_rpc.pb.h"
#include "rpc/rpc_socket_channel.h"
#include "rpc_test_support.h"

namespace {

using kv = kest_client_rpc::generic_kv_event;

// A TLS server for one connection, stepped by the test loop without blocking.
class tls_server {
public:
    // Builds a throwaway identity in memory, a new RSA key with a self-signed certificate, and
    // then opens the listening socket. The socket listens from here on, so a client may connect
    // before the first step(): the kernel keeps the connection queued until it is accepted.
    tls_server() {
        EVP_PKEY* key = EVP_RSA_gen(2048);
        X509* cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Both offsets are in seconds from now, so the certificate is valid for one hour.
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
        // Using the subject as issuer makes the certificate self-signed. The signature covers all
        // fields set above, so signing has to come last.
        X509_set_issuer_name(cert, name);
        X509_sign(cert, key, EVP_sha256());
        context_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(context_, cert);
        SSL_CTX_use_PrivateKey(context_, key);
        // The context holds its own references to the certificate and the key, so the local ones
        // can be released here.
        X509_free(cert);
        EVP_PKEY_free(key);

        listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // The port stays zero, which lets the kernel choose a free one; getsockname below reads
        // back which it was. Tests running side by side thus do not collide on a fixed number.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listen_fd_, 4);
        socklen_t length = sizeof address;
        getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~tls_server() {
        // SSL_set_fd does not hand the descriptor over to the SSL object, so it has to be closed
        // separately.
        if (ssl_) SSL_free(ssl_);
        if (fd_ >= 0) close(fd_);
        close(listen_fd_);
        SSL_CTX_free(context_);
    }
    int port() const { return port_; }
    bool closed() const { return closed_; }

    // Accepts, shakes hands, and moves bytes between the connection and the channel.
    void step(kest_socket_channel& channel) {
        // run_until keeps stepping after the connection has ended, so a closed server must simply
        // do nothing.
        if (closed_) return;
        if (fd_ < 0) {
            // The listening socket does not block; without a waiting client this returns -1 and
            // the next step tries again.
            fd_ = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd_ < 0) return;
            ssl_ = SSL_new(context_);
            SSL_set_fd(ssl_, fd_);
        }
        if (!SSL_is_init_finished(ssl_)) {
            ERR_clear_error();
            // The handshake takes several round trips. While it still waits for the client,
            // SSL_accept returns something other than 1, and control goes back to the main loop so
            // that the client can answer.
            if (SSL_accept(ssl_) != 1) return;
        }
        uint8_t buffer[16384];
        for (;;) {
            // SSL_get_error also looks at the error queue of the thread, which client and server
            // share here. A leftover error from the other side would be mistaken for a failure of
            // this read.
            ERR_clear_error();
            int n = SSL_read(ssl_, buffer, sizeof buffer);
            if (n > 0) {
                // Reading goes on until OpenSSL has nothing more to give, because decrypted bytes
                // may wait inside the SSL object when the socket itself has no more to read.
                channel.receive_bytes(buffer, n);
                continue;
            }
            int kind = SSL_get_error(ssl_, n);
            // Wanting to read or write only means "later". Any other result, including the
            // client's orderly close, ends the connection, but bytes received before it are still
            // processed below.
            if (kind != SSL_ERROR_WANT_READ && kind != SSL_ERROR_WANT_WRITE) closed_ = true;
            break;
        }
        // Processing comes before the sending loop, so answers to what was just read leave in the
        // same step.
        channel.process();
        if (channel.failure_string()) {  // a server closes a failed channel's connection
            SSL_shutdown(ssl_);
            closed_ = true;
            return;
        }
        for (;;) {
            // New bytes are taken from the channel only once the previous ones are gone. A write
            // that could not finish must be repeated with the same data, so pending_ stays
            // unchanged until SSL_write accepts it.
            if (pending_.empty()) {
                pending_.resize(32768);
                // The vector is first sized as a buffer and then cut to the count the channel
                // delivered; empty means there is nothing to send.
                pending_.resize(static_cast<size_t>(channel.take_outgoing(pending_.data(), 32768)));
                if (pending_.empty()) break;
            }
            ERR_clear_error();
            int n = SSL_write(ssl_, pending_.data(), static_cast<int>(pending_.size()));
            if (n <= 0) break;  // try again on the next step
            pending_.erase(pending_.begin(), pending_.begin() + n);
        }
    }

private:
    SSL_CTX* context_;
    int listen_fd_;
    int port_ = 0;
    // -1 until a client has been accepted, which is how step() knows whether to accept or to go on
    // with the connection.
    int fd_ = -1;
    SSL* ssl_ = nullptr;
    // Set when the stream ends, when it breaks or when the channel has failed; it is never reset,
    // as the object serves a single connection.
    bool closed_ = false;
    // Bytes already taken from the channel but not yet accepted by SSL_write, kept from one step
    // to the next.
    std::vector<uint8_t> pending_;
};

// Records what the server channel reports, with a null reason stored as "up". The tests wait on
// these fields and compare them.
struct server_listener : kest_socket_channel_listener {
    std::vector<std::string> status;
    int keepalive_ok = 0;
    int32_t channel_status(const char* reason) override {
        status.push_back(reason ? reason : "up");
        return 0;
    }
    void channel_keepalive_status(bool failed, int32_t, int32_t, int32_t, int32_t) override {
        if (!failed) ++keepalive_ok;
    }
};

// The status callback is a plain function without a context argument, so its results go to this
// global. Each test clears it before connecting.
std::vector<std::string> client_status;
int32_t on_client_status(kest_server_rpc_socket*, const char* peer, const char* reason) {
    client_status.push_back(reason ? reason : std::string("up from ") + peer);
    return 0;
}

// Answers key "ping" with value "ping back". The name given to the base class has to match the one
// the client puts into its transaction.
struct echo_service : kest_rpc_channel_transaction_handler<kv, kv> {
    echo_service() : kest_rpc_channel_transaction_handler("echo") {}
    void handle_transaction(kest_rpc_channel_interface*, const kest_frameinfo&, const kv& request, kv& response,
                            int32_t*, std::string*) override {
        response.set_kvalue(request.key() + " back");
    }
};

// Appends the text of each block to a string owned by the test, so several blocks would run
// together. The string has to outlive the handler.
struct text_seen : kest_rpc_channel_packet_handler<kest_client_rpc::text_block> {
    std::string* out;
    explicit text_seen(std::string* o) : kest_rpc_channel_packet_handler("text_block"), out(o) {}
    void do_packet_handler(kest_rpc_channel_interface*, const kest_frameinfo&, kest_client_rpc::text_block& m) override {
        *out += m.text();
    }
};

std::string echo_result;
void on_echo(kest_rpc_channel_transaction_cb_1arg<kv, kv, std::string>* t, std::string* out) {
    *out = t->response ? t->response->kvalue() : "failed: " + t->failure_text;
}

// Runs main-loop iterations and server steps until done() or a minute passes
// (a bound for a failing test, long enough for a busy machine).
bool run_until(tls_server& server, kest_socket_channel& server_channel, const std::function<bool()>& done) {
    // The steady clock does not jump when the system time is set, so the limit holds.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        // Client and server take turns in a single thread. Neither side may block, or the other
        // could never send what it is waiting for.
        server_main_loop();
        server.step(server_channel);
        if (done()) return true;
        // A pause of one millisecond keeps the loop from using a whole processor while it waits.
        usleep(1000);
    }
    return false;
}

}  // namespace

TEST(tls_loopback, channels_authenticate_exchange_and_keep_alive) {
    ASSERT_EQ(server_main_startup(0, nullptr), 1);
    rpc_test::key_set keys;
    tls_server server;
    kest_rpc_socket_channel server_channel(keys.server.get(), keys.root.get(), kest_rpc_channel_base::mode_server);
    server_listener listener;
    server_channel.attach(&listener);
    server_channel.channel_interface().register_transaction_handler(new echo_service);

    // The last argument is the name the client expects of its server; it matches the key behind
    // server_channel and is the peer name reported below.
    auto* client_channel = new kest_rpc_socket_channel(keys.client.get(), keys.root.get(),
                                                       kest_rpc_channel_base::mode_client, "test-server");
    std::string text;
    client_channel->channel_interface().register_packet_handler(new text_seen(&text));
    int64_t fake_ms = 0;
    // The client channel reads its time from fake_ms by reference, so the test moves time forward
    // just by changing the variable.
    client_channel->channel_interface().set_clock([&fake_ms] { return fake_ms; });
    client_status.clear();
    auto* socket = new kest_server_rpc_socket(0, client_channel, on_client_status);
    ASSERT_EQ(socket->start_connection("127.0.0.1", server.port()), 1);

    // The two sides finish authentication at different moments, so the wait is for a status from
    // both.
    ASSERT_TRUE(run_until(server, server_channel, [&] { return !client_status.empty() && !listener.status.empty(); }));
    EXPECT_EQ(client_status, std::vector<std::string>{"up from test-server"});
    EXPECT_EQ(listener.status, std::vector<std::string>{"up"});
    EXPECT_STREQ(socket->name(), "test-server");
    EXPECT_STREQ(server_channel.peer_name(), "test-client");

    // A packet one way, a transaction the other.
    kest_client_rpc::text_block block;
    block.set_text("Welcome to Ormhold.\n");
    ASSERT_EQ(server_channel.channel_interface().tx_send_packet("text_block", block), 1);
    auto* ask = new kest_rpc_channel_transaction_cb_1arg<kv, kv, std::string>("echo", on_echo, &echo_result);
    ask->request.set_key("ping");
    ASSERT_EQ(client_channel->channel_interface().tx_own_and_send_transaction(ask), 1);
    // Nothing fixes which of the two arrives first, so both are awaited together. A failed
    // transaction also fills echo_result, which ends the wait and shows the failure text in the
    // comparison.
    ASSERT_TRUE(run_until(server, server_channel, [&] { return !text.empty() && !echo_result.empty(); }));
    EXPECT_EQ(text, "Welcome to Ormhold.\n");
    EXPECT_EQ(echo_result, "ping back");

    // Thirty seconds of keepalive ticks on both sides: each pings the other.
    for (int i = 0; i < 30; ++i) {
        // The ticks are called directly, so the thirty seconds pass without any real waiting.
        socket->tick();
        server_channel.tick();
    }
    // The clock stood at 0 during the ticks and jumps now, so a round trip that began there
    // measures above zero, however fast loopback is.
    fake_ms = 1000;
    int32_t observed = 0, observed_average = 0, peer = 0, peer_average = 0;
    ASSERT_TRUE(run_until(server, server_channel, [&] {
        ++fake_ms;
        // get_latency covers the client's side, and keepalive_ok shows that a keepalive of the
        // server succeeded too.
        return socket->get_latency(&observed, &observed_average, &peer, &peer_average) && listener.keepalive_ok > 0;
    }));
    EXPECT_GT(observed, 0);
    // With a single measurement so far, the average equals the value itself.
    EXPECT_EQ(observed, observed_average);

    // An orderly close reaches the server as the end of the stream.
    socket->close_delayed("test over");
    // The server must have seen the end of the stream and the socket must have left the socket
    // world. From here on the pointer is only looked up, not used to reach the object.
    ASSERT_TRUE(run_until(server, server_channel, [&] { return server.closed() && !kest_socket_world_contains(socket); }));
    // Still just the "up" entry: an orderly close by our own side is not reported to the callback
    // as a failure.
    EXPECT_EQ(client_status.size(), 1u);
}

TEST(tls_loopback, a_server_from_another_root_is_refused) {
    ASSERT_EQ(server_main_startup(0, nullptr), 1);
    // Both sets use the same names and labels with different keys. The foreign root is therefore
    // also called "test-root", and only the signature check can tell them apart.
    rpc_test::key_set keys, other;
    tls_server server;
    // The server trusts our client but shows a key certified by another root.
    kest_rpc_socket_channel server_channel(other.server.get(), keys.root.get(), kest_rpc_channel_base::mode_server);
    server_listener listener;
    server_channel.attach(&listener);
    client_status.clear();
    auto* socket = new kest_server_rpc_socket(
        0, new kest_rpc_socket_channel(keys.client.get(), keys.root.get(), kest_rpc_channel_base::mode_client, "test-server"),
        on_client_status);
    ASSERT_EQ(socket->start_connection("127.0.0.1", server.port()), 1);
    // The test does not close anything itself: the failed authentication alone has to remove the
    // socket from the socket world.
    EXPECT_TRUE(run_until(server, server_channel, [&] { return !kest_socket_world_contains(socket); }));
    EXPECT_EQ(client_status, std::vector<std::string>{"Bad Server Public Key"});
    EXPECT_TRUE(listener.status.empty());  // the server never got the client's proof
}
