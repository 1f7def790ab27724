// The editor password file "EditorPassword.cfg" beside the program: the Argon2id hash of the
// editor password in the INI text layout, never the password itself. No user interface here, so
// the build's tool that writes the delivered file uses it too.
#pragma once

#include "platform/secret/secret.h"
#include "platform/utility/utility.h"

inline constexpr const char* kEditorPasswordFile = "EditorPassword.cfg";
// The longest editor password; the password field takes no more.
inline constexpr int kEditorPasswordMaxLen = 20;

// dir + separator + kEditorPasswordFile. 0, or -1 (path empty) when it does not fit.
int EditorPasswordPath(const char* dir, char path[MAX_PATHNAME_LEN]);

// 1 when the file at path holds a usable Argon2id hash string (UsablePasswordHash; copied into
// hash), 0 when it is missing, unreadable or holds anything else, a hash that asks a check for
// too much time or memory included (hash emptied): the editor then has no password.
int ReadEditorPasswordHash(const char* path, char hash[SECRET_HASH_BYTES]);

// 1 when word is the password whose hash the file at path holds; 0 otherwise, also for every
// word when the file cannot be used.
int CheckEditorPassword(const char* path, const char* word);

// Hashes word (1 to kEditorPasswordMaxLen characters) and writes the file at path whole: a
// temporary file first, then renamed over the old one, so a failure leaves the old file as it
// was. The file is readable by its owner only, and a symbolic link at path is replaced by it
// rather than followed. 0, or negative: -1 for a word that is empty or too long, -2 when hashing
// fails, -3 when the file cannot be written.
int WriteEditorPasswordFile(const char* path, const char* word);

// Writes the file at path again with the hash it holds, in the same way, so that a file written
// before it was kept from other users becomes its owner's alone. 0, 1 when the file holds no
// usable hash (left as it is), or -3 when it cannot be written.
int RewriteEditorPasswordFile(const char* path);

// The --set-editor-password command: reads the new password twice from the terminal without
// echo and writes the hash into the password file beside the program. Returns the program's exit
// code: 0 when the password was changed, 1 when it was refused or could not be stored.
int SetEditorPasswordFromTerminal();
