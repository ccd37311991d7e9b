// Real loopback peers for the socket tests: a plain listener, a TLS server
// thread on OpenSSL's server side, and `openssl s_server` as an outside peer.
// Everything binds to 127.0.0.1 only.
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace net_test {

inline sockaddr_in loopback_address(int port = 0) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

inline int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A port on 127.0.0.1 where nothing listens.
inline int unused_port() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback_address();
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// A listening socket on 127.0.0.1 with a port of its own.
class listener {
public:
    explicit listener(int backlog = 8) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address = loopback_address();
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, backlog);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~listener() { close(fd_); }
    int port() const { return port_; }
    int fd() const { return fd_; }
    // The next connection, or -1 after timeout_ms.
    int accept_one(int timeout_ms = 5000) {
        pollfd entry{fd_, POLLIN, 0};
        if (poll(&entry, 1, timeout_ms) <= 0) return -1;
        return accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    }

private:
    int fd_;
    int port_;
};

// A listener whose accept queue is full: one more connect stays pending (its
// SYNs are dropped), so a connect to it neither completes nor fails.
class full_backlog_listener {
public:
    full_backlog_listener() : listener_(0) {
        for (int i = 0; i < 2; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in address = loopback_address(listener_.port());
            connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            fillers_.push_back(fd);
        }
        usleep(100 * 1000);
    }
    ~full_backlog_listener() {
        for (int fd : fillers_) close(fd);
    }
    int port() const { return listener_.port(); }

private:
    listener listener_;
    std::vector<int> fillers_;
};

// Reads until the peer ends the stream, an error, or timeout_ms.
inline std::string read_all(int fd, int timeout_ms = 5000) {
    std::string data;
    char buffer[65536];
    int64_t deadline = now_ms() + timeout_ms;
    while (now_ms() < deadline) {
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, 50) <= 0) continue;
        ssize_t count = recv(fd, buffer, sizeof buffer, 0);
        if (count <= 0) break;
        data.append(buffer, static_cast<size_t>(count));
    }
    return data;
}

// Closes with a reset instead of an orderly end.
inline void close_with_reset(int fd) {
    linger option{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &option, sizeof option);
    close(fd);
}

// A throwaway self-signed certificate and key in a temporary directory.
class certificate {
public:
    certificate() {
        char pattern[] = "/tmp/ormhold_cert_XXXXXX";
        dir_ = mkdtemp(pattern);
        std::vector<std::string> args = {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                                         "-subj",   "/CN=localhost", "-days", "1",
                                         "-keyout", key(), "-out", cert()};
        run_quietly(args);
    }
    ~certificate() {
        unlink(key().c_str());
        unlink(cert().c_str());
        rmdir(dir_.c_str());
    }
    std::string key() const { return dir_ + "/key.pem"; }
    std::string cert() const { return dir_ + "/cert.pem"; }
    const std::string& dir() const { return dir_; }

    static pid_t spawn(const std::vector<std::string>& args, posix_spawn_file_actions_t* actions) {
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0) return -1;
        return pid;
    }
    static void run_quietly(const std::vector<std::string>& args) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = spawn(args, &actions);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (pid > 0) waitpid(pid, &status, 0);
    }

private:
    std::string dir_;
};

// `openssl s_server` on 127.0.0.1 for one connection. What it receives and its
// reports ("DONE" on a close notification, "ERROR" on a broken connection,
// "Hostname in TLS extension") go to a file; send() types into its input.
class s_server {
public:
    explicit s_server(const certificate& cert, const std::string& expected_sni = "") {
        output_ = cert.dir() + "/s_server.out";
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) return;
        input_ = pipe_fds[1];
        fcntl(input_, F_SETFD, FD_CLOEXEC);
        std::vector<std::string> args = {"openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", cert.cert(),
                                         "-key", cert.key(), "-naccept", "1"};
        if (!expected_sni.empty()) {
            // A second context for the expected name makes it report the name it got.
            for (const std::string& arg : {std::string("-servername"), expected_sni, std::string("-cert2"), cert.cert(),
                                           std::string("-key2"), cert.key()})
                args.push_back(arg);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_ = certificate::spawn(args, &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(pipe_fds[0]);
        if (wait_for("ACCEPT 127.0.0.1:")) {
            std::string text = output();
            port_ = atoi(text.c_str() + text.find("ACCEPT 127.0.0.1:") + 17);
        }
    }
    ~s_server() {
        if (input_ >= 0) close(input_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        unlink(output_.c_str());
    }
    int port() const { return port_; }
    void send(const std::string& text) { (void)!write(input_, text.data(), text.size()); }
    std::string output() const {
        std::ifstream in(output_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool wait_for(const std::string& text, int timeout_ms = 60000) const {
        int64_t deadline = now_ms() + timeout_ms;
        while (now_ms() < deadline) {
            if (output().find(text) != std::string::npos) return true;
            usleep(10 * 1000);
        }
        return false;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int port_ = 0;
    std::string output_;
};

// A TLS server on OpenSSL's server side in its own thread: accepts one
// connection, completes the handshake and hands the connection to `body`.
class tls_server_thread {
public:
    using body_fn = std::function<void(SSL* tls, int fd)>;

    // receive_buffer: when above 0, the accepted socket's receive buffer size in bytes.
    tls_server_thread(const certificate& cert, body_fn body, int receive_buffer = 0) : listener_(1) {
        if (receive_buffer > 0)
            setsockopt(listener_.fd(), SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
        context_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_file(context_, cert.cert().c_str(), SSL_FILETYPE_PEM);
        SSL_CTX_use_PrivateKey_file(context_, cert.key().c_str(), SSL_FILETYPE_PEM);
        thread_ = std::thread([this, body] {
            int fd = listener_.accept_one(10000);
            if (fd < 0) return;
            SSL* tls = SSL_new(context_);
            SSL_set_fd(tls, fd);
            if (SSL_accept(tls) == 1) {
                handshake_done = true;
                body(tls, fd);
            }
            SSL_free(tls);
            close(fd);
        });
    }
    ~tls_server_thread() {
        if (thread_.joinable()) thread_.join();
        SSL_CTX_free(context_);
    }
    int port() const { return listener_.port(); }
    void join() {
        if (thread_.joinable()) thread_.join();
    }

    std::atomic<bool> handshake_done{false};

private:
    listener listener_;
    SSL_CTX* context_;
    std::thread thread_;
};

}  // namespace net_test
