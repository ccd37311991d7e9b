/*
 * Checks the arguments, hashes the key once into hex, then XORs the source in 32-byte steps with
 * SHA-256 blocks made from that hex and a running number. Nothing is kept between calls, so each
 * call starts again at block 0 and a buffer must be unscrambled from the same starting byte it was
 * scrambled from.
 */
#include "rpc/trivial_crypt.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <cstdio>
#include <cstring>

#include "core/notify.h"
#include "core/string_buffer.h"

int32_t kest_trivial_crypt_block(uint8_t* dest, int32_t dest_size, const uint8_t* src, int32_t length,
                                 const char* key) {
    if (!key) {
        library_code_notify("Error in kest_trivial_crypt_block(), NULL key.", KEST_NOTIFY_SOFTFAIL, KEST_AREA_CORE);
        return 0;
    }
    if (!src) {
        library_code_notify("Error in kest_trivial_crypt_block(), NULL src.", KEST_NOTIFY_SOFTFAIL, KEST_AREA_CORE);
        return 0;
    }
    // A negative length counts as empty; the result 0 is then the same value as on an error.
    if (length < 0) length = 0;
    if (!dest || dest_size < length) {
        kest_string_buffer msg;
        msg.append_printf("Error in kest_trivial_crypt_block(), out of space in dest, dest size was only %d.",
                          dest_size);
        library_code_notify(msg.text(), KEST_NOTIFY_SOFTFAIL, KEST_AREA_CORE);
        return 0;
    }

    uint8_t digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const uint8_t*>(key), strlen(key), digest);
    char hex[2 * SHA256_DIGEST_LENGTH + 1];
    // Each call writes two digits and a terminator that the next call overwrites; the last one
    // lands in hex[64].
    for (int i = 0; i < SHA256_DIGEST_LENGTH; ++i) snprintf(hex + 2 * i, 3, "%02x", digest[i]);

    uint8_t stream[SHA256_DIGEST_LENGTH];
    uint32_t block = 0;
    for (int32_t done = 0; done < length; done += SHA256_DIGEST_LENGTH) {
        if (block == UINT32_MAX) {
            library_code_notify("Error in kest_trivial_crypt_block(), frame index overflow.  Bailing.",
                                KEST_NOTIFY_SOFTFAIL, KEST_AREA_CORE);
            return 0;
        }
        // Needs at most 64 digits, two colons, 10 digits for the number and a terminator, 77 bytes
        // of the 80.
        char seed[2 * SHA256_DIGEST_LENGTH + 16];
        int seed_length = snprintf(seed, sizeof seed, "%s:%u:", hex, block++);
        SHA256(reinterpret_cast<const uint8_t*>(seed), static_cast<size_t>(seed_length), stream);
        // The last step may be short: with length 70, done reaches 64 and count is 6.
        int32_t count = length - done < SHA256_DIGEST_LENGTH ? length - done : SHA256_DIGEST_LENGTH;
        for (int32_t i = 0; i < count; ++i) dest[done + i] = src[done + i] ^ stream[i];
    }
    OPENSSL_cleanse(stream, sizeof stream);
    return length;
}
