/*
 * Reads, writes, signs and checks RSA keys kept as colon-separated text, with OpenSSL doing the
 * arithmetic. A sealed blob is opened into key text, the text is split into fields, and its Base64
 * field is decoded to DER that import_der parses and checks before the key object takes it. A key
 * object is filled once, by an import or by generate; a second attempt is refused. Certification
 * rests on one canonical text of name, label and public key: certify signs it with the root's
 * private key, and vpks rebuilds it to verify the signature.
 */
#include "rpc/krk.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstring>

#include "core/codes.h"
#include "core/notify.h"
#include "core/string_buffer.h"
#include "rpc/rpc_words.h"
#include "rpc/sealed_blob.h"

// The key object owns rk from a successful import or generate on, so nothing else may free it.
krk_key::~krk_key() {
    if (rk) EVP_PKEY_free(rk);
}

namespace {

// Base64 text of a DER key of at most krk_max_der_size bytes, plus slack.
constexpr int32_t b64_field_capacity = (krk_max_der_size + 2) / 3 * 4 + 16;

void report(const char* text, uint32_t flags) { library_code_notify(text, flags, KEST_AREA_RSALIB); }

void report2(const char* who, const char* what, uint32_t flags) {
    kest_string_buffer msg;
    msg.append(who).append(", ").append(what);
    report(msg.text(), flags);
}

// Walks the ":"-separated fields of a key text without copying it.
class field_reader {
public:
    // Keeps a pointer into the caller's text, which must outlive the reader.
    explicit field_reader(const char* text) : next_(text) {}
    // The next field (not terminated: use length); false when the text has ended.
    bool next(const char** start, int32_t* length) {
        if (!next_) return false;
        const char* end = strchr(next_, ':');
        *start = next_;
        *length = end ? static_cast<int32_t>(end - next_) : static_cast<int32_t>(strlen(next_));
        // A colon promises another field, even an empty one: "a:" gives "a", then an empty field,
        // then false.
        next_ = end ? end + 1 : nullptr;
        return true;
    }

private:
    const char* next_;
};

bool is_number(const char* p, int32_t length) {
    // An empty field is not a number, and neither is one with a sign or a space.
    if (length <= 0) return false;
    for (int32_t i = 0; i < length; ++i)
        if (p[i] < '0' || p[i] > '9') return false;
    return true;
}

// Reads fields up to the first empty one (or the end) into list.
void read_string_list(field_reader& fields, std::vector<std::string>& list) {
    // The empty field that ends a list is consumed as well, so a second call starts with the first
    // entry of the next list.
    const char* start;
    int32_t length;
    while (fields.next(&start, &length) && length > 0) list.emplace_back(start, static_cast<size_t>(length));
}

// Wipes the DER bytes of a private key before the memory is released.
struct der_block {
    // Must come from OpenSSL's allocator, since the destructor releases it with OPENSSL_free.
    // length has to span every byte that may hold key data, or the wipe misses some.
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    bool secret = false;
    ~der_block() {
        if (!bytes) return;
        if (secret) OPENSSL_cleanse(bytes, static_cast<size_t>(length));
        OPENSSL_free(bytes);
    }
};

bool encode_der(const krk_key* key, bool private_part, der_block& der) {
    if (!key || !key->rk) return false;
    der.secret = private_part;
    // bytes must still be null here: i2d then allocates the block itself and leaves the pointer at
    // its start. A failure gives a length of 0 or below, which the next line turns into false.
    der.length = private_part ? i2d_PrivateKey(key->rk, &der.bytes) : i2d_PublicKey(key->rk, &der.bytes);
    return der.length > 0 && der.bytes;
}

bool append_text_form(const krk_key* key, bool private_part, kest_text_buffer& out) {
    der_block der;
    if (!encode_der(key, private_part, der)) {
        report("krk::epkt, byte convert failed.", KEST_NOTIFY_SANITY);
        return false;
    }
    // Each part is closed by a colon. Name "n", label "l" and one certification "c" give "0:n:l:",
    // the Base64 text, then ":c:".
    out.append("0:").append(key->name.c_str()).append(':').append(key->label.c_str()).append(':');
    kest_base64_encode(out, der.bytes, static_cast<size_t>(der.length));
    out.append(':');
    for (const std::string& c : key->certifications) out.append(c.c_str()).append(':');
    if (private_part) {
        // This colon makes the empty field at which import_text stops reading certifications;
        // without it the extras would be read as more of them.
        out.append(':');
        for (const std::string& e : key->extras) out.append(e.c_str()).append(':');
    }
    // The appends are not checked one by one, so on false out may hold a cut-off text.
    return !out.overflowed();
}

// Shared body of ipkt and ivkt.
bool import_text(krk_key* key, const char* text, bool private_part) {
    const char* who = private_part ? "krk::ivkt" : "krk::ipkt";
    uint32_t flags = private_part ? KEST_NOTIFY_SANITY : KEST_NOTIFY_PERR;
    if (!text) {
        report2(who, "null string 0?", flags);
        return false;
    }
    field_reader fields(text);
    const char* start;
    int32_t length;
    if (!fields.next(&start, &length) || !is_number(start, length)) {
        report2(who, "no version?", flags);
        return false;
    }
    // Only the exact field "0" is accepted; "00" passes as a number but is still a bad version.
    if (length != 1 || start[0] != '0') {
        report2(who, "bad version?", flags);
        return false;
    }
    if (!fields.next(&start, &length) || length == 0) {
        report2(who, "null string 1?", flags);
        return false;
    }
    std::string name(start, static_cast<size_t>(length));
    if (!fields.next(&start, &length) || length == 0) {
        report2(who, "null string 2?", flags);
        return false;
    }
    std::string label(start, static_cast<size_t>(length));
    if (!fields.next(&start, &length) || length == 0) {
        report2(who, "null string 3?", flags);
        return false;
    }
    if (length >= b64_field_capacity) {
        report2(who, "bad b4 tag?", flags);
        return false;
    }
    // The decoder takes a terminated string and the field is not one, so it is copied first; the
    // length test above keeps the copy within this buffer.
    kest_heap_string_buffer b64(b64_field_capacity);
    for (int32_t i = 0; i < length; ++i) b64.append(start[i]);
    der_block der;
    der.secret = private_part;
    der.bytes = static_cast<uint8_t*>(OPENSSL_malloc(krk_max_der_size));
    if (!der.bytes) return false;
    // Counts the whole block as used, so a private key's bytes are wiped even when decoding fails
    // partway.
    der.length = krk_max_der_size;
    int32_t der_length = kest_base64_decode(der.bytes, krk_max_der_size, b64.text());
    if (der_length <= 0) {
        report2(who, "bad b4 tag?", flags);
        return false;
    }
    bool imported = private_part ? krk::importv(key, der.bytes, der_length) : krk::import(key, der.bytes, der_length);
    if (!imported) {
        report2(who, "bad b4 data?", flags);
        return false;
    }
    // Reached only after the key data was accepted, so a failed import leaves name, label and
    // lists as they were. Certifications are merely stored here; vpks is what checks them.
    key->name = name;
    key->label = label;
    key->certifications.clear();
    key->extras.clear();
    read_string_list(fields, key->certifications);
    if (private_part) read_string_list(fields, key->extras);
    return true;
}

bool import_der(krk_key* key, const uint8_t* der, int32_t length, bool private_part) {
    const char* who = private_part ? "krk::importv" : "krk::import";
    // Refusing an object that already holds a key keeps rk from being overwritten and leaked.
    if (!key || key->has_key) {
        report2(who, "no rk", KEST_NOTIFY_SANITY);
        return false;
    }
    const uint8_t* p = der;
    EVP_PKEY* pkey = nullptr;
    if (der && length > 0)
        pkey = private_part ? d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &p, length)
                            : d2i_PublicKey(EVP_PKEY_RSA, nullptr, &p, length);
    // d2i moves p past what it parsed, so p short of the end means trailing bytes, and those are
    // refused even though the key itself parsed.
    if (!pkey || p != der + length) {
        if (pkey) EVP_PKEY_free(pkey);
        report2(who, "fail", KEST_NOTIFY_SANITY);
        return false;
    }
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, pkey, nullptr);
    // Compared with 1 because these checks can also fail with a negative value, which would count
    // as true.
    bool sane = ctx && (private_part ? EVP_PKEY_check(ctx) : EVP_PKEY_public_check(ctx)) == 1;
    EVP_PKEY_CTX_free(ctx);
    if (!sane) {
        EVP_PKEY_free(pkey);
        report2(who, "sanity check failed?", KEST_NOTIFY_SANITY);
        return false;
    }
    // Ownership passes to the key object here; a failure above frees pkey and leaves the object
    // unchanged.
    key->rk = pkey;
    key->has_key = true;
    key->has_private = private_part;
    return true;
}

