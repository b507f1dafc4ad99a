// The geometry of .X mesh building: one mesh's data split by material into drawable parts.
//
// A .X mesh holds one vertex list for all its faces; the engine draws one material per mesh.
// BuildXMeshParts makes, for each material of the mesh's list that some face uses, a part
// with its own vertices (the used ones, in vertex order) and a triangle list (each face of n
// indices becomes the fan (1, 2, 3), (1, 3, 4) ... (1, n-1, n), remapped). Positions and
// normals stay in the space of the mesh's frame: the frame keeps its matrix and places them
// when the model is drawn. A mesh without a material list gives no part.
//
// Each face corner takes the normal its face in the MeshNormals face list names (a face of
// that list with another index count, or no list, gives the corners their vertices' normals in
// vertex order); a vertex whose corners in a part take normals of different values becomes
// one part vertex per value, next to each other in vertex order. Where the list names the
// vertices' own indices this is the vertex-order result. Texture coordinates are taken in
// vertex order; missing normals and coordinates are zero.
//
// Turning a part into the engine's mesh (vertex buffer, index list, material, hung on the
// frame, merged by material, bounding box) is the mesh module's step.
#pragma once

#include "engine/load/ozmxmodel.h"

#include <cstdint>
#include <vector>

// Vertex format bits of the parts: position, normal and one texture coordinate set.
constexpr uint32_t kXPartFormatPositionNormal = 0x3;
constexpr uint32_t kXPartFormatPositionNormalTex1 = 0x103;

struct ozmXMeshPart {
    uint32_t materialIndex = 0;
    uint32_t format = kXPartFormatPositionNormal;
    // Per vertex: x, y, z, nx, ny, nz and, with the texture format, u, v.
    std::vector<float> vertices;
    std::vector<uint32_t> indices; // three per triangle, into this part's vertices

    int FloatsPerVertex() const { return format == kXPartFormatPositionNormalTex1 ? 8 : 6; }
    size_t VertexCount() const { return vertices.size() / static_cast<size_t>(FloatsPerVertex()); }
};

std::vector<ozmXMeshPart> BuildXMeshParts(const ozmXMesh& mesh);
