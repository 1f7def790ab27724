// Clock, pauses, the program's directory, path pieces and file information.
#pragma once

#include <cstddef>

// Longest path the programs keep in their fixed buffers, terminator included.
inline constexpr int MAX_PATHNAME_LEN = 512;
inline constexpr int MAX_DIRNAME_LEN = 512;
inline constexpr int MAX_FILENAME_LEN = 256;
inline constexpr int MAX_DRIVENAME_LEN = 8;

// Seconds on a monotonic clock; only differences mean anything.
double Timer();

// Sleeps; no events are processed meanwhile.
void Delay(double seconds);

// For fuzz targets that stand in for a sensor: Timer() runs ahead of the monotonic clock by the
// sum of all advances, so a wait that has nothing more to come ends without its time spent.
void AdvanceTimerForTesting(double seconds);
// For the same: runs, in the calling thread, at the start of every Delay with the seconds asked
// for; the Delay then sleeps only what Timer() says is left of them. Null: no hook.
using DelayHookForTesting = void (*)(double seconds);
void SetDelayHookForTesting(DelayHookForTesting hook);

// Directory of the running executable, without a trailing separator.
// Returns 0, or a negative value (directory left empty) when the directory does not fit the buffer
// or is unknown.
int GetProjectDir(char directory[MAX_DIRNAME_LEN]);

// Makes GetProjectDir answer this directory instead (null or "" goes back to the executable's).
// For tests that run a program in-process with its files in a directory of their own.
void SetProjectDirForTesting(const char* directory);

// directory + separator + file name. Returns 0, or -1 (pathName left empty) when the result
// would not fit.
int MakePathname(const char* directory, const char* fileName, char pathName[MAX_PATHNAME_LEN]);

// Splits a path into drive (always empty here), directory (with its trailing separator) and file
// name. Any output may be null; outputs hold MAX_DRIVENAME_LEN, MAX_DIRNAME_LEN and
// MAX_FILENAME_LEN bytes. Returns 0, or -1 when a piece does not fit (every output is then left
// empty, never cut short) or the path is null.
int SplitPath(const char* pathName, char* driveName, char* directoryName, char* fileName);

// 1 when the file exists (its size in *fileSize, which may be null), 0 when it does not,
// negative on another failure.
int GetFileInfo(const char* fileName, long* fileSize);

// 1 when the file exists and is a regular file (a symbolic link followed), 0 when it is missing or
// something else: a directory, a FIFO, a device or a socket. Nothing is opened.
int IsRegularFile(const char* fileName);

// 1 when the path names a directory (a symbolic link followed), 0 when it is missing or something
// else. Nothing is opened.
int IsDirectory(const char* pathName);

// File attribute bits, as the programs pass them.
inline constexpr int FILE_ATTR_READ_ONLY = 0x1;
inline constexpr int FILE_ATTR_HIDDEN = 0x2;
inline constexpr int FILE_ATTR_SYSTEM = 0x4;
inline constexpr int FILE_ATTR_ARCHIVE = 0x20;

// Sets read-only from the bits (hidden, system and archive have no meaning on this system and
// are accepted). Read-only takes all write permission away; 0 gives the owner's back; -1 leaves
// it as it is. Returns 0, or negative when the file does not exist or cannot be changed.
int SetFileAttrs(const char* fileName, int readOnly, int system, int hidden, int archive);
