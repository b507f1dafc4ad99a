/*
 * Wraps the strip builder for meshes: a whole triangle list is turned into exactly one strip, and
 * a strip is turned back into a triangle list, with the builder's output arrays copied into
 * vectors and then freed here.
 */
#include "engine/render/mesh/ozmmeshstrips.h"

#include "engine/render/mesh/ozmstrips.h"

// Succeeds only when the builder returns exactly one strip; an empty list (zero indices, zero
// strips) also counts as success and leaves strip untouched.
bool ozmBuildOneStrip(const uint32_t* list, int32_t count, int32_t vertexCount, std::vector<uint32_t>& strip)
{
    ozmStripBuilder job;
    job.triangleCount = count / 3;
    job.indices = list;
    job.vertexCount = vertexCount;
    // Long enough that every run joins the same strip.
    job.maxStripLength = count * 2 + 10;
    job.compact = true;
    const int32_t strips = BuildTriangleStrips(job);
    const bool ok = strips == 1 && job.outIndices;
    if (ok)
        strip.assign(job.outIndices, job.outIndices + job.outIndexCount);
    // The builder's output arrays belong to the caller and are freed whether or not the build
    // succeeded.
    delete[] job.outIndices;
    delete[] job.outCornerIds;
    delete[] job.stripTable;
    return ok || (strips == 0 && count == 0);
}

bool ozmStripToList(const uint32_t* strip, int32_t count, std::vector<uint32_t>& list)
{
    ozmStripConversion job;
    job.indexCount = count;
    job.indices = strip;
    job.compact = true;
    const bool ok = StripsToTriangleList(job) == 1;
    if (ok && job.outList)
        list.assign(job.outList, job.outList + job.triangleCount * 3);
    delete[] job.outList;
    return ok;
}
