// Key texts, signatures, certification, the block scrambler and sealed blobs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/codes.h"
#include "rpc/krk.h"
#include "rpc/sealed_blob.h"
#include "rpc/trivial_crypt.h"
#include "rpc_test_support.h"
#include "support/log_capture.h"

using rpc_test::key_set;
using rpc_test::text_of;

namespace {

// Field number index (0-based) of a ":"-separated key text.
std::string field(const std::string& text, int index) {
    // Each pass moves start just past the next colon, so index 3 of "0:n:l:KEY:" lands on KEY. The
    // index must exist: when no colon is left, find gives npos, the + 1 wraps it to 0, and the
    // search starts over at the front. A last field without a closing colon still works, because
    // substr cuts an oversized count at the end of the text.
    size_t start = 0;
    for (int i = 0; i < index; ++i) start = text.find(':', start) + 1;
    return text.substr(start, text.find(':', start) - start);
}

// A scratch directory that exists as long as the object does; the destructor removes it with
// everything the test or the openssl tool wrote into it.
struct temp_dir {
    std::string path;
    temp_dir() {
        char pattern[] = "/tmp/ormhold_keys_XXXXXX";
        // mkdtemp overwrites the six X's in place, so pattern has to be a writable array and not a
        // pointer to a literal.
        path = mkdtemp(pattern);
    }
    ~temp_dir() { system(("rm -rf '" + path + "'").c_str()); }
    std::string file(const char* name, const std::string& content) const {
        std::string p = path + "/" + name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file. A command started afterwards therefore reads the complete content.
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
};

// Base64 text is never shorter than the bytes it stands for, so a buffer of b64.size() is large
// enough; the decoder's return value then trims it to the real length.
std::vector<uint8_t> decode(const std::string& b64) {
    std::vector<uint8_t> out(b64.size());
    out.resize(static_cast<size_t>(kest_base64_decode(out.data(), static_cast<int>(out.size()), b64.c_str())));
    return out;
}

std::string run(const std::string& command) {
    // Standard error is merged into the output because openssl writes some of the messages
    // compared below, such as "writing RSA key", there and not to standard output.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    std::string output;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    pclose(pipe);
    return output;
}

}  // namespace

TEST(key_text, round_trip_keeps_name_label_key_and_certifications) {
    key_set keys;
    std::string public_text = text_of(*keys.server);
    std::string private_text = text_of(*keys.server, true);
    // The 30 characters are "0:" (2), the name and the label with their colons (12 each) and the
    // first 4 of the key field. Name and label are equal because make_key passes the same string
    // for both.
    EXPECT_EQ(public_text.substr(0, 30), "0:test-server:test-server:MIGJ");
    EXPECT_EQ(public_text.back(), ':');
    EXPECT_EQ(private_text.substr(private_text.size() - 2), "::");  // certifications end, extras end

    krk_key from_public, from_private;
    ASSERT_TRUE(krk::ipkt(&from_public, public_text.c_str()));
    ASSERT_TRUE(krk::ivkt(&from_private, private_text.c_str()));
    EXPECT_FALSE(from_public.has_private);
    EXPECT_TRUE(from_private.has_private);
    EXPECT_EQ(from_public.name, "test-server");
    ASSERT_EQ(from_public.certifications.size(), 1u);
    // Exporting an imported key has to reproduce the text character by character, so a field that
    // import dropped or changed would show up here and in the private case below.
    EXPECT_EQ(text_of(from_public), public_text);
    EXPECT_EQ(text_of(from_private, true), private_text);
    EXPECT_TRUE(krk::vpks(&from_public, keys.root.get()));
    EXPECT_TRUE(krk::vpks(&from_private, keys.root.get()));

    // The empty field ends the certification list.
    std::string key_field = field(public_text, 3);
    // The first text stops right after the colon of the key field, so the list is empty at once.
    // In the second, the colon after "second 0 y" leaves an empty field behind it, which ends the
    // list after two entries.
    krk_key none, two;
    ASSERT_TRUE(krk::ipkt(&none, ("0:n:l:" + key_field + ":").c_str()));
    EXPECT_TRUE(none.certifications.empty());
    ASSERT_TRUE(krk::ipkt(&two, ("0:n:l:" + key_field + ":first 0 x:second 0 y:").c_str()));
    EXPECT_EQ(two.certifications, (std::vector<std::string>{"first 0 x", "second 0 y"}));
}

TEST(key_text, certification_is_checked_against_the_root) {
    key_set keys;
    // With equal labels the certification is found and its signature really gets checked, so the
    // refusal below comes from the root's key and not from a label that fails to match.
    auto stranger_root = rpc_test::make_key("test-root");  // same label, different key
    EXPECT_TRUE(krk::vpks(keys.client.get(), keys.root.get()));
    EXPECT_FALSE(krk::vpks(keys.client.get(), stranger_root.get()));

    // A certification copied from another key does not fit this one.
    krk_key copy;
    std::string text = text_of(*keys.client);
    ASSERT_TRUE(krk::ipkt(&copy, text.c_str()));
    // The signature taken over is a genuine one by the same root, but it was made for the server's
    // key and name, so it must not vouch for the client's.
    copy.certifications = keys.server->certifications;
    EXPECT_FALSE(krk::vpks(&copy, keys.root.get()));
    // Renaming a certified key breaks its certification: the name is signed too.
    copy.certifications = keys.client->certifications;
    // Verifying once with the right certification restored proves that the refusal after the
    // rename is caused by the name alone.
    EXPECT_TRUE(krk::vpks(&copy, keys.root.get()));
    copy.name = "test-server";
    EXPECT_FALSE(krk::vpks(&copy, keys.root.get()));

    // A certification reads as root label, version and signature, separated by spaces. The first
    // three rows carry the label of the root and each break a later part, which is reported. The
    // last row names another root and has no report to look for; it only has to be refused.
    struct row {
        const char* certification;
        const char* report;
    } rows[] = {
        {"test-root x sig", "krk::vpks, no version?"},
        {"test-root 1 sig", "krk::vpks, bad version?"},
        {"test-root 0", "krk::vpks, null string?"},
        {"other-root 0 sig", nullptr},
    };
    for (const row& r : rows) {
        log_capture log;
        // The rename above left "test-server" here, so the proper name is put back and the
        // certification is the only thing wrong with the key.
        copy.name = "test-client";
        copy.certifications = {r.certification};
        EXPECT_FALSE(krk::vpks(&copy, keys.root.get())) << r.certification;
        if (r.report) {
            EXPECT_NE(log.text().find(r.report), std::string::npos) << r.certification << log.text();
        }
    }
}

TEST(key_text, import_failures_are_named) {
    key_set keys;
    // Field 3 is the base64 key, after version, name and label. Both forms come from the same
    // root, so a public and a private field can be swapped into otherwise valid texts.
    std::string key_field = field(text_of(*keys.root), 3);
    std::string private_field = field(text_of(*keys.root, true), 3);
    // The rows follow the order of the fields: version first, then texts cut off after each field,
    // then key fields that cannot be read, and at the end a readable one of the wrong kind. An
    // overlong key field gets the same report as one that is not base64.
    struct row {
        std::string text;
        const char* report;
    } rows[] = {
        {"", "kest_rsalib.perr krk::ipkt, no version?"},
        {"x:n:l:" + key_field + ":", "krk::ipkt, no version?"},
        {"1:n:l:" + key_field + ":", "krk::ipkt, bad version?"},
        {"0", "krk::ipkt, null string 1?"},
        {"0:n", "krk::ipkt, null string 2?"},
        {"0:n:l", "krk::ipkt, null string 3?"},
        {"0:n:l:=", "krk::ipkt, bad b4 tag?"},
        {"0:n:l:" + std::string(20000, 'A') + ":", "krk::ipkt, bad b4 tag?"},
        {"0:n:l:AAAA:", "krk::ipkt, bad b4 data?"},
        {"0:n:l:" + private_field + ":", "krk::import, fail"},  // a private key is not a public key text
    };
    for (const row& r : rows) {
        log_capture log;
        krk_key key;
        EXPECT_FALSE(krk::ipkt(&key, r.text.c_str())) << r.report;
        // A refused text must leave the object without a key, since an object that holds one
        // accepts no further import.
        EXPECT_FALSE(key.has_key);
        EXPECT_NE(log.text().find(r.report), std::string::npos) << r.report << "\n" << log.text();
    }
    log_capture log;
    krk_key key;
    // A null text is reported as string 0, while strings 1 to 3 in the rows above are the name,
    // label and key fields missing after the version.
    EXPECT_FALSE(krk::ipkt(&key, nullptr));
    // The reverse of the last row above: a public key field is refused where a private one is
    // expected.
    EXPECT_FALSE(krk::ivkt(&key, ("0:n:l:" + key_field + ":").c_str()));
    EXPECT_NE(log.text().find("krk::ipkt, null string 0?"), std::string::npos);
    EXPECT_NE(log.text().find("kest_rsalib.sanity krk::ivkt, bad b4 data?"), std::string::npos);
    // A key object that already holds a key takes no other.
    ASSERT_TRUE(krk::ipkt(&key, text_of(*keys.root).c_str()));
    // The same object went through two failed imports before the successful one, so failure does
    // not use it up. The refused second key must not touch the name either, which is checked
    // below.
    EXPECT_FALSE(krk::ipkt(&key, text_of(*keys.server).c_str()));
    EXPECT_NE(log.text().find("krk::import, no rk"), std::string::npos);
    EXPECT_EQ(key.name, "test-root");
}

// Our DER and signatures are the standard ones: the openssl tool reads and verifies them.
TEST(key_text, keys_and_signatures_interoperate_with_openssl) {
    key_set keys;
    temp_dir dir;
    std::vector<uint8_t> public_der = decode(field(text_of(*keys.server), 3));
    std::vector<uint8_t> private_der = decode(field(text_of(*keys.server, true), 3));
    std::string pub = dir.file("pub.der", std::string(public_der.begin(), public_der.end()));
    std::string priv = dir.file("priv.der", std::string(private_der.begin(), private_der.end()));

    // With -check openssl also tests that the numbers of the private key fit together, beyond
    // merely parsing the DER.
    EXPECT_NE(run("openssl rsa -inform DER -in " + priv + " -check -noout").find("RSA key ok"), std::string::npos);
    std::string pem = dir.path + "/pub.pem";
    // The key text holds the bare RSAPublicKey structure, which needs -RSAPublicKey_in to be read;
    // -pubout rewrites it in the general public key form that dgst -verify takes. Comparing the
    // whole output means that any extra warning or error fails the test.
    ASSERT_EQ(run("openssl rsa -RSAPublicKey_in -inform DER -in " + pub + " -pubout -out " + pem), "writing RSA key\n");

    kest_string_buffer signature;
    ASSERT_TRUE(krk::ss(keys.server.get(), "nonce0123456789a", signature));
    std::vector<uint8_t> raw = decode(signature.text());
    // An RSA signature is as long as the modulus: test_key_bits is 1024, and 1024 / 8 = 128 bytes.
    EXPECT_EQ(raw.size(), 128u);
    std::string sig = dir.file("sig.bin", std::string(raw.begin(), raw.end()));
    // The file holds exactly the signed characters with no newline at the end, since one extra
    // byte would change the digest.
    std::string message = dir.file("message.txt", "nonce0123456789a");
    EXPECT_EQ(run("openssl dgst -sha256 -verify " + pem + " -signature " + sig + " " + message), "Verified OK\n");
}

TEST(signatures, verify_only_the_signed_text_with_the_signing_key) {
    key_set keys;
    kest_string_buffer signature;
    // ss delivers the signature as text, and vss takes it back in that form, so it can be passed
    // on without decoding.
    ASSERT_TRUE(krk::ss(keys.client.get(), "abc", signature));
    EXPECT_TRUE(krk::vss(keys.client.get(), "abc", signature.text()));
    EXPECT_FALSE(krk::vss(keys.client.get(), "abd", signature.text()));
    EXPECT_FALSE(krk::vss(keys.server.get(), "abc", signature.text()));
    EXPECT_FALSE(krk::vss(keys.client.get(), "abc", "AAAA"));

    log_capture log;
    std::string too_long(200, 'A');  // 150 bytes, more than the 128-byte modulus
    EXPECT_FALSE(krk::vss(keys.client.get(), "abc", too_long.c_str()));
    // The log has to be read here, before the calls below add their own reports to the same
    // capture.
    EXPECT_EQ(log.text(), "");  // a signature longer than the modulus fails without a report

    krk_key public_only;
    ASSERT_TRUE(krk::ipkt(&public_only, text_of(*keys.client).c_str()));
    // Signing needs the private half, which a key imported from public text lacks, although the
    // same key would do for vss.
    EXPECT_FALSE(krk::ss(&public_only, "abc", signature));
    EXPECT_FALSE(krk::ss(keys.client.get(), nullptr, signature));
    EXPECT_FALSE(krk::vss(nullptr, "abc", "x"));
    EXPECT_FALSE(krk::vss(keys.client.get(), nullptr, "x"));
    EXPECT_FALSE(krk::vss(keys.client.get(), "abc", nullptr));
    for (const char* report : {"krk::ss, pk was null?", "krk::ss, value was null?", "krk::vss, pk was null?",
                               "krk::vss, value was null?", "krk::vss, vss was null?"})
        EXPECT_NE(log.text().find(report), std::string::npos) << report;
}

TEST(trivial_crypt, keystream_and_errors) {
    // SHA-256 of "<hex sha256 of key>:<n>:" per 32-byte block, computed independently.
    std::vector<uint8_t> zeros(40, 0), out(40);
    // An all-zero source makes the output equal to the keystream itself. Forty bytes cover one
    // whole 32-byte block and 8 bytes of the next, so the block number in the hash input is tested
    // as well. Success returns the number of bytes written.
    ASSERT_EQ(kest_trivial_crypt_block(out.data(), 40, zeros.data(), 40, "k"), 40);
    // Two digits for each of 40 bytes plus the terminator make 81. Every snprintf writes two
    // digits and a terminator, which the next one overwrites.
    char hex[81];
    for (int i = 0; i < 40; ++i) snprintf(hex + 2 * i, 3, "%02x", out[i]);
    EXPECT_STREQ(hex, "6966815fdbe59c1f150e27348b774a59a35e21192cdee7bd7338e2e5299119a25b749d864cfd50b8");

    std::string text = "the same operation undoes itself, in place";
    std::vector<uint8_t> buffer(text.begin(), text.end());
    int32_t n = static_cast<int32_t>(buffer.size());
    // Source and destination are the same buffer, so no byte may be needed again after it has been
    // overwritten. The second call with the same key restores the text.
    kest_trivial_crypt_block(buffer.data(), n, buffer.data(), n, "key");
    EXPECT_NE(std::string(buffer.begin(), buffer.end()), text);
    kest_trivial_crypt_block(buffer.data(), n, buffer.data(), n, "key");
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), text);

    log_capture log;
    EXPECT_EQ(kest_trivial_crypt_block(out.data(), 40, zeros.data(), 40, nullptr), 0);
    EXPECT_EQ(kest_trivial_crypt_block(out.data(), 40, nullptr, 40, "k"), 0);
    // A destination one byte short is refused outright with 0 and not filled with the 39 bytes
    // that would fit.
    EXPECT_EQ(kest_trivial_crypt_block(out.data(), 39, zeros.data(), 40, "k"), 0);
    EXPECT_NE(log.text().find("kest_core.softfail Error in kest_trivial_crypt_block(), NULL key."), std::string::npos);
    EXPECT_NE(log.text().find("Error in kest_trivial_crypt_block(), NULL src."), std::string::npos);
    EXPECT_NE(log.text().find("Error in kest_trivial_crypt_block(), out of space in dest, dest size was only 39."),
              std::string::npos);
}