bool import_blob(krk_key* key, const uint8_t* blob, int32_t length, const char* blob_key, bool private_part) {
    const char* who = private_part ? "krk::importv2" : "krk::import2";
    // The two stages report separately: "ki failed" means the blob did not open, "ip failed" that
    // the text inside it was refused.
    kest_heap_string_buffer text(kest_sealed_blob_max_text);
    if (!kest_open_blob(blob, length, blob_key, text)) {
        report2(who, "ki failed", KEST_NOTIFY_SANITY);
        return false;
    }
    if (!(private_part ? krk::ivkt(key, text.text()) : krk::ipkt(key, text.text()))) {
        report2(who, "ip failed", KEST_NOTIFY_SANITY);
        return false;
    }
    return true;
}

bool sha256(const char* value, uint8_t* digest) {
    // The value is hashed up to its terminator, which is not included.
    unsigned int size = 0;
    return EVP_Digest(value, strlen(value), digest, &size, EVP_sha256(), nullptr) == 1 && size == 32;
}

// Signing and verifying share this set-up so that they agree on padding and digest. Naming SHA-256
// makes OpenSSL put the digest's identifier in front of it before padding. Both options need the
// init call first. The caller frees the returned context.
EVP_PKEY_CTX* pkcs1_sha256_context(EVP_PKEY* pkey, bool signing) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, pkey, nullptr);
    if (!ctx) return nullptr;
    bool ok = (signing ? EVP_PKEY_sign_init(ctx) : EVP_PKEY_verify_init(ctx)) == 1 &&
              EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
              EVP_PKEY_CTX_set_signature_md(ctx, EVP_sha256()) == 1;
    if (!ok) {
        EVP_PKEY_CTX_free(ctx);
        return nullptr;
    }
    return ctx;
}

}  // namespace

