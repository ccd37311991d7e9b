// RSA keys with a text form, string signatures and root certification.
//
// Key text (fields separated by ":"; a field never contains ":"):
//   version 0 : name : label : base64 DER key : certification strings... : (empty)
// and for a private key text additionally: extra strings... : (empty).
// The key is a PKCS #1 RSAPublicKey (public text) or RSAPrivateKey (private
// text), at most 10,240 bytes once decoded. Export always writes the final
// empty field, so every exported text ends with ":".
//
// A certification string is "<root label> 0 <base64 signature>", signed by the
// root key over the key's canonical text "<name>\n<label>\n<base64 public key>\n".
// Signatures are RSA PKCS #1 v1.5 over SHA-256 of the exact characters, in base64.
//
// Problems are reported through library_code_notify in area kest_rsalib.
#pragma once

#include <openssl/evp.h>

#include <cstdint>
#include <string>
#include <vector>

class kest_text_buffer;

// One key. Names, labels and certification strings are public; the private
// key stays inside the OpenSSL object.
struct krk_key {
    krk_key() = default;
    ~krk_key();
    krk_key(const krk_key&) = delete;
    krk_key& operator=(const krk_key&) = delete;

    std::string name;
    std::string label;
    EVP_PKEY* rk = nullptr;
    bool has_private = false;
    bool has_key = false;
    std::vector<std::string> certifications;
    std::vector<std::string> extras;  // read from private key text and kept, never used
};

// Largest decoded DER key a key text may carry, in bytes.
inline constexpr int32_t krk_max_der_size = 10240;
// Room enough for any key text this module writes or reads.
inline constexpr int32_t krk_key_text_capacity = 65536;

namespace krk {

// Export the public key text; false when the key cannot be encoded or out overflowed.
bool epkt(const krk_key* key, kest_text_buffer& out);
// Export the private key text (the key tool's only); out should be a kest_heap_string_buffer.
bool evkt(const krk_key* key, kest_text_buffer& out);
// Import a public or private key text into an empty key object.
bool ipkt(krk_key* key, const char* text);
bool ivkt(krk_key* key, const char* text);
// Import a DER PKCS #1 public or private key into an empty key object.
bool import(krk_key* key, const uint8_t* der, int32_t length);
bool importv(krk_key* key, const uint8_t* der, int32_t length);
// Open a sealed blob (rpc/sealed_blob.h) and import its public or private key text.
bool import2(krk_key* key, const uint8_t* blob, int32_t length, const char* blob_key);
bool importv2(krk_key* key, const uint8_t* blob, int32_t length, const char* blob_key);

// Signs value with the private key and appends the base64 signature to out.
bool ss(const krk_key* key, const char* value, kest_text_buffer& out);
// True when signature (base64) is the key's signature over value.
bool vss(const krk_key* key, const char* value, const char* signature);
// True when the key carries a valid certification by root (the first
// certification string naming root's label decides).
bool vpks(const krk_key* key, const krk_key* root);

// "<name>\n<label>\n<base64 public key>\n", the text a certification signs.
bool canonical_text(const krk_key* key, kest_text_buffer& out);
// Makes a fresh key pair of the given size in bits into an empty key object.
bool generate(krk_key* key, const char* name, const char* label, int bits);
// Adds root's certification string to key.
bool certify(krk_key* key, const krk_key* root);

}  // namespace krk
