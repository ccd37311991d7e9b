/*
 * Answers host-to-IPv4 questions from a linked list of cached results, with one mutex over the
 * whole list. A lookup claims its entry by setting in_progress under the lock, calls the resolver
 * with the lock released, then takes the lock again to store the outcome. kest_dns_lookup() ties
 * the steps together: a hit is answered first and refreshed afterwards, while a miss resolves in
 * place and reads the cache a second time. Literal addresses are converted directly and do not
 * enter the list.
 */
#include "net/name_lookup.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <netdb.h>
#include <sys/socket.h>

#include "core/notify.h"
#include "core/thread.h"
#include "net/network_socket.h"

namespace {

struct dns_entry {
    dns_entry* next = nullptr;
    char host[kest_dns_max_cached_name + 1] = {};
    // Set under the lock before the resolver runs and cleared when it returns, so one host has at
    // most one lookup running.
    bool in_progress = false;
    // Stays true once set: a later failure sets only last_failed and leaves address alone.
    bool has_address = false;
    bool last_failed = false;
    sockaddr_in address{};
};

dns_entry* cache_head = nullptr;

std::mutex& cache_lock() {
    static std::mutex lock;
    return lock;
}

// Call with the lock held.
dns_entry* find_entry(const char* host) {
    // The comparison is by exact bytes, so two spellings that differ in case get separate entries.
    for (dns_entry* entry = cache_head; entry; entry = entry->next)
        if (strcmp(entry->host, host) == 0) return entry;
    return nullptr;
}

// 127 characters and the terminator exactly fill host[128], which is what makes the strcpy() into
// a new entry fit.
bool is_cacheable(const char* host) { return strlen(host) <= static_cast<size_t>(kest_dns_max_cached_name); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Converts a text kest_is_dotted_quad() accepted (plain decimal, no octal).
void convert_dotted_quad(const char* text, sockaddr_in* out) {
    uint32_t address = 0;
    const char* p = text;
    for (int part = 0; part < 4; ++part) {
        uint32_t value = 0;
        while (is_digit(*p)) value = value * 10 + static_cast<uint32_t>(*p++ - '0');
        address = (address << 8) | value;
        if (*p == '.') ++p;
    }
    *out = sockaddr_in{};
    out->sin_family = AF_INET;
    out->sin_addr.s_addr = htonl(address);
}

int32_t system_resolver(const char* host, in_addr* out) {
    addrinfo hints{};
    // Asking for AF_INET alone is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &results) != 0 || !results) return 0;
    *out = reinterpret_cast<const sockaddr_in*>(results->ai_addr)->sin_addr;
    freeaddrinfo(results);
    return 1;
}

// Atomic because lookup threads load it while another thread may be replacing it.
std::atomic<kest_dns_resolver> current_resolver{system_resolver};

void run_lookup(const char* host) {
    sockaddr_in address{};
    // Resolving can take seconds, so it runs without the lock and other hosts can still be
    // answered meanwhile.
    int32_t resolved = kest_dns_resolve_now(host, &address);
    std::lock_guard<std::mutex> hold(cache_lock());
    dns_entry* entry = find_entry(host);
    if (!entry) return;
    entry->in_progress = false;
    if (resolved) {
        entry->address = address;
        entry->has_address = true;
        entry->last_failed = false;
    } else {
        entry->last_failed = true;
    }
}

void lookup_thread(void* argument) {
    char* host = static_cast<char*>(argument);
    run_lookup(host);
    delete[] host;
}

}  // namespace

int32_t kest_is_dotted_quad(const char* text) {
    if (!text) return 0;
    int dots = 0;
    int digits = 0;
    const char* p = text;
    for (;;) {
        if (!is_digit(*p)) return 0;
        int value = 0;
        while (is_digit(*p)) {
            value = value * 10 + (*p++ - '0');
            // Checked after each digit, so a long run of digits is refused before value can
            // overflow.
            if (value > 255) return 0;
            ++digits;
        }
        if (*p == 0) break;
        if (*p != '.') return 0;
        ++dots;
        ++p;
    }
    return dots == 3 && digits >= 4 && digits <= 12 ? 1 : 0;
}

int32_t kest_dns_resolve_now(const char* host, sockaddr_in* out) {
    if (!host || !out) return 0;
    if (kest_is_dotted_quad(host)) {
        convert_dotted_quad(host, out);
        return 1;
    }
    check_socket_stack_startup();
    in_addr address{};
    if (!current_resolver.load()(host, &address)) return 0;
    *out = sockaddr_in{};
    out->sin_family = AF_INET;
    out->sin_addr = address;
    return 1;
}

kest_dns_resolver kest_dns_set_resolver(kest_dns_resolver resolver) {
    return current_resolver.exchange(resolver ? resolver : system_resolver);
}

int32_t kest_dns_cache_lookup(const char* host, sockaddr_in* out) {
    if (!host) return 2;
    if (kest_is_dotted_quad(host)) {
        convert_dotted_quad(host, out);
        return 0;
    }
    std::lock_guard<std::mutex> hold(cache_lock());
    dns_entry* entry = find_entry(host);
    if (!entry) return 3;
    if (entry->in_progress || entry->last_failed) {
        // A retry after a failure has both flags set and reports 2, not 1, until it succeeds.
        if (!entry->has_address) return entry->last_failed ? 2 : 1;
        library_code_notify("Warning in kest_thread_create(), using cached DNS entry.", KEST_NOTIFY_PWARN,
                            KEST_AREA_THREADS);
    }
    *out = entry->address;
    return 0;
}

void kest_dns_start_lookup(const char* host, bool synchronous) {
    if (!host || !host[0] || kest_is_dotted_quad(host) || !is_cacheable(host)) return;
    {
        std::lock_guard<std::mutex> hold(cache_lock());
        dns_entry* entry = find_entry(host);
        if (entry && entry->in_progress) return;
        if (!entry) {
            entry = new dns_entry;
            strcpy(entry->host, host);
            entry->next = cache_head;
            cache_head = entry;
        }
        // Set in the same hold of the lock as the check above, so two threads cannot both claim
        // the host.
        entry->in_progress = true;
    }
    if (synchronous) {
        run_lookup(host);
        return;
    }
    size_t length = strlen(host);
    // The thread may outlive the caller's string, so it gets its own copy, which lookup_thread()
    // frees.
    char* copy = new char[length + 1];
    memcpy(copy, host, length + 1);
    if (!kest_start_thread("dns lookup", lookup_thread, copy)) {
        // No thread, no refresh: the entry must not stay "in progress" for ever.
        delete[] copy;
        std::lock_guard<std::mutex> hold(cache_lock());
        if (dns_entry* entry = find_entry(host)) entry->in_progress = false;
    }
}

int32_t kest_dns_lookup(const char* host, sockaddr_in* out) {
    if (host && !is_cacheable(host)) return kest_dns_resolve_now(host, out) ? 0 : 2;
    if (kest_dns_cache_lookup(host, out) == 0) {
        kest_dns_start_lookup(host, false);
        return 0;
    }
    // If another thread is already resolving this host, this returns at once and the second cache
    // read can give 1 instead of waiting.
    kest_dns_start_lookup(host, true);
    return kest_dns_cache_lookup(host, out);
}
