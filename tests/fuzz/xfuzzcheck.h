// The check both .X fuzz targets make: any bytes read without a crash or a read outside the
// input; a failed read leaves no model; an accepted model can be written in the binary
// encoding and read back with the same frames, and builds into an engine file with every
// frame and only meshes whose indices stay inside their vertices.
#pragma once

#include "engine/core/ozmfile.h"
#include "engine/load/ozmxbuild.h"
#include "engine/load/ozmxreader.h"
#include "engine/load/ozmxwriter.h"
#include "engine/render/draw/ozmindexbuffer.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "engine/render/mesh/ozmmesh.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

inline uint32_t CheckXMeshIndices(ozmSceneMesh* sceneMesh, void*)
{
    auto* mesh = static_cast<ozmMeshBase*>(sceneMesh);
    const ozmIndexBuffer* ib = mesh->GetIndexBuffer();
    const int32_t vertices = mesh->GetVertexBuffer()->vertexCount;
    for (int32_t i = 0; i < ib->indexCount; ++i)
        if (ib->indices[i] >= static_cast<uint32_t>(vertices))
            std::abort();
    return 0;
}

inline int CheckXFrameCount(ozmFrame* frame)
{
    int n = 1;
    for (ozmFrame* child = frame->firstChild; child; child = child->nextSibling)
        n += CheckXFrameCount(child);
    return n;
}

inline int CheckXReader(bool (*read)(const uint8_t*, size_t, ozmXModel&), ozmXEncoding encoding,
                        const uint8_t* data, size_t size)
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

    const int frames = model.CountFrames();
    ozmFile* file = BuildXFile(model, encoding);
    if (!file || !file->topFrame || CheckXFrameCount(file->topFrame) != frames)
        std::abort();
    file->ForEachMesh(CheckXMeshIndices, nullptr);
    file->Release(true);
    return 0;
}
