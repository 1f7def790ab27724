// Text files read line by line, through small integer handles as the programs keep them.
#include <unistd.h>

#include <cstdio>

#include "platform/formatio/formatio.h"
#include "platform/utility/read_open.h"

namespace {

struct TextFile {
    std::FILE* f = nullptr;
    bool ascii = false;
};

// Handle n is slot n; a slot with a null stream is free, which is how Lookup and CVI_OpenFile tell
// used slots from free ones.
TextFile openFiles[kMaxOpenTextFiles];

TextFile* Lookup(int handle) {
    if (handle < 0 || handle >= kMaxOpenTextFiles || !openFiles[handle].f)
        return nullptr;
    return &openFiles[handle];
}

}  // namespace

int CVI_OpenFile(const char* fileName, int readWrite, int /*action*/, int type) {
    if (!fileName || readWrite != VAL_READ_ONLY)
        return -1;
    // Takes the lowest free slot, so the number of a closed handle is given out again by the next
    // open.
    int handle = 0;
    while (handle < kMaxOpenTextFiles && openFiles[handle].f)
        ++handle;
    if (handle == kMaxOpenTextFiles)
        return -1;
    // A directory or a device would read as nothing or never end, and a FIFO would hold the open.
    const int fd = mirx::utility::OpenRegularFileForReading(fileName);
    if (fd < 0)
        return -1;
    std::FILE* f = fdopen(fd, "rb");
    if (!f) {
        close(fd);
        return -1;
    }
    // Any type other than VAL_ASCII, not only VAL_BINARY, keeps the CRs.
    openFiles[handle] = {f, type == VAL_ASCII};
    return handle;
}

int CVI_CloseFile(int fileHandle) {
    TextFile* file = Lookup(fileHandle);
    if (!file)
        return -1;
    // Clearing the slot frees the handle; a second close of it then returns -1.
    std::fclose(file->f);
    *file = {};
    return 0;
}

long SetFilePtr(int fileHandle, long offset, int origin) {
    TextFile* file = Lookup(fileHandle);
    // An origin other than 0, 1 or 2 fails without moving the position.
    const int whence = origin == 0   ? SEEK_SET
                       : origin == 1 ? SEEK_CUR
                       : origin == 2 ? SEEK_END
                                     : -1;
    if (!file || whence < 0 || std::fseek(file->f, offset, whence) != 0)
        return -1;
    return std::ftell(file->f);
}

int ReadLine(int fileHandle, char* lineBuffer, int maxNumberOfBytes) {
    TextFile* file = Lookup(fileHandle);
    if (!file || !lineBuffer || maxNumberOfBytes < 0)
        return READLINE_ERROR;
    int stored = 0;
    bool any = false;
    bool pendingCR = false;  // a CR stored last, dropped if the LF follows
    int c;
    while ((c = std::fgetc(file->f)) != EOF) {
        any = true;
        if (c == '\n') {
            // Takes back the CR just stored, so in VAL_ASCII mode "ab\r\n" stores "ab"; a CR
            // followed by any other character stays.
            if (pendingCR)
                --stored;
            break;
        }
        pendingCR = false;
        // Characters past maxNumberOfBytes are still read so the next call starts on the following
        // line; a CR that did not fit never becomes pending.
        if (stored < maxNumberOfBytes) {
            lineBuffer[stored++] = static_cast<char>(c);
            pendingCR = file->ascii && c == '\r';
        }
    }
    // A read error fails the call even when part of the line was already stored.
    if (std::ferror(file->f))
        return READLINE_ERROR;
    lineBuffer[stored] = '\0';
    // A lone LF sets any and yields 0, so only a call that finds no character at all reports the
    // end of the file.
    return any ? stored : READLINE_END_OF_FILE;
}
