#include <sodium.h>

#include <cstring>

#include "platform/secret/secret.h"

static_assert(crypto_pwhash_STRBYTES <= SECRET_HASH_BYTES);

namespace {

// The form HashPassword writes: version 19, one lane, a 16-byte salt and a 32-byte hash, both in
// base64 without padding. A stored hash may ask a check for no more than the library's moderate
// limits: a file asking for more would freeze the program at every try.
constexpr const char* kArgon2idHeader = "$argon2id$v=19$";
constexpr unsigned long long kLeastPasses = crypto_pwhash_OPSLIMIT_MIN;
constexpr unsigned long long kMostPasses = crypto_pwhash_OPSLIMIT_MODERATE;
constexpr unsigned long long kLeastKiB = crypto_pwhash_MEMLIMIT_MIN / 1024;
constexpr unsigned long long kMostKiB = crypto_pwhash_MEMLIMIT_MODERATE / 1024;
constexpr std::size_t kSaltBytes = crypto_pwhash_SALTBYTES;
constexpr std::size_t kHashBytes = 32;  // what crypto_pwhash_str stores

bool Skip(const char*& at, const char* text) {
    const std::size_t n = std::strlen(text);
    if (std::strncmp(at, text, n) != 0)
        return false;
    at += n;
    return true;
}

// A decimal number from least to most, without sign or leading zero.
bool ReadNumber(const char*& at, unsigned long long least, unsigned long long most) {
    if (*at < '1' || *at > '9')
        return false;
    unsigned long long value = 0;
    while (*at >= '0' && *at <= '9') {
        value = value * 10 + static_cast<unsigned long long>(*at - '0');
        if (value > most)
            return false;
        ++at;
    }
    return value >= least;
}

// A base64 field up to end (exclusive) that decodes to exactly bytes bytes; the decoder refuses
// stray characters and a last character with bits left over.
bool DecodesTo(const char* at, const char* end, std::size_t bytes) {
    unsigned char bin[kHashBytes > kSaltBytes ? kHashBytes : kSaltBytes];
    std::size_t decoded = 0;
    return bytes <= sizeof bin &&
           sodium_base642bin(bin, bytes, at, static_cast<std::size_t>(end - at), nullptr, &decoded,
                             nullptr, sodium_base64_VARIANT_ORIGINAL_NO_PADDING) == 0 &&
           decoded == bytes;
}

bool Ready() {
    // sodium_init is safe to call again; 1 means it ran before.
    return sodium_init() >= 0;
}

}  // namespace

int HashPassword(const char* password, char hash[SECRET_HASH_BYTES]) {
    hash[0] = '\0';
    if (!password || !Ready())
        return SECRET_ERR_HASH;
    if (crypto_pwhash_str(hash, password, std::strlen(password), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        hash[0] = '\0';
        return SECRET_ERR_HASH;
    }
    return 0;
}

int UsablePasswordHash(const char* hash) {
    if (!hash)
        return 0;
    const char* at = hash;
    if (!Skip(at, kArgon2idHeader) || !Skip(at, "m=") || !ReadNumber(at, kLeastKiB, kMostKiB) ||
        !Skip(at, ",t=") || !ReadNumber(at, kLeastPasses, kMostPasses) || !Skip(at, ",p=1$")) {
        return 0;
    }
    const char* saltEnd = std::strchr(at, '$');
    if (!saltEnd || !DecodesTo(at, saltEnd, kSaltBytes))
        return 0;
    at = saltEnd + 1;
    return DecodesTo(at, at + std::strlen(at), kHashBytes) ? 1 : 0;
}

int VerifyPassword(const char* hash, const char* password) {
    if (!password || !UsablePasswordHash(hash) || !Ready())
        return 0;
    return crypto_pwhash_str_verify(hash, password, std::strlen(password)) == 0 ? 1 : 0;
}

void WipeSecret(void* buffer, std::size_t size) {
    if (buffer && size > 0)
        sodium_memzero(buffer, size);
}
