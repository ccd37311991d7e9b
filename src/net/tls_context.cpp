#include "net/tls_context.h"

#include <openssl/err.h>

#include "core/notify.h"
#include "core/string_buffer.h"

namespace {

SSL_CTX* context = nullptr;

void report_with_library_error(const char* message) {
    library_code_notify(message, KEST_NOTIFY_HARDFAIL, KEST_AREA_SSL);
    char text[256];
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    library_code_notify(text, KEST_NOTIFY_HARDFAIL, KEST_AREA_SSL);
}

}  // namespace

SSL_CTX* kest_ssl_context() { return context; }

int init_ssl() {
    if (context) return 1;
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
    context = ctx;
    return 1;
}
