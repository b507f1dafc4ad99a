// Any bytes taken as a layout bitmap are traced into rectangles or refused, never a crash or a
// read outside the picture.
#include "engine/gui/layouttable.h"
#include "engine/load/ozmbmpreader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> copy(data, data + size);
    std::unique_ptr<ozmImage> picture(ozmBmpReader::Decode(copy.data(), copy.size()));
    if (!picture)
        return 0;
    LayoutTable table;
    table.Trace(*picture, 0, 0, 800, 600);
    for (const ozmLayoutEntry& e : table.entries) {
        int x, y, w, h;
        table.GetRectXYWH(x, y, w, h, e.colour, 0, 0, 0);
    }
    return 0;
}
