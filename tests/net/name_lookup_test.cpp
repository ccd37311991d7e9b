#include <arpa/inet.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

#include "net/name_lookup.h"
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

// The resolver's files of this process are replaced with our own in a private
// mount and network namespace, so names resolve (or fail) without any query
// leaving the machine.
class private_resolver {
public:
    bool enter() {
        if (unshare(CLONE_NEWNS | CLONE_NEWNET) != 0) return false;
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
        char pattern[] = "/tmp/ormhold_resolver_XXXXXX";
        dir_ = mkdtemp(pattern);
        write_file(resolv_conf(), "nameserver 127.0.0.1\noptions timeout:1 attempts:1\n");
        set_hosts("");
        return mount(hosts().c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) == 0 &&
               mount(resolv_conf().c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
    }
    ~private_resolver() {
        unlink(hosts().c_str());
        unlink(resolv_conf().c_str());
        rmdir(dir_.c_str());
    }
    // Rewritten in place: the bind mount shows the same file.
    void set_hosts(const std::string& extra) { write_file(hosts(), "127.0.0.1 localhost\n" + extra); }

private:
    std::string hosts() const { return dir_ + "/hosts"; }
    std::string resolv_conf() const { return dir_ + "/resolv.conf"; }
    static void write_file(const std::string& path, const std::string& text) {
        std::ofstream out(path, std::ios::trunc);
        out << text;
    }
    std::string dir_;
};

// Polls the cache until it gives want (or five seconds pass).
bool cache_settles_on(const char* host, const std::string& want) {
    for (int i = 0; i < 500; ++i) {
        sockaddr_in out{};
        if (kest_dns_cache_lookup(host, &out) == 0 && address_text(out) == want) return true;
        usleep(10 * 1000);
    }
    return false;
}

TEST(NameLookup, FirstLookupOnTheCallerThenBackgroundRefreshKeepingTheOldAddressOnFailure) {
    private_resolver resolver;
    if (!resolver.enter()) GTEST_SKIP() << "no private mount and network namespace here";
    log_capture log;
    const char* host = "ormhold-test-host";
    sockaddr_in out{};

    resolver.set_hosts("127.0.0.9 ormhold-test-host\n");
    EXPECT_EQ(kest_dns_cache_lookup(host, &out), 3);
    // The first lookup waits for the resolver and returns its answer.
    ASSERT_EQ(kest_dns_lookup(host, &out), 0);
    EXPECT_EQ(address_text(out), "127.0.0.9");

    // Later lookups answer from the cache at once while a thread refreshes it.
    resolver.set_hosts("127.0.0.10 ormhold-test-host\n");
    ASSERT_EQ(kest_dns_lookup(host, &out), 0);
    EXPECT_EQ(address_text(out), "127.0.0.9");
    EXPECT_TRUE(cache_settles_on(host, "127.0.0.10"));

    // A failed refresh keeps the old address, with a warning.
    resolver.set_hosts("");
    ASSERT_EQ(kest_dns_lookup(host, &out), 0);
    EXPECT_EQ(address_text(out), "127.0.0.10");
    bool warned = false;
    for (int i = 0; i < 500 && !warned; ++i) {
        usleep(10 * 1000);
        ASSERT_EQ(kest_dns_cache_lookup(host, &out), 0);
        EXPECT_EQ(address_text(out), "127.0.0.10");
        warned = log.text().find("kest_threads.pwarn Warning in kest_thread_create(), using cached DNS entry.") !=
                 std::string::npos;
    }
    EXPECT_TRUE(warned);

    // A name that never resolved has nothing to fall back on.
    EXPECT_EQ(kest_dns_lookup("nonexistent.invalid", &out), 2);
    EXPECT_EQ(kest_dns_cache_lookup("nonexistent.invalid", &out), 2);

    ASSERT_EQ(kest_dns_lookup("localhost", &out), 0);
    EXPECT_EQ(address_text(out), "127.0.0.1");
}

}  // namespace
