// Opening an outside file for reading without ever waiting on it.
#pragma once

namespace mirx::utility {

// A descriptor open for reading on the regular file at path (a symbolic link followed), or -1 when
// it cannot be opened or is something else: a directory, a FIFO, a device or a socket. A FIFO
// without a writer, or a serial device, would hold an ordinary open for ever; this one never
// waits. The descriptor reads as any other (it is left blocking: a regular file never waits).
int OpenRegularFileForReading(const char* path);

}  // namespace mirx::utility
