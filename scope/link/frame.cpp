#include "scope/link/frame.h"

#include "scope/link/payload.h"

unsigned char txBuf[kLinkBufferBytes];
unsigned char rxBuf[kLinkBufferBytes];
uint16_t txCommand = 1;
uint16_t txParam = 0;
uint16_t frameSync = kSyncFromPC;

uint16_t FrameWord(const unsigned char* buffer, int word) {
    return static_cast<uint16_t>(buffer[2 * word] * 256 + buffer[2 * word + 1]);
}

void PutFrameWord(unsigned char* buffer, int word, uint16_t value) {
    buffer[2 * word] = static_cast<unsigned char>(value / 256);
    buffer[2 * word + 1] = static_cast<unsigned char>(value % 256);
}

void FillTxBuf(uint16_t command, uint16_t parameter, const uint16_t* payload) {
    PutFrameWord(txBuf, 0, kSyncFromPC);
    PutFrameWord(txBuf, 1, command);
    PutFrameWord(txBuf, 2, parameter);
    for (int i = 0; i < kPayloadWords; ++i)
        PutFrameWord(txBuf, 3 + i, payload[i]);
}

static int16_t AnswerType() {
    return static_cast<int16_t>(FrameWord(rxBuf, 1));
}

int16_t GetRxBuf36() {
    const int16_t type = AnswerType();
    if (type == 18 || type == 19 || type == 8) {
        for (int i = 0; i < kPPWords; ++i)
            PP[i] = FrameWord(rxBuf, i + 2);
        return type == 8 ? ANSWER_MEASUREMENT : ANSWER_SHORT;
    }
    if (type > 0) {
        // Parameter-style answers: word 2 is not taken and PP word 15 keeps its value.
        for (int i = 0; i < kPayloadWords; ++i)
            PP[i] = FrameWord(rxBuf, i + 3);
        return ANSWER_DATA;
    }
    return ANSWER_MEASUREMENT;
}

int16_t GetRxBuf18() {
    if (AnswerType() != 18)
        return 0;
    for (int i = 0; i < 8; ++i)
        PP[i] = FrameWord(rxBuf, i + 2);
    return 1;
}
