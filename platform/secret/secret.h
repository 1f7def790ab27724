// Secrets: a password is kept only as an Argon2id hash string, and is typed at the terminal
// without being shown.
#pragma once

#include <cstddef>

// Room for a hash string, terminator included.
inline constexpr std::size_t SECRET_HASH_BYTES = 128;

// Results of ReadHiddenLine besides the length.
inline constexpr int SECRET_ERR_NOT_A_TERMINAL = -1;  // standard input is no terminal
inline constexpr int SECRET_ERR_TOO_LONG = -2;        // the line does not fit the buffer
inline constexpr int SECRET_ERR_END = -3;             // input ended before a line end
inline constexpr int SECRET_ERR_READ = -4;
inline constexpr int SECRET_ERR_HASH = -5;  // no memory for the hash, or no random source

// The Argon2id hash string of a password (a fresh salt, the library's interactive limits of
// time and memory). 0, or SECRET_ERR_HASH; hash is then emptied.
int HashPassword(const char* password, char hash[SECRET_HASH_BYTES]);

// 1 when hash is an Argon2id hash string in the form HashPassword writes (version 19, one lane,
// a 16-byte salt, a 32-byte hash) whose time and memory limits lie within the library's moderate
// level, so that checking a password against it takes a moment at most; 0 for anything else
// (another kind or version, a missing or truncated field, higher limits), without hashing.
int UsablePasswordHash(const char* hash);

// 1 when hash is a usable hash string (UsablePasswordHash) of password, 0 when not (another
// password, a hash that is not usable, or text that is no hash at all).
int VerifyPassword(const char* hash, const char* password);

// Overwrites a buffer that held a password so that it does not linger in memory.
void WipeSecret(void* buffer, std::size_t size);

// Writes prompt to standard error and reads one line from the terminal on standard input with
// echo off (the line end still shows). The line end is not stored. Returns the line's length,
// or a negative SECRET_ERR_ code; on every failure the buffer is wiped and emptied. The
// terminal's settings are put back also when the program is interrupted while it waits.
int ReadHiddenLine(const char* prompt, char* buffer, std::size_t size);
