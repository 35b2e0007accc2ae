// libFuzzer target: arbitrary bytes through MIRNAN's scanner, analysis and report writer.
#include <cstddef>
#include <cstdint>

#include "fuzz/pipeline.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    mirnfuzz::prepareSandbox();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mirnfuzz::runOne(data, size);
    return 0;
}
