// Key text import, public and private, on any text. An imported key exports
// to a text that imports again to the same name, label, certifications and
// key; its certification is checked against a root without harm.
#include <memory>
#include <string>

#include "core/string_buffer.h"
#include "fuzz_support.h"
#include "rpc/krk.h"

namespace {

std::unique_ptr<krk_key> root;

void check_round_trip(const krk_key& key) {
    kest_heap_string_buffer text(krk_key_text_capacity);
    FUZZ_CHECK(krk::epkt(&key, text));
    krk_key again;
    FUZZ_CHECK(krk::ipkt(&again, text.text()));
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
