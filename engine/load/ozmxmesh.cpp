#include "engine/load/ozmxmesh.h"

#include <algorithm>

std::vector<ozmXMeshPart> BuildXMeshParts(const ozmXMesh& mesh)
{
    std::vector<ozmXMeshPart> parts;
    const size_t vertexCount = mesh.positions.size();
    const size_t faceCount = mesh.faceSizes.size();
    if (mesh.faceMaterials.size() != faceCount)
        return parts;  // no material list: nothing to draw with

    // The vertex records in the frame's own space (the frame places them when drawn), normals
    // and coordinates in vertex order.
    const std::vector<ozmVector3>& positions = mesh.positions;
    std::vector<ozmVector3> normals(vertexCount);
    for (size_t i = 0; i < vertexCount && i < mesh.normals.size(); ++i)
        normals[i] = mesh.normals[i];
    auto texCoord = [&](size_t i, int c) { return 2 * i + 1 < mesh.texCoords.size() ? mesh.texCoords[2 * i + c] : 0.0f; };

    std::vector<size_t> faceStarts(faceCount);
    for (size_t f = 0, at = 0; f < faceCount; at += mesh.faceSizes[f], ++f)
        faceStarts[f] = at;

    std::vector<int64_t> remap(vertexCount);
    for (uint32_t k = 0; k < mesh.materials.size(); ++k) {
        std::fill(remap.begin(), remap.end(), -1);
        bool used = false;
        for (size_t f = 0; f < faceCount; ++f) {
            if (mesh.faceMaterials[f] != k)
                continue;
            for (uint32_t i = 0; i < mesh.faceSizes[f]; ++i) {
                remap[mesh.faceIndices[faceStarts[f] + i]] = 0;
                used = true;
            }
        }
        if (!used)
            continue;

        ozmXMeshPart part;
        part.materialIndex = k;
        part.format = mesh.hasTexCoords ? kXPartFormatPositionNormalTex1 : kXPartFormatPositionNormal;
        int64_t next = 0;
        for (size_t i = 0; i < vertexCount; ++i) {
            if (remap[i] < 0)
                continue;
            remap[i] = next++;
            const ozmVector3& p = positions[i];
            const ozmVector3& n = normals[i];
            part.vertices.insert(part.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
            if (mesh.hasTexCoords)
                part.vertices.insert(part.vertices.end(), {texCoord(i, 0), texCoord(i, 1)});
        }
        for (size_t f = 0; f < faceCount; ++f) {
            if (mesh.faceMaterials[f] != k)
                continue;
            const uint32_t* face = mesh.faceIndices.data() + faceStarts[f];
            for (uint32_t i = 2; i < mesh.faceSizes[f]; ++i) {
                part.indices.push_back(static_cast<uint32_t>(remap[face[0]]));
                part.indices.push_back(static_cast<uint32_t>(remap[face[i - 1]]));
                part.indices.push_back(static_cast<uint32_t>(remap[face[i]]));
            }
        }
        parts.push_back(std::move(part));
    }
    return parts;
}
