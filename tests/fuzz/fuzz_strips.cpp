// Structured input for the strip builder: the first bytes choose the vertex count, the maximum
// strip length and the flags, the rest are triangle indices (one byte each, so neighbours and
// shared edges are common). Every output strip must convert back to the input's triangles
// with their windings, and nothing may be read or written out of bounds.
#include "engine/render/mesh/ozmstrips.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::array<uint32_t, 3> Canonical(uint32_t a, uint32_t b, uint32_t c)
{
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

std::vector<std::array<uint32_t, 3>> Proper(const uint32_t* list, size_t count)
{
    std::vector<std::array<uint32_t, 3>> set;
    for (size_t i = 0; i + 2 < count; i += 3)
        if (list[i] != list[i + 1] && list[i + 1] != list[i + 2] && list[i] != list[i + 2])
            set.push_back(Canonical(list[i], list[i + 1], list[i + 2]));
    std::sort(set.begin(), set.end());
    return set;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int32_t vertexCount = 1 + data[0] % 64;
    const int32_t maxLength = static_cast<int8_t>(data[1]);
    const bool compact = data[2] & 1;
    const bool corners = data[2] & 2;
    std::vector<uint32_t> tris;
    for (size_t i = 3; i < size; ++i)
        tris.push_back(data[i] % (data[2] & 4 ? 96u : 64u)); // sometimes out of range
    tris.resize(tris.size() / 3 * 3);

    const uint32_t none[1] = {};
    ozmStripBuilder job;
    job.triangleCount = static_cast<int32_t>(tris.size() / 3);
    job.indices = tris.empty() ? none : tris.data();
    job.maxStripLength = maxLength;
    job.vertexCount = vertexCount;
    job.compact = compact;
    job.cornerIds = corners;
    const int32_t strips = BuildTriangleStrips(job);
    const bool valid = std::all_of(tris.begin(), tris.end(),
                                   [&](uint32_t v) { return v < static_cast<uint32_t>(vertexCount); });
    if (!valid) {
        if (strips != 0 || job.outIndices)
            std::abort();
        return 0;
    }
    std::vector<uint32_t> list;
    for (int32_t s = 0; s < job.stripTableEntries; ++s) {
        ozmStripConversion conv;
        conv.indexCount = job.stripTable[2 * s + 1];
        conv.indices = job.outIndices + job.stripTable[2 * s];
        conv.compact = compact;
        if (conv.indexCount > 0 && StripsToTriangleList(conv) == 1) {
            list.insert(list.end(), conv.outList, conv.outList + conv.triangleCount * 3);
            delete[] conv.outList;
        }
    }
    if (corners)
        for (int32_t i = 0; i < job.outIndexCount; ++i)
            if (tris[job.outCornerIds[i]] != job.outIndices[i])
                std::abort();
    if (Proper(list.data(), list.size()) != Proper(tris.data(), tris.size()))
        std::abort();
    delete[] job.outIndices;
    delete[] job.outCornerIds;
    delete[] job.stripTable;
    return 0;
}
