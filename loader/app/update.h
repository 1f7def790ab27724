// The firmware update: the arm button's sequence, the S-record download through the sensor's boot
// loader, and the disarm button that stops a running download.
#pragma once

// Longest S-record line that is sent; a file with a longer one is refused before the restart.
inline constexpr int kSRecordLineMax = 1000;

// Downloads the program-memory file (which 0, psRecordPath) or the firmware file (which 1,
// sRecordPath): restart into the boot loader, banner, the file line by line, closing pause and the
// normal port. The outcome is in updateGo and in the status box.
void DownloadSRecordFile(int which);

// The S-record file at path opened for the download, every line checked to fit kSRecordLineMax
// characters and to hold no CR once its line end is removed, and the file back at its start: its
// handle. -1 after appending the refusal (a file that cannot be opened or read, a line too long
// or one with a CR in it) and clearing updateGo.
int OpenSRecordFile(const char* path);

// 1 when OpenSRecordFile takes the file (it is closed again), 0 after its refusal.
int CheckSRecordFile(const char* path);
