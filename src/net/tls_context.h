// The process-wide TLS context from which every TLS connection is created.
#pragma once

#include <openssl/ssl.h>

// Builds the context once; 1 on success, 0 on failure. Later calls return 1 at once.
int init_ssl();
// The context, or null before init_ssl() succeeded.
SSL_CTX* kest_ssl_context();

// The cipher list every context and connection uses.
inline constexpr const char* kest_ssl_cipher_list = "HIGH:@STRENGTH:!aNULL";
