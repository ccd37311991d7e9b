// The development server's TLS context: OpenSSL in the server role with a
// self-signed certificate kept in the server's data directory
// (devserver-cert.pem and devserver-key.pem). Both are made on the first
// start, the key readable by its owner only; later starts reuse them, so a
// client that pinned the certificate keeps accepting the server.
#pragma once

#include <openssl/ssl.h>

#include <string>

// Creates the directory when needed, loads or makes the certificate, and
// builds the context. Null with the reason in error on failure.
SSL_CTX* make_tls_server_context(const std::string& data_dir, std::string* error);
