#include <sodium.h>

#include <cstring>

#include "platform/secret/secret.h"

static_assert(crypto_pwhash_STRBYTES <= SECRET_HASH_BYTES);

namespace {

constexpr const char* kArgon2idPrefix = "$argon2id$";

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

int VerifyPassword(const char* hash, const char* password) {
    if (!hash || !password || !Ready())
        return 0;
    if (std::strncmp(hash, kArgon2idPrefix, std::strlen(kArgon2idPrefix)) != 0)
        return 0;
    if (std::strlen(hash) >= crypto_pwhash_STRBYTES)
        return 0;
    return crypto_pwhash_str_verify(hash, password, std::strlen(password)) == 0 ? 1 : 0;
}

void WipeSecret(void* buffer, std::size_t size) {
    if (buffer && size > 0)
        sodium_memzero(buffer, size);
}
