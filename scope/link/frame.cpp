/*
 * Builds request frames in txBuf and decodes answers from rxBuf into PP, two big-endian bytes per
 * word. FillTxBufWithSync writes the 18 words of a request. GetRxBuf36 and GetRxBuf18 read the
 * answer type from word 1 and copy the data words into PP. txCommand and txParam are set by
 * SendFrameOn to the last request's command and parameter.
 */
#include "scope/link/frame.h"

#include "scope/link/payload.h"

unsigned char txBuf[kLinkBufferBytes];
unsigned char rxBuf[kLinkBufferBytes];
uint16_t txCommand = 1;
uint16_t txParam = 0;
uint16_t frameSync = kSyncFromPC;

// For example, bytes 0x12 and 0x34 at the word's two positions give 0x1234.
uint16_t FrameWord(const unsigned char* buffer, int word) {
    return static_cast<uint16_t>(buffer[2 * word] * 256 + buffer[2 * word + 1]);
}

void PutFrameWord(unsigned char* buffer, int word, uint16_t value) {
    buffer[2 * word] = static_cast<unsigned char>(value / 256);
    buffer[2 * word + 1] = static_cast<unsigned char>(value % 256);
}

void FillTxBuf(uint16_t command, uint16_t parameter, const uint16_t* payload) {
    FillTxBufWithSync(kSyncFromPC, command, parameter, payload);
}

void FillTxBufWithSync(uint16_t sync, uint16_t command, uint16_t parameter,
                       const uint16_t* payload) {
    PutFrameWord(txBuf, 0, sync);
    PutFrameWord(txBuf, 1, command);
    PutFrameWord(txBuf, 2, parameter);
    // payload must hold at least 15 words.
    for (int i = 0; i < kPayloadWords; ++i)
        PutFrameWord(txBuf, 3 + i, payload[i]);
}

static int16_t AnswerTypeWord() {
    return static_cast<int16_t>(FrameWord(rxBuf, kAnswerTypeWord));
}

// Answer words from first on into PP, count of them.
static void TakeWords(int first, int count) {
    for (int i = 0; i < count; ++i)
        PP[i] = FrameWord(rxBuf, first + i);
}

int16_t GetRxBuf36() {
    const int16_t type = AnswerTypeWord();
    if (type == ANSWER_TYPE_SHORT || type == ANSWER_TYPE_SHORT_ALT ||
        type == ANSWER_TYPE_MEASUREMENT) {
        TakeWords(kAnswerDataWord, kPPWords);
        return type == ANSWER_TYPE_MEASUREMENT ? ANSWER_MEASUREMENT : ANSWER_SHORT;
    }
    // A positive type other than 8, 18 or 19 copies answer words 3 to 17 into PP words 0 to 14.
    if (type > 0) {
        // Parameter-style answers: word 2 is not taken and PP word 15 keeps its value.
        TakeWords(kAnswerDataWord + 1, kPayloadWords);
        return ANSWER_DATA;
    }
    // A type of 0 or below is reported as a measurement, but PP is left untouched.
    return ANSWER_MEASUREMENT;
}

int16_t GetRxBuf18() {
    // Only type 18 is accepted here, while GetRxBuf36 also takes type 19.
    if (AnswerTypeWord() != ANSWER_TYPE_SHORT)
        return 0;
    TakeWords(kAnswerDataWord, kShortAnswerWords);
    return 1;
}
