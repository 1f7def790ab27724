// Text files read item by item: the file formats' scans.
#pragma once

#include <cstddef>
#include <cstdint>

// A text file open for scanning, or null when it cannot be opened.
struct ScanFileHandle;
ScanFileHandle* OpenScanFile(const char* path);
void CloseScanFile(ScanFileHandle* file);

// The next word (a run of characters up to white space), at most size - 1 characters kept;
// false at the end of the file or on a null handle.
bool ScanWord(ScanFileHandle* file, char* word, std::size_t size);

// The next word read as a number; false when there is none or it is not one (the word is used up).
bool ScanInteger(ScanFileHandle* file, long long* value);
bool ScanReal(ScanFileHandle* file, double* value);

// count integers, each stored as its low 16 bits; the number read before the first failure.
int ScanIntegers16(ScanFileHandle* file, uint16_t* values, int count);

// Array files: unsigned 16-bit values as text, perLine to a line, each right-aligned in width
// characters. Writing replaces the file whole (a temporary file beside it, renamed over it).
// 0, or negative on failure; reading fails unless all count values are there.
int ArrayToFileU16(const char* path, const uint16_t* values, int count, int perLine, int width);
int FileToArrayU16(const char* path, uint16_t* values, int count);
