// IPv4 name lookup: the uncached resolver, and the process-wide cache the game
// connection uses so that only the first connection to a host waits for it.
//
// The first lookup of a host runs on the caller's thread; after that the cached
// address is returned at once while a short-lived "dns lookup" thread refreshes
// it. A failed refresh keeps the old address in use (with a warning) until a
// later lookup succeeds. Entries are never removed. Safe from any thread.
#pragma once

#include <cstdint>
#include <netinet/in.h>

// Host names of more than this many characters are resolved every time, uncached.
inline constexpr int32_t kest_dns_max_cached_name = 127;

// The entry point for callers: 0 with out filled in; otherwise 1 (lookup in
// progress), 2 (lookup failed, or host null) or 3 (not cached).
int32_t kest_dns_lookup(const char* host, sockaddr_in* out);
// 0 (out filled in), 1 (lookup in progress, no earlier address), 2 (last lookup
// failed and no earlier address, or host null), 3 (host not in the cache).
int32_t kest_dns_cache_lookup(const char* host, sockaddr_in* out);
// Starts a lookup for host's cache entry (creating the entry), on a "dns lookup"
// thread or, when synchronous, on the calling thread. Null, empty and literal
// hosts, and hosts already being looked up, are left alone.
void kest_dns_start_lookup(const char* host, bool synchronous);
// Resolves on the calling thread without the cache (IPv4 only; the first
// address wins). out gets family AF_INET, the address and port 0. 1 on success.
int32_t kest_dns_resolve_now(const char* host, sockaddr_in* out);
// Who answers for names that are not literal addresses: 1 with *out set, or
// 0 when the name does not resolve. The system resolver (getaddrinfo) unless
// replaced; tests replace it to control the answers. Returns the one it
// replaces; null puts the system resolver back.
using kest_dns_resolver = int32_t (*)(const char* host, in_addr* out);
kest_dns_resolver kest_dns_set_resolver(kest_dns_resolver resolver);
// 1 when text is a literal IPv4 address: four numbers of at most 255 with
// exactly three dots between them and 4 to 12 digits in all; otherwise 0.
int32_t kest_is_dotted_quad(const char* text);