TEST(sealed_blob, opens_only_with_its_blob_key_and_intact) {
    key_set keys;
    std::string private_text = text_of(*keys.client, true);
    std::vector<uint8_t> blob;
    ASSERT_TRUE(kest_seal_blob(blob, private_text.c_str(), "Abc12345"));
    // Sealing adds a fixed 32 bytes to the length of the text.
    EXPECT_EQ(blob.size(), private_text.size() + 32);
    EXPECT_EQ(std::string(blob.begin(), blob.end()).find("test-client"), std::string::npos);  // scrambled

    kest_heap_string_buffer opened(kest_sealed_blob_max_text);
    ASSERT_TRUE(kest_open_blob(blob.data(), static_cast<int32_t>(blob.size()), "Abc12345", opened));
    EXPECT_EQ(opened.text(), private_text);
    EXPECT_FALSE(kest_open_blob(blob.data(), static_cast<int32_t>(blob.size()), "Abc12346", opened));
    // The buffer still held the text from the successful open above, so a failed open has to empty
    // it and not just leave it alone.
    EXPECT_EQ(opened.length(), 0);
    for (size_t at : {size_t{0}, size_t{20}, blob.size() - 1}) {
        std::vector<uint8_t> damaged = blob;
        // Flipping one bit at the first byte, at byte 20 or at the last byte is enough to be
        // refused, even with the right blob key.
        damaged[at] ^= 0x40;
        EXPECT_FALSE(kest_open_blob(damaged.data(), static_cast<int32_t>(damaged.size()), "Abc12345", opened)) << at;
    }

    krk_key client;
    // importv2 opens the blob and imports the private key text in one call; the certification
    // inside still verifies against the root.
    ASSERT_TRUE(krk::importv2(&client, blob.data(), static_cast<int32_t>(blob.size()), "Abc12345"));
    EXPECT_TRUE(client.has_private);
    EXPECT_TRUE(krk::vpks(&client, keys.root.get()));

    log_capture log;
    krk_key wrong;
    // The two failures carry different reports: "ki failed" when the blob does not open with the
    // given key, and "ip failed" when it opens but holds a public key text where a private one is
    // required. import2, called last, takes that same public blob.
    EXPECT_FALSE(krk::importv2(&wrong, blob.data(), static_cast<int32_t>(blob.size()), "wrong!!!"));
    EXPECT_NE(log.text().find("kest_rsalib.sanity krk::importv2, ki failed"), std::string::npos) << log.text();
    std::vector<uint8_t> public_blob;
    ASSERT_TRUE(kest_seal_blob(public_blob, text_of(*keys.root).c_str(), "Rootkey1"));
    EXPECT_FALSE(krk::importv2(&wrong, public_blob.data(), static_cast<int32_t>(public_blob.size()), "Rootkey1"));
    EXPECT_NE(log.text().find("krk::importv2, ip failed"), std::string::npos);
    krk_key root;
    EXPECT_TRUE(krk::import2(&root, public_blob.data(), static_cast<int32_t>(public_blob.size()), "Rootkey1"));
}
