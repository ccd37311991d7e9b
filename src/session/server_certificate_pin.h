// Trust on first use for the game server's TLS certificate: the first
// connection to a server (host and port) stores the SHA-256 fingerprint of
// its certificate; later connections must present the same certificate.
//
// The pins live in one text file in the configuration directory, one line
// per server: "<host>:<port> <64 lower-case hex digits>". A player whose
// server really changed its certificate removes that server's line.
#pragma once

#include <cstdint>
#include <string>

#include <openssl/ssl.h>

inline constexpr const char* kest_server_pin_file_name = "server_certificates.txt";

// Lower-case hex SHA-256 of the certificate's DER form; empty when there is none.
std::string kest_certificate_fingerprint(X509* certificate);

class kest_server_certificate_pins {
public:
    enum class verdict {
        pinned_now,  // first use: the fingerprint was stored
        matches,     // the stored fingerprint
        differs,     // another certificate than the stored one
    };

    explicit kest_server_certificate_pins(std::string path) : path_(std::move(path)) {}

    // Checks the server's fingerprint, storing it when the server has none yet.
    // A pin that cannot be saved is logged and the connection still counts as first use.
    verdict check(const std::string& server, const std::string& fingerprint, std::string* stored = nullptr);
    // The stored fingerprint of the server, or empty.
    std::string stored(const std::string& server) const;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The file in the configuration directory (or the working directory before it is set up).
std::string kest_server_pin_path();
// "<host>:<port>", the key of a server's line.
std::string kest_server_pin_key(const char* host, int32_t port);
