// The INI text layout of both programs' settings, parameter and package files.
//
// An object holds sections in the order they were first put, each with its items in the order
// they were first put. Putting a tag again replaces its value in place (the tag keeps the spelling
// it was first put with). Section and tag names are found regardless of ASCII case and of
// surrounding blanks (spaces and tabs), for putting as for getting.
//
// Written text, every line ending in CR LF:
//   [Section]
//   tag = value
//   <empty line after the last item of each section>
// Integers are written with "%ld". Strings are written in double quotes; a tab, line feed,
// carriage return, double quote and backslash become \t \n \r \" and \\, any other control
// character (below 0x20, and 0x7F) becomes \x and two lower-case hex digits; other bytes are
// written as they are. A string of more than 80 characters is written as the items
// "<tag> Line0001", "<tag> Line0002", ... each holding the next 80 characters of the string in its
// own quotes. Integers are never split (their text is at most 20 characters), nor are unquoted
// values read from a file.
//
// Reading: leading blanks are skipped; a line beginning with ";" is a comment; a line beginning
// with "[" opens the section named up to the "]" (to the end of the line when the "]" is
// missing); any other line is split at its first "=" into tag and value, both trimmed of blanks.
// Lines without "=", with an empty tag or an empty value, and items before the first section are
// ignored. Lines end in LF or CR LF. A value that begins with a double quote is a string: its
// escapes are undone up to the closing quote (text after the closing quote is ignored; without
// one the rest of the value is taken). An unknown escape, or \x without two hex digits, keeps
// the text written after the backslash (\q reads as q); a backslash that ends the value is
// dropped. Items "<tag> LineNNNN" numbered 0001, 0002, ... in a row in one section are joined back
// into the one item <tag>, a string when any piece was quoted. A tag or section that appears twice
// is treated as put twice. Any bytes are accepted, NUL bytes included.
#pragma once

#include <cstddef>

using IniText = struct IniTextObject*;

// Negative results. A function with a 1/0 result gives these only for a null handle or names
// that cannot be written, for a file it cannot read or write, or when memory runs out.
inline constexpr int INI_ERR_BAD_ARGUMENT = -1;  // null handle, null or unwritable name
inline constexpr int INI_ERR_OUT_OF_MEMORY = -2;
inline constexpr int INI_ERR_CANNOT_OPEN = -3;  // file missing or not readable
inline constexpr int INI_ERR_READ_FAILED = -4;
inline constexpr int INI_ERR_FILE_TOO_LARGE = -5;  // more than INI_MAX_FILE_BYTES
inline constexpr int INI_ERR_NOT_A_FILE = -6;      // a directory, FIFO, device, ...
inline constexpr int INI_ERR_NOT_AN_INTEGER = -7;
inline constexpr int INI_ERR_WRITE_PROTECTED = -8;
inline constexpr int INI_ERR_CANNOT_CREATE = -9;  // no temporary file in the target's directory
inline constexpr int INI_ERR_WRITE_FAILED = -10;  // writing or syncing the temporary file
inline constexpr int INI_ERR_RENAME_FAILED = -11;
inline constexpr int INI_ERR_VALUE_TOO_LONG = -12;  // more pieces than four digits can number

// Files above this size are refused by Ini_ReadFromFile.
inline constexpr std::size_t INI_MAX_FILE_BYTES = 8u * 1024u * 1024u;
// Characters per written item; longer strings become continuation items.
inline constexpr std::size_t INI_MAX_LINE_VALUE = 80;

// A new, empty object, or null when memory runs out. A non-zero automaticSorting writes sections
// and items sorted by name (regardless of case) instead of in the order they were put.
IniText Ini_New(int automaticSorting);

// Frees the object; null is allowed.
void Ini_Dispose(IniText ini);

// Reads a whole file and puts its sections and items into the object, as Ini_Put* would.
// 0, or negative when the file cannot be opened or read, is not a regular file or is larger than
// INI_MAX_FILE_BYTES; the object is then left as it was.
int Ini_ReadFromFile(IniText ini, const char* pathName);

// Writes the whole object so that no moment exists at which the file is gone or partial: the
// text goes to a new temporary file in the target's directory whose name begins "ini$$", which is
// flushed, synced and then renamed over the target. A target that exists keeps its permission
// bits. A target that exists and is write-protected is not touched and the write fails with
// INI_ERR_WRITE_PROTECTED; write-protected means that we may not write to it, or that it has no
// write permission bit at all (this holds for root too, which ignores permission bits otherwise).
// A symbolic link is followed and the file it names is replaced. On any failure the temporary
// file is removed and the target left as it was. 0, or negative on failure (INI_ERR_VALUE_TOO_LONG
// for a string that needs more than 9999 continuation items).
int Ini_WriteToFile(IniText ini, const char* pathName);

// Writes the whole object as Ini_WriteToFile does, for a file that is its owner's alone: the new
// file is readable and writable by its owner only (0600) from its creation on, whatever mode the
// old one had, and a symbolic link at pathName is itself replaced by the new file, so that the
// file it named is left as it was. A write-protected regular file is not touched, as there.
int Ini_WriteToPrivateFile(IniText ini, const char* pathName);

// Put an integer ("%ld") or a string (quoted and escaped) under section and tag, creating either
// as needed. Names must not be empty after trimming and must not hold CR or LF; a tag must not
// hold "=" nor begin with ";" or "[", a section must not hold "]" (such names could not be read
// back): INI_ERR_BAD_ARGUMENT. 0, or negative on failure.
int Ini_PutInt(IniText ini, const char* section, const char* tag, long value);
int Ini_PutString(IniText ini, const char* section, const char* tag, const char* value);

// 1 when the item exists and its value is a decimal integer within the signed 32-bit range
// (optional sign, digits only; stored in *value), 0 when the item is missing or blank,
// INI_ERR_NOT_AN_INTEGER otherwise (a quoted string never is one). *value changes only on 1.
int Ini_GetInt(IniText ini, const char* section, const char* tag, int* value);

// 1 when the item exists: its string (an unquoted value gives its text as written) is copied,
// at most bufferSize - 1 bytes, and terminated. 0 when missing: the buffer is emptied.
// A bufferSize of 0 leaves the buffer alone.
int Ini_GetStringIntoBuffer(IniText ini, const char* section, const char* tag, char* buffer,
                            std::size_t bufferSize);
