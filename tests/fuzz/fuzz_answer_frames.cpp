// Any bytes the sensor may send, decoded as the receive callback and the unpacking do.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scope/link/frame.h"
#include "scope/link/payload.h"
#include "scope/paraset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::memset(rxBuf, 0, sizeof rxBuf);
    std::memcpy(rxBuf, data, size < sizeof rxBuf ? size : sizeof rxBuf);
    const int16_t kind = GetRxBuf36();
    if (kind != ANSWER_DATA && kind != ANSWER_MEASUREMENT && kind != ANSWER_SHORT)
        __builtin_trap();
    CopyPPtoRAW36();
    CopyPPtoVars(0);
    CopyPPtoVars(1);
    GetRxBuf18();
    CopyPPtoRAW18();
    ApplyRangeRules(static_cast<uint16_t>(size));
    return 0;
}