namespace krk {

bool epkt(const krk_key* key, kest_text_buffer& out) { return append_text_form(key, false, out); }

bool evkt(const krk_key* key, kest_text_buffer& out) {
    // A public-only key is refused here, before append_text_form would try to encode a private
    // part it lacks.
    if (!key || !key->has_private) return false;
    return append_text_form(key, true, out);
}

bool ipkt(krk_key* key, const char* text) { return import_text(key, text, false); }
bool ivkt(krk_key* key, const char* text) { return import_text(key, text, true); }

bool import(krk_key* key, const uint8_t* der, int32_t length) { return import_der(key, der, length, false); }
bool importv(krk_key* key, const uint8_t* der, int32_t length) { return import_der(key, der, length, true); }

bool import2(krk_key* key, const uint8_t* blob, int32_t length, const char* blob_key) {
    return import_blob(key, blob, length, blob_key, false);
}
bool importv2(krk_key* key, const uint8_t* blob, int32_t length, const char* blob_key) {
    return import_blob(key, blob, length, blob_key, true);
}

bool ss(const krk_key* key, const char* value, kest_text_buffer& out) {
    if (!key || !key->rk || !key->has_private) {
        report("krk::ss, pk was null?", KEST_NOTIFY_SANITY);
        return false;
    }
    if (!value) {
        report("krk::ss, value was null?", KEST_NOTIFY_SANITY);
        return false;
    }
    uint8_t digest[32];
    if (!sha256(value, digest)) {
        report("krk::ss, bad rhb?", KEST_NOTIFY_SANITY);
        return false;
    }
    // The size is the modulus length in bytes, 512 for a 4096-bit key, and the most a signature
    // can take; EVP_PKEY_sign then sets size to the real length.
    std::vector<uint8_t> signature(static_cast<size_t>(EVP_PKEY_get_size(key->rk)));
    size_t size = signature.size();
    EVP_PKEY_CTX* ctx = pkcs1_sha256_context(key->rk, true);
    bool signed_ok = ctx && EVP_PKEY_sign(ctx, signature.data(), &size, digest, sizeof digest) == 1;
    EVP_PKEY_CTX_free(ctx);
    if (!signed_ok) {
        report("krk::ss, internal failure", KEST_NOTIFY_SANITY);
        return false;
    }
    // Appended after whatever out already holds, which certify uses to place the signature behind
    // the label and version.
    if (!kest_base64_encode(out, signature.data(), size)) {
        report("krk::ss, out of space?", KEST_NOTIFY_SANITY);
        return false;
    }
    return true;
}

bool vss(const krk_key* key, const char* value, const char* signature) {
    if (!key || !key->rk) {
        report("krk::vss, pk was null?", KEST_NOTIFY_SANITY);
        return false;
    }
    if (!value) {
        report("krk::vss, value was null?", KEST_NOTIFY_SANITY);
        return false;
    }
    if (!signature) {
        report("krk::vss, vss was null?", KEST_NOTIFY_SANITY);
        return false;
    }
    uint8_t digest[32];
    if (!sha256(value, digest)) {
        report("krk::ss, bad rhb?", KEST_NOTIFY_SANITY);
        return false;
    }
    std::vector<uint8_t> raw(static_cast<size_t>(EVP_PKEY_get_size(key->rk)));
    int32_t raw_length = kest_base64_decode(raw.data(), static_cast<int>(raw.size()), signature);
    if (raw_length <= 0) return false;  // longer than the modulus, or empty
    EVP_PKEY_CTX* ctx = pkcs1_sha256_context(key->rk, false);
    // EVP_PKEY_verify gives 1 for a match, 0 for a mismatch and a negative value for an error;
    // only 1 passes, and a signature that does not match is not reported.
    bool valid = ctx && EVP_PKEY_verify(ctx, raw.data(), static_cast<size_t>(raw_length), digest, sizeof digest) == 1;
    EVP_PKEY_CTX_free(ctx);
    return valid;
}

// Only the public part goes in, so the text is the same whether or not the object holds the
// private half, and adding certifications or extras does not alter it. Changing this layout would
// invalidate certifications already issued.
bool canonical_text(const krk_key* key, kest_text_buffer& out) {
    der_block der;
    if (!encode_der(key, false, der)) return false;
    out.append(key->name.c_str()).append('\n').append(key->label.c_str()).append('\n');
    kest_base64_encode(out, der.bytes, static_cast<size_t>(der.length));
    out.append('\n');
    return !out.overflowed();
}

bool vpks(const krk_key* key, const krk_key* root) {
    if (!key || !root || !key->has_key || !root->has_key) return false;
    for (const std::string& cert : key->certifications) {
        const char* text = cert.c_str();
        // A certification is three words: the root's label, version 0 and the signature. Entries
        // under other labels are passed over, but the first with this label decides: if it is
        // malformed or does not verify, later ones are not tried.
        if (!rpc_word_equal(rpc_word_at(text, 0), root->label.c_str())) continue;
        const char* version = rpc_word_at(text, 1);
        if (!version || !is_number(version, rpc_word_length(version))) {
            report("krk::vpks, no version?", KEST_NOTIFY_SANITY);
            return false;
        }
        if (rpc_word_length(version) != 1 || version[0] != '0') {
            report("krk::vpks, bad version?", KEST_NOTIFY_SANITY);
            return false;
        }
        const char* signature = rpc_word_at(text, 2);
        if (!signature) {
            report("krk::vpks, null string?", KEST_NOTIFY_SANITY);
            return false;
        }
        kest_heap_string_buffer canonical(krk_key_text_capacity);
        if (!canonical_text(key, canonical)) return false;
        std::string signature_word(signature, static_cast<size_t>(rpc_word_length(signature)));
        return vss(root, canonical.text(), signature_word.c_str());
    }
    return false;
}

bool generate(krk_key* key, const char* name, const char* label, int bits) {
    // A colon would split the name or label into two fields of the key text. White space is barred
    // from the label alone, because vpks compares the label with the first word of a
    // certification.
    if (!key || key->has_key || !name || !label || strchr(name, ':') || strchr(label, ':') ||
        strpbrk(label, " \t\n") || !*name || !*label)
        return false;
    EVP_PKEY* pkey = EVP_RSA_gen(static_cast<unsigned int>(bits));
    if (!pkey) return false;
    key->rk = pkey;
    key->has_key = true;
    key->has_private = true;
    key->name = name;
    key->label = label;
    return true;
}

bool certify(krk_key* key, const krk_key* root) {
    // The key to certify may be public only, but the root must hold its private part to sign.
    if (!key || !root || !key->has_key || !root->has_private) return false;
    kest_heap_string_buffer canonical(krk_key_text_capacity);
    if (!canonical_text(key, canonical)) return false;
    kest_heap_string_buffer cert(krk_key_text_capacity);
    cert.append(root->label.c_str()).append(" 0 ");
    // ss appends straight behind the prefix, so a root labelled "r1" gives "r1 0 " and then the
    // signature. The result joins the end of the list, after any earlier certification by the same
    // root.
    if (!ss(root, canonical.text(), cert)) return false;
    key->certifications.emplace_back(cert.text());
    return true;
}

}  // namespace krk
