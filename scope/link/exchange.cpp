#include "scope/link/exchange.h"

#include <algorithm>

#include "platform/rs232/rs232.h"
#include "platform/ui/ui.h"
#include "platform/utility/utility.h"
#include "scope/state.h"

namespace {

constexpr int kAnswerSetWord = kAnswerDataWord;

bool RawAnswer(const Exchange& x) {
    return x.kind == kRawAnswer;
}

void FlushQueues(int port, Flush flush) {
    switch (flush) {
        case Flush::IN:
            FlushInQ(port);
            break;
        case Flush::IN_OUT:
            FlushInQ(port);
            FlushOutQ(port);
            break;
        case Flush::OUT_IN:
            FlushOutQ(port);
            FlushInQ(port);
            break;
    }
}

// One look: is the answer of x there? Raw answers report the queue length in queued. A stop of
// the loop counts once this wait has processed events: one standing before (a first request that
// ran out) leaves the time-out to decide.
bool Arrived(const Exchange& x, int set, bool processed, int* queued) {
    if (RawAnswer(x)) {
        *queued = GetInQLen(comPort);
        return *queued >= x.bytes;
    }
    if (x.endsLoop && (rxReady == 1 || (processed && transferState != 0)))
        return true;
    if (rxResult == ANSWER_NONE || (x.kind != kAnyKind && rxResult != x.kind))
        return false;
    if (set == kAnySet || FrameWord(rxBuf, kAnswerSetWord) == set)
        return true;
    rxResult = ANSWER_NONE;
    return false;
}

// Reads the n bytes the last look found queued (at most the buffer) into rxBuf; 0 on a port
// error.
int ReadQueued(int n) {
    if (n <= 0)
        return 0;
    const int r = ComRd(comPort, reinterpret_cast<char*>(rxBuf), std::min(n, kLinkBufferBytes));
    return r < 0 ? 0 : r;
}

AnswerWait Await(const Exchange& x, int set, double t0) {
    AnswerWait w;
    for (bool processed = false;; processed = true) {
        w.answered = Arrived(x, set, processed, &w.queued);
        w.ranOut = Timer() - t0 > x.limit;
        if (w.answered || w.ranOut)
            break;
        ProcessSystemEvents();
    }
    if (RawAnswer(x)) {
        w.read = ReadQueued(w.queued);
        if (x.detach)
            AttachRxCallback();
    }
    return w;
}

}  // namespace

int SendFrameOn(int port, const Exchange& x, uint16_t parameter, const uint16_t* payload) {
    if (x.detach)
        DetachRxCallback();
    FlushQueues(port, x.flush);
    txCommand = x.command;
    txParam = parameter;
    FillTxBufWithSync(x.frameSyncWord ? frameSync : kSyncFromPC, x.command, parameter, payload);
    // Cleared before any event is processed after the write, so the answer cannot be missed.
    if (!RawAnswer(x))
        rxResult = ANSWER_NONE;
    const int written = ComWrt(port, reinterpret_cast<const char*>(txBuf), kFrameBytes);
    if (x.eventsAfterWrite)
        ProcessSystemEvents();
    return written;
}

int SendFrame(const Exchange& x, uint16_t parameter, const uint16_t* payload) {
    return SendFrameOn(comPort, x, parameter, payload);
}

AnswerWait AwaitAnswer(const Exchange& x, int set) {
    return Await(x, set, Timer());
}

AnswerWait AwaitAnswerSince(const Exchange& x, double t0) {
    return Await(x, kAnySet, t0);
}
