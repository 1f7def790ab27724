/*
 * Keeps the editor password as one hash string under a single key of one INI section and nothing
 * else. Reading checks that string before any caller gets it, checking hashes the typed word
 * against what was read, and both writers end in WriteHash, one with a freshly made hash and one
 * with the stored hash. Each call builds and disposes its own IniText, so calls share no state and
 * may come in any order.
 */
#include "loader/app/password_file.h"

#include <cstring>

#include "platform/inifile/inifile.h"

namespace {

constexpr const char* kSection = "EDITOR PASSWORD";
constexpr const char* kHashKey = "ARGON2ID HASH";

}  // namespace

int EditorPasswordPath(const char* dir, char path[MAX_PATHNAME_LEN]) {
    return MakePathname(dir, kEditorPasswordFile, path);
}

int ReadEditorPasswordHash(const char* path, char hash[SECRET_HASH_BYTES]) {
    // The hash is emptied before anything can fail, so every return leaves it a terminated string.
    hash[0] = '\0';
    IniText ini = Ini_New(0);
    // A text object that cannot be made is reported as no usable hash, the same 0 as a missing
    // file.
    if (!ini)
        return 0;
    int found = 0;
    if (Ini_ReadFromFile(ini, path) == 0 &&
        Ini_GetStringIntoBuffer(ini, kSection, kHashKey, hash, SECRET_HASH_BYTES) > 0) {
        // A value that fills the buffer to its last byte may have been cut by the read, so only a
        // shorter one counts, and only if UsablePasswordHash also takes it.
        found = std::strlen(hash) + 1 < SECRET_HASH_BYTES && UsablePasswordHash(hash) == 1;
    }
    Ini_Dispose(ini);
    if (!found)
        hash[0] = '\0';
    return found;
}

int CheckEditorPassword(const char* path, const char* word) {
    char hash[SECRET_HASH_BYTES];
    // A null word is refused before the file is read, so it never reaches VerifyPassword.
    if (!word || ReadEditorPasswordHash(path, hash) != 1)
        return 0;
    return VerifyPassword(hash, word);
}

namespace {

// Any failure, whether building the text, putting the key or writing the file, comes back as -3,
// and the text object is disposed of on every path after it was made.
int WriteHash(const char* path, const char* hash) {
    IniText ini = Ini_New(0);
    if (!ini)
        return -3;
    int result = Ini_PutString(ini, kSection, kHashKey, hash) == 0 ? 0 : -3;
    if (result == 0 && Ini_WriteToPrivateFile(ini, path) != 0)
        result = -3;
    Ini_Dispose(ini);
    return result;
}

}  // namespace

int WriteEditorPasswordFile(const char* path, const char* word) {
    const std::size_t length = word ? std::strlen(word) : 0;
    if (length == 0 || length > static_cast<std::size_t>(kEditorPasswordMaxLen))
        return -1;
    char hash[SECRET_HASH_BYTES];
    if (HashPassword(word, hash) != 0)
        return -2;
    return WriteHash(path, hash);
}

// The stored hash is written back unchanged, so no password has to be typed for this.
int RewriteEditorPasswordFile(const char* path) {
    char hash[SECRET_HASH_BYTES];
    if (ReadEditorPasswordHash(path, hash) != 1)
        return 1;
    return WriteHash(path, hash);
}
