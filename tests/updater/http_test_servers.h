// Real HTTP peers on 127.0.0.1 for the downloader and updater tests: nginx
// serving a directory (optionally over TLS), and a raw socket server that
// answers each connection with whatever a test scripts, for replies real
// servers do not send.
#pragma once

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "../net/net_test_support.h"
#include "support/gzip_text.h"

namespace http_test {

namespace fs = std::filesystem;

// A fresh directory under /tmp, removed with everything in it.
class scratch_dir {
public:
    scratch_dir() {
        char pattern[] = "/tmp/ormhold_http_XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~scratch_dir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

inline void write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// True once something accepts connections on 127.0.0.1:port.
inline bool wait_for_port(int port, int timeout_ms = 20000) {
    int64_t deadline = net_test::now_ms() + timeout_ms;
    while (net_test::now_ms() < deadline) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = net_test::loopback_address(port);
        bool up = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        if (up) return true;
        usleep(20 * 1000);
    }
    return false;
}

// nginx in the foreground with a configuration of its own, serving root.
class nginx_server {
public:
    // With a certificate, it speaks TLS. Extra directives go into the server
    // block (for example "limit_rate_after 1k; limit_rate 1k;" for a slow server).
    explicit nginx_server(const fs::path& root, const net_test::certificate* tls = nullptr,
                          const std::string& extra = "") {
        port_ = net_test::unused_port();
        fs::path conf = dir_ / "nginx.conf";
        std::ofstream out(conf);
        if (geteuid() == 0) out << "user root root;\n";  // workers must read the scratch tree
        out << "worker_processes 1;\n"
            << "daemon off;\n"
            << "pid " << (dir_ / "nginx.pid").string() << ";\n"
            << "error_log " << (dir_ / "error.log").string() << ";\n"
            << "events { worker_connections 64; }\n"
            << "http {\n"
            << "  access_log " << (dir_ / "access.log").string() << ";\n"
            << "  client_body_temp_path " << dir_.path().string() << "/body;\n"
            << "  proxy_temp_path " << dir_.path().string() << "/proxy;\n"
            << "  fastcgi_temp_path " << dir_.path().string() << "/fastcgi;\n"
            << "  uwsgi_temp_path " << dir_.path().string() << "/uwsgi;\n"
            << "  scgi_temp_path " << dir_.path().string() << "/scgi;\n"
            << "  types { application/octet-stream gz; }\n"
            << "  server {\n"
            << "    listen 127.0.0.1:" << port_ << (tls ? " ssl" : "") << ";\n";
        if (tls) out << "    ssl_certificate " << tls->cert() << ";\n    ssl_certificate_key " << tls->key() << ";\n";
        out << "    root " << root.string() << ";\n"
            << "    " << extra << "\n"
            << "  }\n"
            << "}\n";
        out.close();
        pid_ = net_test::certificate::spawn({"nginx", "-p", dir_.path().string(), "-c", conf.string()}, nullptr);
        up_ = pid_ > 0 && wait_for_port(port_);
    }
    ~nginx_server() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status;
            waitpid(pid_, &status, 0);
        }
    }
    bool up() const { return up_; }
    int port() const { return port_; }
    std::string access_log() const {
        std::ifstream in(dir_ / "access.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // nginx logs a request once its answer is sent, so the client can be done
    // before the line is there: true once it is, within ten seconds.
    bool access_logged(const std::string& request) const {
        int64_t deadline = net_test::now_ms() + 10000;
        while (access_log().find(request) == std::string::npos) {
            if (net_test::now_ms() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

private:
    scratch_dir dir_;
    int port_ = 0;
    pid_t pid_ = -1;
    bool up_ = false;
};

// Accepts connections on its own port; each is handed, on the server's
// thread, to the script, which reads and writes the socket as it likes and
// returns to have it closed.
class raw_server {
public:
    using script = std::function<void(int fd)>;

    explicit raw_server(script answer) : answer_(std::move(answer)) {
        thread_ = std::thread([this] {
            while (!stop_) {
                int fd = listener_.accept_one(100);
                if (fd < 0) continue;
                ++connections_;
                answer_(fd);
                close(fd);
            }
        });
    }
    ~raw_server() {
        stop_ = true;
        thread_.join();
    }
    int port() const { return listener_.port(); }
    int connections() const { return connections_; }
    bool stopping() const { return stop_; }

    // Reads the request up to its empty line (or 5 s).
    static std::string read_request(int fd) {
        std::string request;
        char c;
        int64_t deadline = net_test::now_ms() + 5000;
        while (request.find("\r\n\r\n") == std::string::npos && net_test::now_ms() < deadline) {
            pollfd entry{fd, POLLIN, 0};
            if (poll(&entry, 1, 50) <= 0) continue;
            if (recv(fd, &c, 1, 0) != 1) break;
            request += c;
        }
        return request;
    }
    static void send_all(int fd, const std::string& bytes) {
        size_t at = 0;
        while (at < bytes.size()) {
            ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return;
            at += static_cast<size_t>(n);
        }
    }

private:
    net_test::listener listener_;
    script answer_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// What a raw server's script received, read by the test's thread. The
// socket orders the two threads already, but a lock lets the thread checker
// see that order too.
class recorded_text {
public:
    void set(std::string text) {
        std::lock_guard<std::mutex> lock(mutex_);
        text_ = std::move(text);
    }
    std::string get() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return text_;
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
};

// A raw server that reads the request, records it and sends a fixed reply.
inline raw_server::script reply_with(const std::string& reply, recorded_text* request = nullptr) {
    return [reply, request](int fd) {
        std::string got = raw_server::read_request(fd);
        if (request) request->set(got);
        raw_server::send_all(fd, reply);
    };
}

}  // namespace http_test
