// Any bytes handed to the DDS reader give an image or null, never a crash or a read past the data.
#include "engine/load/ozmddsreader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size, so a read past the end is caught.
    std::vector<uint8_t> copy(data, data + size);
    std::unique_ptr<ozmImage> img(ozmDdsReader::Decode(copy.data(), copy.size()));
    if (img) {
        // Touch every byte of the decoded picture.
        volatile uint32_t sum = 0;
        for (uint32_t i = 0; i < img->GetTotalSize(); ++i)
            sum = sum + img->pixels[i];
    }
    // The cube-map reading of the same bytes.
    std::unique_ptr<ozmImage> faces[6];
    if (ozmDdsReader::DecodeCubeFaces(copy.data(), copy.size(), faces))
        for (const auto& face : faces)
            if (!face || face->width[0] != faces[0]->width[0])
                __builtin_trap();
    return 0;
}
