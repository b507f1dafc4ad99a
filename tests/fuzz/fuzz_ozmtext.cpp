// The text model reader over any bytes, then the rest of the load (modelfuzzcheck.h).
#include "engine/load/ozmloada.h"
#include "tests/fuzz/modelfuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzModelLoad<ozmAsciiModelReader>(data, size);
}
