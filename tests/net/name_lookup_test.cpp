#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "net/name_lookup.h"
#include "support/client_process.h"
#include "support/log_capture.h"

namespace {

std::string address_text(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return text;
}

TEST(NameLookup, LiteralAddressesAreRecognisedAndConvertedAsDecimal) {
    struct literal_case {
        const char* text;
        bool literal;
    };
    const literal_case cases[] = {
        {"10.0.0.1", true},   {"255.255.255.255", true}, {"0.0.0.0", true},  {"1.2.3", false},
        {"1.2.3.4.5", false}, {"256.1.1.1", false},      {"1.2.3.4a", false}, {"1..2.3", false},
        {"1.2.3.", false},    {".1.2.3", false},         {"", false},         {"localhost", false},
        {"1.2.3.-4", false},  {"0001.0002.0003.0004", false},
    };
    for (const literal_case& c : cases) EXPECT_EQ(kest_is_dotted_quad(c.text), c.literal ? 1 : 0) << c.text;
    EXPECT_EQ(kest_is_dotted_quad(nullptr), 0);

    sockaddr_in out{};
    ASSERT_EQ(kest_dns_resolve_now("010.1.1.255", &out), 1);
    EXPECT_EQ(address_text(out), "10.1.1.255");
    EXPECT_EQ(out.sin_family, AF_INET);
    EXPECT_EQ(out.sin_port, 0);
    // Literal addresses never enter the cache and never wait.
    ASSERT_EQ(kest_dns_cache_lookup("192.168.7.9", &out), 0);
    EXPECT_EQ(address_text(out), "192.168.7.9");
    EXPECT_EQ(kest_dns_cache_lookup(nullptr, &out), 2);
}

// Answers name lookups from a table the test sets, in place of the system
// resolver, so the cache's behaviour needs no resolver files or namespaces.
// A closed gate holds every lookup inside the resolver until it opens.
class table_resolver {
public:
    table_resolver() {
        instance_ = this;
        previous_ = kest_dns_set_resolver(&resolve);
    }
    ~table_resolver() {
        open_gate();
        kest_dns_set_resolver(previous_);
        instance_ = nullptr;
    }
    void answer(const std::string& host, const std::string& address) {
        std::lock_guard<std::mutex> hold(lock_);
        table_[host] = address;
    }
    void forget(const std::string& host) {
        std::lock_guard<std::mutex> hold(lock_);
        table_.erase(host);
    }
    void close_gate() {
        std::lock_guard<std::mutex> hold(lock_);
        gate_open_ = false;
    }
    void open_gate() {
        std::lock_guard<std::mutex> hold(lock_);
        gate_open_ = true;
        changed_.notify_all();
    }
    // Lookups begun, lookups answered, and the thread of the last one begun.
    int begun() {
        std::lock_guard<std::mutex> hold(lock_);
        return begun_;
    }
    int answered() {
        std::lock_guard<std::mutex> hold(lock_);
        return answered_;
    }
    std::thread::id last_thread() {
        std::lock_guard<std::mutex> hold(lock_);
        return last_thread_;
    }
    // Waits until count() reaches n (a minute at most, for a broken cache that never asks).
    bool wait_until_count(int (table_resolver::*count)(), int n) {
        for (int i = 0; i < 6000; ++i) {
            if ((this->*count)() >= n) return true;
            usleep(10 * 1000);
        }
        return false;
    }

private:
    static int32_t resolve(const char* host, in_addr* out) { return instance_->lookup(host, out); }
    int32_t lookup(const char* host, in_addr* out) {
        std::unique_lock<std::mutex> hold(lock_);
        ++begun_;
        last_thread_ = std::this_thread::get_id();
        // Bounded, so a cache that wrongly waits for the lookup cannot hang the test.
        changed_.wait_for(hold, std::chrono::seconds(60), [&] { return gate_open_; });
        ++answered_;
        auto found = table_.find(host);
        return found != table_.end() && inet_pton(AF_INET, found->second.c_str(), out) == 1 ? 1 : 0;
    }

