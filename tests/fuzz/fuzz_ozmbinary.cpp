// The binary model reader over any bytes, then the rest of the load (modelfuzzcheck.h).
#include "engine/load/ozmloadb.h"
#include "tests/fuzz/modelfuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzModelLoad<ozmBinaryModelReader>(data, size);
}
