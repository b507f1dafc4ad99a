// Line reading over memory blocks: any bytes must give lines that fit the caller's buffer,
// with no read past the block and an end after at most one line per byte.
#include "engine/core/ozmfilereader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // A copy of exactly the input, so a read past its end is caught.
    auto block = std::make_unique<uint8_t[]>(size ? size : 1);
    if (size)
        std::memcpy(block.get(), data, size);

    ozmFileReader reader;
    reader.OpenMemory(block.get(), static_cast<int>(size));
    auto line = std::make_unique<char[]>(kOzmLineSize);
    size_t lines = 0;
    while (reader.ReadLine(line.get())) {
        size_t length = std::strlen(line.get());
        if (length >= static_cast<size_t>(kOzmLineSize) || ++lines > size)
            std::abort();
        for (size_t i = 0; i < length; ++i) {
            auto byte = static_cast<uint8_t>(line[i]);
            if (byte <= 13 || byte >= 128)
                std::abort(); // line-end bytes never appear inside a line
        }
    }
    if (!reader.IsEof())
        std::abort();
    return 0;
}
