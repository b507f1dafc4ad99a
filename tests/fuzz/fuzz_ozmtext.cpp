// The text model reader over any bytes: the records it leaves are walked and destroyed.
#include "engine/load/ozmloada.h"
#include "tests/fuzz/modelfuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzModelReader<ozmAsciiModelReader>(data, size);
}
