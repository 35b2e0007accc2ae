// The libFuzzer entry points of one harness, chosen at build time (MIRN_FUZZ_HARNESS).
#include <cstddef>
#include <cstdint>

#include "fuzz/harness.h"
#include "fuzz/pipeline.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    mirnfuzz::prepareSandbox();
    mirnfuzz::MIRN_FUZZ_HARNESS.prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mirnfuzz::MIRN_FUZZ_HARNESS.check(data, size);
    return 0;
}
