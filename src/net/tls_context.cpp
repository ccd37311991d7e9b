// The DH parameter callback is the library's deprecated server-side API; the
// framework keeps it for its server role, so the deprecation is silenced here.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "net/tls_context.h"

#include <cerrno>
#include <openssl/bn.h>
#include <openssl/dh.h>
#include <openssl/err.h>

#include "core/notify.h"
#include "core/string_buffer.h"

namespace {

// Stays null until init_ssl() has finished every step, so kest_ssl_context() can't hand out a
// half-configured context.
SSL_CTX* context = nullptr;

// Sends two notifications, first the caller's message and then the library's text. ERR_get_error()
// removes the entry it reads, unlike the peek in oldest_error_text().
void report_with_library_error(const char* message) {
    library_code_notify(message, KEST_NOTIFY_HARDFAIL, KEST_AREA_SSL);
    char text[256];
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    library_code_notify(text, KEST_NOTIFY_HARDFAIL, KEST_AREA_SSL);
}

// The well-known MODP groups (RFC 2409 for 768 and 1024 bits, RFC 3526 above).
struct dh_prime {
    int bits;
    BIGNUM* (*prime)(BIGNUM*);
    // Null until a key of this size is first asked for; after that the table owns the object for
    // the rest of the process.
    DH* cached;
};

dh_prime dh_primes[] = {
    {768, BN_get_rfc2409_prime_768, nullptr},    {1024, BN_get_rfc2409_prime_1024, nullptr},
    {1536, BN_get_rfc3526_prime_1536, nullptr},  {2048, BN_get_rfc3526_prime_2048, nullptr},
    {3072, BN_get_rfc3526_prime_3072, nullptr},  {4096, BN_get_rfc3526_prime_4096, nullptr},
};

// The prime function allocates a new number when given null. Returns a DH the caller owns, or null
// with nothing left allocated.
DH* build_dh(const dh_prime& entry) {
    BIGNUM* p = entry.prime(nullptr);
    BIGNUM* g = BN_new();
    DH* dh = DH_new();
    // DH_set0_pqg() takes over p and g only when it succeeds. On any failure here they still
    // belong to this function, and the free calls accept null for whatever wasn't allocated.
    if (!p || !g || !dh || BN_set_word(g, 2) != 1 || DH_set0_pqg(dh, p, nullptr, g) != 1) {
        BN_free(p);
        BN_free(g);
        DH_free(dh);
        return nullptr;
    }
    return dh;
}

void oldest_error_text(char (&text)[256]) { ERR_error_string_n(ERR_peek_error(), text, sizeof text); }

}  // namespace

SSL_CTX* kest_ssl_context() { return context; }

int init_ssl() {
    if (context) return 1;
    // Kept apart from context so that a retry after a failed attempt doesn't repeat the library
    // start-up.
    static bool library_started = false;
    if (!library_started) {
        OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
        library_started = true;
    }
    const SSL_METHOD* method = TLS_method();
    if (!method) {
        report_with_library_error("Error in init_ssl(), unable to allocate method?");
        return 0;
    }
    SSL_CTX* ctx = SSL_CTX_new(method);
    if (!ctx) {
        report_with_library_error("Error in init_ssl(), unable to allocate context?");
        return 0;
    }
    if (SSL_CTX_set_cipher_list(ctx, kest_ssl_cipher_list) != 1) {
        report_with_library_error("Error in init_ssl(), unable to set cipher suite?");
        SSL_CTX_free(ctx);
        return 0;
    }
    SSL_CTX_set_tmp_dh_callback(ctx, get_tmp_dh_callback);
    // Published last: each failure above returns with context still null, so a later call tries
    // again from the start.
    context = ctx;
    return 1;
}

DH* get_tmp_dh_callback(SSL*, int is_export, int key_length) {
    kest_string_buffer line;
    // Only a warning. A length of 768 is reported and still served from the table, while 512 is
    // reported here and again below as unsupported.
    if (key_length < 1024) {
        line.append_printf("Warning in get_tmp_dh_callback(), requested short key length %4d, export %d.",
                           key_length, is_export);
        library_code_notify(line.text(), KEST_NOTIFY_PWARN, KEST_AREA_SSL);
    }
    for (dh_prime& entry : dh_primes) {
        if (entry.bits != key_length) continue;
        // A failed build leaves the slot null, so the next request for this size tries again.
        if (!entry.cached) entry.cached = build_dh(entry);
        return entry.cached;
    }
    // The buffer may still hold the short-key warning, and append_printf() would add to it.
    line.assign(nullptr);
    line.append_printf("Warning in get_tmp_dh_callback(), unsupported key length %4d, export %d.", key_length,
                       is_export);
    library_code_notify(line.text(), KEST_NOTIFY_PERR, KEST_AREA_SSL);
    return nullptr;
}

void kest_ssl_clear_errors() {
    ERR_clear_error();
    errno = 0;
}

// Call it straight after the failed TLS call, before anything else touches the error queue or
// errno. The queue is only peeked at, so the entry is still there for the report functions.
int kest_ssl_error_kind(SSL* ssl, int result) {
    int kind = SSL_get_error(ssl, result);
    if (kind == SSL_ERROR_SSL && ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
        errno = 0;
        return SSL_ERROR_SYSCALL;
    }
    return kind;
}

void kest_ssl_report_library_error(int error_kind) {
    char text[256];
    oldest_error_text(text);
    kest_string_buffer line;
    line.append_printf("%s - err code %d.", text, error_kind);
    library_code_notify(line.text(), KEST_NOTIFY_INFO, KEST_AREA_SOCKET);
}

void kest_ssl_report_library_error_from_peer(uint32_t flags, const char* ip, int32_t port, int error_kind) {
    char text[256];
    oldest_error_text(text);
    kest_string_buffer line;
    line.append_printf("%s - from ip '%s', accept port %d, err code %d.", text, ip ? ip : "", port, error_kind);
    library_code_notify(line.text(), flags, KEST_AREA_SSL);
}
