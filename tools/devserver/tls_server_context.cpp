/*
 * Prepares the server side of TLS from two PEM files in the data directory, making them first if
 * either cannot be read. The directory comes first, then the key and certificate, and last an
 * OpenSSL context that loads them back from disk, so fresh and reused files take the same path.
 * Helpers return false with a reason in error, and the public function turns that into a null
 * context.
 */
#include "tls_server_context.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "net/tls_context.h"

namespace {

constexpr long certificate_days = 3650;

// Takes the oldest entry off OpenSSL's error queue, so a second call would report the next one.
// The text is cut to fit the buffer and stays terminated.
std::string library_error() {
    char text[256];
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    return text;
}

// Creates each missing parent in turn: "/a/b" makes "/a" at i = 2 and "/a/b" at i = 4. Starting at
// 1 skips the empty prefix before a leading slash. An empty dir makes nothing and succeeds.
bool make_directories(const std::string& dir, std::string* error) {
    for (size_t i = 1; i <= dir.size(); ++i) {
        if (i < dir.size() && dir[i] != '/') continue;
        std::string part = dir.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *error = "cannot create '" + part + "': " + strerror(errno);
            return false;
        }
    }
    return true;
}

// Writes to a temporary file and renames it into place, so a crash never leaves half a key.
bool write_pem(const std::string& path, mode_t mode, bool (*write)(FILE*, void*), void* object, std::string* error) {
    std::string temporary = path + ".tmp";
    // Giving the mode to open means a newly created file has its permissions before any key data
    // is written; the umask can only narrow them.
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    FILE* file = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!file) {
        if (fd >= 0) close(fd);
        *error = "cannot write '" + temporary + "': " + strerror(errno);
        return false;
    }
    bool ok = write(file, object);
    // fclose stands first so that it runs even when the write failed. It also flushes the buffer,
    // so a full disk may show up only here.
    ok = fclose(file) == 0 && ok;
    // The temporary file lies in the same directory, so rename replaces the target in one step.
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        *error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

// Makes a new RSA key and a certificate signed with it, then writes the key before the
// certificate. If the second write fails the certificate is still missing on a first start, and
// the next start makes both again.
bool make_certificate(const std::string& cert_path, const std::string& key_path, std::string* error) {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* cert = X509_new();
    bool ok = key && cert;
    if (ok) {
        unsigned char serial[8];
        ok = RAND_bytes(serial, sizeof serial) == 1;
        // Reads the 8 random bytes as an unsigned number, so the serial is not negative. bn stays
        // null when RAND_bytes failed, which BN_free accepts.
        BIGNUM* bn = ok ? BN_bin2bn(serial, sizeof serial, nullptr) : nullptr;
        ok = bn && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert)) != nullptr;
        BN_free(bn);
    }
    if (ok) {
        // X.509 counts versions from zero, so 2 means version 3.
        X509_set_version(cert, 2);
        // Starting an hour in the past lets a client whose clock runs a little behind accept a
        // certificate made just now.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), certificate_days * 24 * 3600);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Ormhold"), -1, -1, 0);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("ormhold-devserver"), -1, -1, 0);
        // Issuer equal to subject makes it self-signed. Signing comes last because the signature
        // covers the fields set before it.
        ok = X509_set_issuer_name(cert, name) == 1 && X509_set_pubkey(cert, key) == 1 &&
             X509_sign(cert, key, EVP_sha256()) > 0;
    }
    if (!ok) *error = "cannot make a certificate: " + library_error();
    ok = ok &&
         write_pem(key_path, 0600,
                   [](FILE* f, void* k) {
                       return PEM_write_PrivateKey(f, static_cast<EVP_PKEY*>(k), nullptr, nullptr, 0, nullptr, nullptr) == 1;
                   },
                   key, error) &&
         write_pem(cert_path, 0644, [](FILE* f, void* c) { return PEM_write_X509(f, static_cast<X509*>(c)) == 1; }, cert,
                   error);
    // The certificate holds its own reference to the key, so both are freed here, on failure as
    // well; null is accepted.
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

}  // namespace

// The caller owns the returned context and releases it with SSL_CTX_free.
SSL_CTX* make_tls_server_context(const std::string& data_dir, std::string* error) {
    if (!make_directories(data_dir, error)) return nullptr;
    std::string cert_path = data_dir + "/devserver-cert.pem";
    std::string key_path = data_dir + "/devserver-key.pem";
    // One unreadable file is enough to remake both, since a new key would not match an old
    // certificate.
    if (access(cert_path.c_str(), R_OK) != 0 || access(key_path.c_str(), R_OK) != 0) {
        if (!make_certificate(cert_path, key_path, error)) return nullptr;
    }
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) {
        *error = "cannot create the TLS context: " + library_error();
        return nullptr;
    }
    // Partial writes let SSL_write return after sending part of the data, and the moving buffer
    // mode lets a retry pass the same bytes from another address, as happens when an output queue
    // is reallocated.
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // This list governs TLS 1.2 and older; OpenSSL sets the TLS 1.3 suites separately. The final
    // check confirms that key and certificate belong together.
    if (SSL_CTX_set_cipher_list(ctx, kest_ssl_cipher_list) != 1 ||
        SSL_CTX_use_certificate_file(ctx, cert_path.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, key_path.c_str(), SSL_FILETYPE_PEM) != 1 || SSL_CTX_check_private_key(ctx) != 1) {
        *error = "cannot load '" + cert_path + "' and its key: " + library_error();
        SSL_CTX_free(ctx);
        return nullptr;
    }
    return ctx;
}
