// The check both .X fuzz targets make: any bytes read without a crash or a read outside the
// input; a failed read leaves no model; an accepted model can be written in the binary
// encoding and read back with the same frames.
#pragma once

#include "engine/load/ozmxreader.h"
#include "engine/load/ozmxwriter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

inline int CheckXReader(bool (*read)(const uint8_t*, size_t, ozmXModel&), const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // A copy of exactly the input, so a read past its end is caught.
    auto block = std::make_unique<uint8_t[]>(size ? size : 1);
    if (size)
        std::memcpy(block.get(), data, size);
    ozmXModel model;
    if (!read(block.get(), size, model)) {
        if (!model.frames.empty())
            std::abort();
        return 0;
    }
    if (model.frames.empty())
        std::abort();
    std::vector<uint8_t> binary = WriteXBinary(model);
    ozmXModel again;
    if (!ReadXBinary(binary.data(), binary.size(), again) || again.CountFrames() != model.CountFrames())
        std::abort();
    return 0;
}
