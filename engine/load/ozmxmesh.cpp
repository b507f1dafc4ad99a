#include "engine/load/ozmxmesh.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

namespace {

constexpr uint32_t kNoNormal = UINT32_MAX;

// For every face corner, the index of its normal (kNoNormal for none). A face of the normal
// face list with as many indices as the mesh's face names its corners' normals; other faces
// take their vertices' normals in vertex order. Normals of equal value share the index of the
// first of them, so only corners that really differ split a vertex.
std::vector<uint32_t> CornerNormals(const ozmXMesh& mesh, size_t cornerCount)
{
    // Equal values compared by their bits, as the vertex welding does.
    using Bits = std::array<uint32_t, 3>;
    auto bits = [&](uint32_t n) {
        Bits b;
        std::memcpy(&b[0], &mesh.normals[n].x, 4);
        std::memcpy(&b[1], &mesh.normals[n].y, 4);
        std::memcpy(&b[2], &mesh.normals[n].z, 4);
        return b;
    };
    std::vector<uint32_t> order(mesh.normals.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return bits(a) < bits(b); });
    std::vector<uint32_t> same(mesh.normals.size());
    for (size_t i = 0; i < order.size(); ++i)
        same[order[i]] = i > 0 && bits(order[i]) == bits(order[i - 1]) ? same[order[i - 1]] : order[i];

    std::vector<uint32_t> corners(cornerCount, kNoNormal);
    for (size_t f = 0, at = 0, normalAt = 0; f < mesh.faceSizes.size(); at += mesh.faceSizes[f], ++f) {
        const bool listed = f < mesh.normalFaceSizes.size() && mesh.normalFaceSizes[f] == mesh.faceSizes[f] &&
                            normalAt + mesh.faceSizes[f] <= mesh.normalFaceIndices.size();
        for (size_t i = 0; i < mesh.faceSizes[f]; ++i) {
            const uint32_t n = listed ? mesh.normalFaceIndices[normalAt + i] : mesh.faceIndices[at + i];
            if (n < same.size())
                corners[at + i] = same[n];
        }
        if (f < mesh.normalFaceSizes.size())
            normalAt += mesh.normalFaceSizes[f];
    }
    return corners;
}

} // namespace

std::vector<ozmXMeshPart> BuildXMeshParts(const ozmXMesh& mesh)
{
    std::vector<ozmXMeshPart> parts;
    const size_t faceCount = mesh.faceSizes.size();
    if (mesh.faceMaterials.size() != faceCount)
        return parts; // no material list: nothing to draw with

    // The vertex records stay in the frame's own space (the frame places them when drawn).
    const std::vector<uint32_t> cornerNormals = CornerNormals(mesh, mesh.faceIndices.size());
    auto texCoord = [&](size_t i, int c) {
        return 2 * i + 1 < mesh.texCoords.size() ? mesh.texCoords[2 * i + c] : 0.0f;
    };

    std::vector<size_t> faceStarts(faceCount);
    for (size_t f = 0, at = 0; f < faceCount; at += mesh.faceSizes[f], ++f)
        faceStarts[f] = at;

    // A part's vertex is a mesh vertex with one of its corners' normals: (vertex, normal) pairs,
    // sorted, give the part's vertices in vertex order.
    using Key = std::pair<uint32_t, uint32_t>;
    std::vector<Key> keys;
    for (uint32_t k = 0; k < mesh.materials.size(); ++k) {
        keys.clear();
        for (size_t f = 0; f < faceCount; ++f) {
            if (mesh.faceMaterials[f] != k)
                continue;
            for (size_t c = faceStarts[f]; c < faceStarts[f] + mesh.faceSizes[f]; ++c)
                keys.emplace_back(mesh.faceIndices[c], cornerNormals[c]);
        }
        if (keys.empty())
            continue;
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

        ozmXMeshPart part;
        part.materialIndex = k;
        part.format = mesh.hasTexCoords ? kXPartFormatPositionNormalTex1 : kXPartFormatPositionNormal;
        for (const Key& key : keys) {
            const ozmVector3& p = mesh.positions[key.first];
            const ozmVector3 n = key.second == kNoNormal ? ozmVector3() : mesh.normals[key.second];
            part.vertices.insert(part.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
            if (mesh.hasTexCoords)
                part.vertices.insert(part.vertices.end(), {texCoord(key.first, 0), texCoord(key.first, 1)});
        }
        auto index = [&](size_t corner) {
            const Key key(mesh.faceIndices[corner], cornerNormals[corner]);
            return static_cast<uint32_t>(std::lower_bound(keys.begin(), keys.end(), key) - keys.begin());
        };
        for (size_t f = 0; f < faceCount; ++f) {
            if (mesh.faceMaterials[f] != k)
                continue;
            const size_t at = faceStarts[f];
            for (uint32_t i = 2; i < mesh.faceSizes[f]; ++i) {
                part.indices.push_back(index(at));
                part.indices.push_back(index(at + i - 1));
                part.indices.push_back(index(at + i));
            }
        }
        parts.push_back(std::move(part));
    }
    return parts;
}
