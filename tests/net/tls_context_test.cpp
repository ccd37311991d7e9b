// The DH accessors are the library's deprecated server-side API.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/dh.h>

#include "net/tls_context.h"
#include "support/log_capture.h"

namespace {

TEST(TlsContext, BuildsOnceWithTheDhCallback) {
    ASSERT_EQ(init_ssl(), 1);
    SSL_CTX* first = kest_ssl_context();
    ASSERT_NE(first, nullptr);
    // A second init_ssl() must report success again and leave the same SSL_CTX in place, so a
    // pointer obtained after the first call stays the current one.
    EXPECT_EQ(init_ssl(), 1);
    EXPECT_EQ(kest_ssl_context(), first);

    SSL* tls = SSL_new(first);
    ASSERT_NE(tls, nullptr);
    // The connection repeats the context's cipher list: no anonymous suites.
    STACK_OF(SSL_CIPHER)* ciphers = SSL_get_ciphers(tls);
    // An empty list would let the loop below pass without checking a single suite.
    ASSERT_GT(sk_SSL_CIPHER_num(ciphers), 0);
    for (int i = 0; i < sk_SSL_CIPHER_num(ciphers); ++i)
        EXPECT_EQ(SSL_CIPHER_get_auth_nid(sk_SSL_CIPHER_value(ciphers, i)) == NID_auth_null, false);
    SSL_free(tls);
}

TEST(TlsContext, DhParametersForEachSupportedLengthAreFixedAndCached) {
    log_capture log;
    for (int bits : {768, 1024, 1536, 2048, 3072, 4096}) {
        SCOPED_TRACE(bits);
        DH* dh = get_tmp_dh_callback(nullptr, 0, bits);
        ASSERT_NE(dh, nullptr);
        EXPECT_EQ(BN_num_bits(DH_get0_p(dh)), bits);
        EXPECT_TRUE(BN_is_word(DH_get0_g(dh), 2));
        // The export argument is 1 here and 0 above, yet the same pointer must come back: the flag
        // selects no separate parameters, and the DH stays with the cache, so the test does not
        // free it.
        EXPECT_EQ(get_tmp_dh_callback(nullptr, 1, bits), dh);
    }
    std::string text = log.text();
    // The length is padded to four columns, so 768 follows two spaces.
    EXPECT_NE(text.find("kest_ssl.pwarn Warning in get_tmp_dh_callback(), requested short key length  768, export 0."),
              std::string::npos);
    EXPECT_EQ(text.find("short key length 1024"), std::string::npos);
}

TEST(TlsContext, UnsupportedDhLengthsGiveNothing) {
    log_capture log;
    EXPECT_EQ(get_tmp_dh_callback(nullptr, 0, 2000), nullptr);
    // 512 is both short and unsupported, so this one call logs two warnings; 2000 is checked only
    // for the second kind.
    EXPECT_EQ(get_tmp_dh_callback(nullptr, 1, 512), nullptr);
    std::string text = log.text();
    EXPECT_NE(text.find("kest_ssl.perr Warning in get_tmp_dh_callback(), unsupported key length 2000, export 0."),
              std::string::npos);
    EXPECT_NE(text.find("requested short key length  512, export 1."), std::string::npos);
    EXPECT_NE(text.find("unsupported key length  512, export 1."), std::string::npos);
}

}  // namespace
