// Text files read item by item: the file formats' scans.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/utility/data_types.h"

// A text file open for scanning, or null when it cannot be opened or is not a regular file (the
// open never waits on a FIFO).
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

// ---- Array files ------------------------------------------------------------------------------

// The settings of the one layout implemented: unsigned 16-bit values (data type 6), the groups
// one after the other in the array, one line per group, values separated by a tab, a text file
// that replaces any file of the name. Other settings give FMTIO_ERR_ARGUMENT.
inline constexpr int VAL_GROUPS_TOGETHER = 0;
inline constexpr int VAL_GROUPS_AS_ROWS = 1;
inline constexpr int VAL_SEP_BY_TAB = 2;
inline constexpr int VAL_ASCII = 1;
inline constexpr int VAL_TRUNCATE = 0;

// Results of ArrayToFile and FileToArray: 0, or one of these.
inline constexpr int FMTIO_ERR_ARGUMENT = -1;      // a setting that is not implemented, or null
inline constexpr int FMTIO_ERR_CANNOT_OPEN = -2;   // the file or its temporary file won't open
inline constexpr int FMTIO_ERR_WRITE_FAILED = -3;  // writing, syncing or renaming failed
inline constexpr int FMTIO_ERR_READ_FAILED = -4;   // reading failed, or not a regular file
inline constexpr int FMTIO_ERR_TOO_FEW = -5;       // the file ends before numberOfElements values
inline constexpr int FMTIO_ERR_TOO_MANY = -6;      // more words follow the last value
inline constexpr int FMTIO_ERR_NOT_A_NUMBER = -7;  // a word that is not a decimal integer
inline constexpr int FMTIO_ERR_OUT_OF_RANGE = -8;  // a value the data type cannot hold

// Writes numberOfElements values, numberOfGroups groups of equal size, one line of decimal words
// per group, tab-separated, with CR LF line ends; fieldWidth has no effect. Replaces the file
// whole: the text goes to a temporary file beside it that is renamed over it only when all of it
// was written, so a failure leaves the old file as it was.
int ArrayToFile(const char* fileName, const void* array, int dataType, int numberOfElements,
                int numberOfGroups, int arrayDataOrder, int fileLayout, int columnSeparation,
                int fieldWidth, int fileType, int fileAction);

// Reads exactly numberOfElements values: decimal words (a sign allowed) separated by white space,
// line ends of any kind. The array is filled only when the whole file is good; otherwise it is left
// as it was and the first fault is returned.
int FileToArray(const char* fileName, void* array, int dataType, int numberOfElements,
                int numberOfGroups, int arrayDataOrder, int fileLayout, int fileType);

// ---- Text files read line by line ---------------------------------------------------------------

// Access and type of CVI_OpenFile. Only reading is implemented: other access values are refused.
// (The action VAL_TRUNCATE and the type VAL_ASCII are declared with the array files above.)
inline constexpr int VAL_READ_WRITE = 0;
inline constexpr int VAL_READ_ONLY = 1;
inline constexpr int VAL_WRITE_ONLY = 2;
inline constexpr int VAL_APPEND = 1;
inline constexpr int VAL_OPEN_AS_IS = 2;
inline constexpr int VAL_BINARY = 0;

// At most this many files are open through CVI_OpenFile at a time.
inline constexpr int kMaxOpenTextFiles = 64;

// Results of ReadLine besides a length.
inline constexpr int READLINE_ERROR = -1;        // not an open handle, or a read failure
inline constexpr int READLINE_END_OF_FILE = -2;  // no character left

// Opens a file for reading (readWrite VAL_READ_ONLY; the action is ignored). type VAL_ASCII:
// ReadLine removes a CR right before the LF; VAL_BINARY keeps it. Returns a handle (0 or more), or
// -1 when the file cannot be opened, is not a regular file (the open never waits on a FIFO), the
// access is not VAL_READ_ONLY or every handle is in use.
int CVI_OpenFile(const char* fileName, int readWrite, int action, int type);

// Closes a handle of CVI_OpenFile. 0, or -1 for a handle that is not open.
int CVI_CloseFile(int fileHandle);

// Moves the read position of a handle of CVI_OpenFile to offset bytes from the start (origin 0),
// the current position (1) or the end (2). The new position, or -1.
long SetFilePtr(int fileHandle, long offset, int origin);

// Reads the next line up to its LF, which is taken but not stored. At most maxNumberOfBytes
// characters are stored, followed by a terminating zero (the buffer holds maxNumberOfBytes + 1);
// the rest of a longer line is read and dropped. A last line without a line end counts as a line.
// Returns the number of characters stored (0 for an empty line), READLINE_END_OF_FILE when no
// character is left, or READLINE_ERROR.
int ReadLine(int fileHandle, char* lineBuffer, int maxNumberOfBytes);