    static inline table_resolver* instance_ = nullptr;
    kest_dns_resolver previous_ = nullptr;
    std::mutex lock_;
    std::condition_variable changed_;
    std::map<std::string, std::string> table_;
    bool gate_open_ = true;
    int begun_ = 0, answered_ = 0;
    std::thread::id last_thread_;
};

std::string cached(const char* host) {
    sockaddr_in out{};
    int32_t result = kest_dns_cache_lookup(host, &out);
    return result == 0 ? address_text(out) : "result " + std::to_string(result);
}

const char* const cached_warning = "kest_threads.pwarn Warning in kest_thread_create(), using cached DNS entry.";

TEST(NameLookup, FirstLookupOnTheCallerThenBackgroundRefreshKeepingTheOldAddressOnFailure) {
    table_resolver resolver;
    log_capture log;
    const char* host = "ormhold-test-host";
    sockaddr_in out{};

    resolver.answer(host, "127.0.0.9");
    EXPECT_EQ(cached(host), "result 3");
    // The first lookup waits for the resolver on the caller's thread and returns its answer.
    ASSERT_EQ(kest_dns_lookup(host, &out), 0);
    EXPECT_EQ(address_text(out), "127.0.0.9");
    EXPECT_EQ(resolver.answered(), 1);
    EXPECT_EQ(resolver.last_thread(), std::this_thread::get_id());

    // Later lookups answer from the cache at once while another thread refreshes it.
    resolver.answer(host, "127.0.0.10");
    resolver.close_gate();
    ASSERT_EQ(kest_dns_lookup(host, &out), 0);
    EXPECT_EQ(address_text(out), "127.0.0.9");
    ASSERT_TRUE(resolver.wait_until_count(&table_resolver::begun, 2));
    EXPECT_NE(resolver.last_thread(), std::this_thread::get_id());
    // While it runs, the old address stands (with a warning), and no second refresh starts.
    EXPECT_EQ(cached(host), "127.0.0.9");
    EXPECT_NE(log.text().find(cached_warning), std::string::npos);
    ASSERT_EQ(kest_dns_lookup(host, &out), 0);
    EXPECT_EQ(address_text(out), "127.0.0.9");
    resolver.open_gate();
    ASSERT_TRUE(resolver.wait_until_count(&table_resolver::answered, 2));
    EXPECT_TRUE(client_test::wait_for([&] { return cached(host) == "127.0.0.10"; }, std::chrono::seconds(60)));
    EXPECT_EQ(resolver.begun(), 2);

    // A failed refresh keeps the old address, with a warning. The refresh run
    // here on this thread has surely ended when the call returns.
    resolver.forget(host);
    ASSERT_EQ(kest_dns_lookup(host, &out), 0);
    EXPECT_EQ(address_text(out), "127.0.0.10");
    ASSERT_TRUE(resolver.wait_until_count(&table_resolver::answered, 3));
    EXPECT_TRUE(client_test::wait_for([&] {
        kest_dns_start_lookup(host, true);
        return resolver.answered() >= 4;
    }, std::chrono::seconds(60)));
    size_t logged_before = log.text().size();
    EXPECT_EQ(cached(host), "127.0.0.10");
    EXPECT_NE(log.text().find(cached_warning, logged_before), std::string::npos);

    // A name that never resolved has nothing to fall back on.
    EXPECT_EQ(kest_dns_lookup("nonexistent.invalid", &out), 2);
    EXPECT_EQ(cached("nonexistent.invalid"), "result 2");
}

// The system resolver itself, on a name every machine resolves alone.
TEST(NameLookup, TheSystemResolverFindsLocalhost) {
    sockaddr_in out{};
    ASSERT_EQ(kest_dns_resolve_now("localhost", &out), 1);
    EXPECT_EQ(address_text(out), "127.0.0.1");
    EXPECT_EQ(out.sin_family, AF_INET);
    ASSERT_EQ(kest_dns_lookup("localhost", &out), 0);
    EXPECT_EQ(address_text(out), "127.0.0.1");
}

}  // namespace
