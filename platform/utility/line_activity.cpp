#include "platform/utility/line_activity.h"

#include "platform/utility/utility.h"

namespace line_activity {

namespace {

Write last;
WriteListener listener = nullptr;

}  // namespace

void NoteWrite(double carriedSeconds) {
    last = {Timer(), carriedSeconds > 0 ? carriedSeconds : 0, true};
    if (listener)
        listener();
}

Write LastWrite() {
    return last;
}

void SetWriteListener(WriteListener l) {
    listener = l;
}

}  // namespace line_activity
