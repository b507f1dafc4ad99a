// The .X binary reader on any bytes (see xfuzzcheck.h).
#include "tests/fuzz/xfuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return CheckXReader(ReadXBinary, ozmXEncoding::Binary, data, size);
}
