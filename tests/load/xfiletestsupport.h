// Helpers of the .X model-building tests: files built from bytes, and what an engine file
// holds written out as plain values that tests can compare.
#pragma once

#include "engine/core/ozmfile.h"
#include "engine/load/ozmxbuild.h"
#include "engine/load/ozmxmodel.h"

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

// Three shapes as an exporter writes them, side by side along x under the top frame "Shapes",
// each in a frame of its own (moved by its transform) with one mesh of one white material and
// a normal for every face corner through the normal face list:
// - "Plate": a square of side 1.2 in the x-y plane, two-sided: a front quad facing -z and a
//   back quad facing +z over the same four vertices (with texture coordinates);
// - "Cylinder": radius 0.6 about the y axis from y -0.5 to 0.5, 20 sides with smooth radial
//   normals, caps facing straight up and down: every rim vertex carries a cap's normal and a
//   side's (no texture coordinates);
// - "Sphere": radius 0.6, 8 rings of 16 segments, every face with vertices of its own (with
//   texture coordinates by ring and segment); each corner's normal is the sphere's, tilted 3
//   degrees toward its face's middle, so that corners meeting at a point differ a little.
ozmXModel MakeEdgeShapes();

// The corners of the triangles of a mesh of one material, in the order the builder fans its
// faces: the file's position and normal of each.
struct XCorner {
    ozmVector3 position, normal;
};
std::vector<XCorner> FanCorners(const ozmXMesh& mesh);

} // namespace xtest
