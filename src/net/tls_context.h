// The process-wide TLS context from which every TLS connection is created, and
// the helpers every TLS caller shares: clearing the error queue before a call,
// classifying a failed call, and reporting the library's error text.
#pragma once

#include <cstdint>
#include <openssl/ssl.h>

// Builds the context once; 1 on success, 0 on failure. Later calls return 1 at once.
int init_ssl();
// The context, or null before init_ssl() succeeded.
SSL_CTX* kest_ssl_context();

// The cipher list every context and connection uses.
inline constexpr const char* kest_ssl_cipher_list = "HIGH:@STRENGTH:!aNULL";

// Temporary Diffie-Hellman parameters, only ever asked for in a TLS server role.
// key_length (bits) of 768, 1024, 1536, 2048, 3072 or 4096 gives a parameter set
// on a fixed prime of that size with generator 2, built on first use and cached
// (the caller must not free it); anything else is null. Lengths under 1024 warn.
DH* get_tmp_dh_callback(SSL* ssl, int is_export, int key_length);

// Call right before every TLS call: a stale entry in the library's error queue
// (or a stale errno) would otherwise be blamed on the call that follows.
void kest_ssl_clear_errors();
// SSL_get_error() for a call that returned result. An end of stream without the
// peer's close notification counts as SSL_ERROR_SYSCALL with no socket error,
// the way older libraries reported it, so callers treat it as a plain close.
int kest_ssl_error_kind(SSL* ssl, int result);

// Reports the oldest queued library error (at most 255 characters) as
// "<text> - err code <error_kind>." (info, kest_socket).
void kest_ssl_report_library_error(int error_kind);
// Reports the oldest queued library error as
// "<text> - from ip '<ip>', accept port <port>, err code <error_kind>." (flags, kest_ssl).
void kest_ssl_report_library_error_from_peer(uint32_t flags, const char* ip, int32_t port, int error_kind);
