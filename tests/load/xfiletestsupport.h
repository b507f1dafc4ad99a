// Helpers of the .X model-building tests: files built from bytes, and what an engine file
// holds written out as plain values that tests can compare.
#pragma once

#include "engine/core/ozmfile.h"
#include "engine/load/ozmxbuild.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace xtest {

// Releases the file when the test ends.
struct FileDeleter {
    void operator()(ozmFile* file) const
    {
        if (file)
            file->Release(true);
    }
};
using FilePtr = std::unique_ptr<ozmFile, FileDeleter>;

// Reads the bytes in the encoding their header names and builds the file; null when either
// step fails.
FilePtr BuildFromBytes(const std::vector<uint8_t>& bytes);

struct MeshDump {
    uint32_t format = 0;
    int vertexCount = 0;
    std::vector<float> vertices; // position, normal and texture coordinates, vertex by vertex
    std::vector<uint32_t> indices;
    std::vector<float> material; // diffuse, power, specular, emissive, ambient
    std::string textureName;
    bool operator==(const MeshDump&) const = default;
};

struct FrameDump {
    std::string name;
    std::vector<float> local;
    std::vector<MeshDump> meshes;
    int tracks = 0;
    int positionKeys = 0;
    int rotationKeys = 0;
    std::vector<FrameDump> children;
    bool operator==(const FrameDump&) const = default;
};

FrameDump Dump(ozmFrame* frame);
MeshDump DumpMesh(ozmSceneMesh* mesh);
std::vector<ozmSceneMesh*> Meshes(ozmFrame* frame);
int CountFrames(ozmFrame* frame);
// Triangles of every mesh below frame.
size_t CountTriangles(ozmFrame* frame);

} // namespace xtest
