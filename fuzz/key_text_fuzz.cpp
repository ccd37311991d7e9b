// Key text import, public and private, on any text. An imported key exports
// to a text that imports again to the same name, label, certifications and
// key; its certification is checked against a root without harm.
//
// OpenSSL's sanity check of an RSA key tests the modulus with random
// Miller-Rabin bases. On a malformed modulus (one with a smallish factor) it
// may pass once and fail the next time, so a second import may be refused;
// then the exported text must still hold exactly the key, read back without
// the check.
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <vector>

#include "core/codes.h"
#include "core/string_buffer.h"
#include "fuzz_support.h"
#include "rpc/krk.h"

namespace {

std::unique_ptr<krk_key> root;

// The key field (the fourth) of a public key text, decoded without any sanity check.
EVP_PKEY* public_key_of_text(const char* text) {
    std::string field = text;
    for (int i = 0; i < 3; ++i) field.erase(0, field.find(':') + 1);
    field.erase(field.find(':'));
    std::vector<uint8_t> der(krk_max_der_size);
    int length = kest_base64_decode(der.data(), krk_max_der_size, field.c_str());
    const uint8_t* p = der.data();
    if (length <= 0) return nullptr;
    return d2i_PublicKey(EVP_PKEY_RSA, nullptr, &p, length);
}

void check_round_trip(const krk_key& key) {
    kest_heap_string_buffer text(krk_key_text_capacity);
    FUZZ_CHECK(krk::epkt(&key, text));
    krk_key again;
    if (!krk::ipkt(&again, text.text())) {
        FUZZ_CHECK(std::string(text.text()).rfind("0:" + key.name + ":" + key.label + ":", 0) == 0);
        EVP_PKEY* exported = public_key_of_text(text.text());
        FUZZ_CHECK(exported && EVP_PKEY_eq(exported, key.rk) == 1);
        EVP_PKEY_free(exported);
        return;
    }
    FUZZ_CHECK(again.name == key.name && again.label == key.label && again.certifications == key.certifications);
    FUZZ_CHECK(EVP_PKEY_eq(again.rk, key.rk) == 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet_verbose_log();
    root = std::make_unique<krk_key>();
    FUZZ_CHECK(krk::generate(root.get(), "fuzz-root", "fuzz-root", 1024));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    krk_key public_key;
    if (krk::ipkt(&public_key, text.c_str())) {
        FUZZ_CHECK(public_key.has_key && !public_key.has_private);
        krk::vpks(&public_key, root.get());
        check_round_trip(public_key);
    }
    krk_key private_key;
    if (krk::ivkt(&private_key, text.c_str())) {
        FUZZ_CHECK(private_key.has_key && private_key.has_private);
        check_round_trip(private_key);
        kest_string_buffer signature;
        FUZZ_CHECK(krk::ss(&private_key, "fuzz", signature));
        FUZZ_CHECK(krk::vss(&private_key, "fuzz", signature.text()));
    }
    return 0;
}
