/*
 * Packs a text with a random salt and a shortened SHA-256 check value, and unpacks it only when
 * that value matches. Both directions derive the same scrambler key from the blob key and the
 * salt, so the salt itself stays unscrambled at the front. The joined check value and text pass
 * through a buffer that is wiped on leaving scope, early returns included.
 */
#include "rpc/sealed_blob.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cstdio>
#include <cstring>

#include "core/string_buffer.h"
#include "rpc/trivial_crypt.h"

namespace {

// salt_size and check_size must add up to kest_sealed_blob_header_size (16 + 16 = 32), which the
// length checks in kest_open_blob rely on.
constexpr int32_t salt_size = 16;
constexpr int32_t check_size = 16;
constexpr const char* separator = "#krk#";

void scrambler_key(kest_heap_string_buffer& key, const char* blob_key, const uint8_t* salt) {
    key.append(blob_key).append(separator);
    for (int i = 0; i < salt_size; ++i) key.append_printf("%02x", salt[i]);
}

// Wipes the buffer before its memory is released.
struct secret_bytes {
    std::vector<uint8_t> bytes;
    explicit secret_bytes(size_t size) : bytes(size) {}
    ~secret_bytes() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

}  // namespace

bool kest_seal_blob(std::vector<uint8_t>& out, const char* text, const char* blob_key) {
    out.clear();
    if (!text || !blob_key) return false;
    size_t text_length = strlen(text);
    if (text_length > static_cast<size_t>(kest_sealed_blob_max_text)) return false;

    secret_bytes plain(check_size + text_length);
    uint8_t digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const uint8_t*>(text), text_length, digest);
    memcpy(plain.bytes.data(), digest, check_size);
    memcpy(plain.bytes.data() + check_size, text, text_length);

    out.resize(salt_size + plain.bytes.size());
    if (RAND_bytes(out.data(), salt_size) != 1) {
        out.clear();
        return false;
    }
    kest_heap_string_buffer key(256);
    // Reads the salt out of the output, so it must come after RAND_bytes has filled those 16
    // bytes.
    scrambler_key(key, blob_key, out.data());
    int32_t size = static_cast<int32_t>(plain.bytes.size());
    // size is at least 16 even for an empty text, so the 0 returned on an error can never equal
    // it.
    if (kest_trivial_crypt_block(out.data() + salt_size, size, plain.bytes.data(), size, key.text()) != size) {
        out.clear();
        return false;
    }
    return true;
}

bool kest_open_blob(const uint8_t* blob, int32_t length, const char* blob_key, kest_text_buffer& out) {
    out.clear();
    if (!blob || !blob_key || length < kest_sealed_blob_header_size ||
        length - kest_sealed_blob_header_size > kest_sealed_blob_max_text)
        return false;

    // Counts the check value and the text: a 42-byte blob gives size 26 and a text_length of 10, a
    // 32-byte blob an empty text.
    int32_t size = length - salt_size;
    secret_bytes plain(static_cast<size_t>(size));
    kest_heap_string_buffer key(256);
    scrambler_key(key, blob_key, blob);
    if (kest_trivial_crypt_block(plain.bytes.data(), size, blob + salt_size, size, key.text()) != size) return false;

    const uint8_t* text = plain.bytes.data() + check_size;
    size_t text_length = static_cast<size_t>(size - check_size);
    uint8_t digest[SHA256_DIGEST_LENGTH];
    SHA256(text, text_length, digest);
    if (CRYPTO_memcmp(digest, plain.bytes.data(), check_size) != 0) return false;
    // A text with a zero byte inside, or one longer than the buffer, is not a key text.
    if (memchr(text, 0, text_length) || text_length > static_cast<size_t>(out.capacity())) return false;
    for (size_t i = 0; i < text_length; ++i) out.append(static_cast<char>(text[i]));
    return true;
}
