#include "engine/load/ozmxmesh.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kNoNormal = UINT32_MAX;
constexpr uint32_t kNotSplit = UINT32_MAX;

// For every face corner, the index of its normal as the file names it (kNoNormal for none). A
// face of the normal face list with as many indices as the mesh's face names its corners'
// normals; other faces take their vertices' normals in vertex order.
std::vector<uint32_t> CornerNormals(const ozmXMesh& mesh)
{
    std::vector<uint32_t> corners(mesh.faceIndices.size(), kNoNormal);
    const size_t normalCount = mesh.normals.size();
    for (size_t f = 0, at = 0, normalAt = 0; f < mesh.faceSizes.size(); at += mesh.faceSizes[f], ++f) {
        const size_t size = mesh.faceSizes[f];
        const bool listed = f < mesh.normalFaceSizes.size() && mesh.normalFaceSizes[f] == size &&
                            normalAt + size <= mesh.normalFaceIndices.size();
        const uint32_t* names =
            listed ? mesh.normalFaceIndices.data() + normalAt : mesh.faceIndices.data() + at;
        for (size_t i = 0; i < size; ++i)
            if (names[i] < normalCount)
                corners[at + i] = names[i];
        if (f < mesh.normalFaceSizes.size())
            normalAt += mesh.normalFaceSizes[f];
    }
    return corners;
}

// For every normal, the first index of a normal with the same value. Values are compared by
// their bits, as the vertex welding does; an open addressing table keeps this linear.
std::vector<uint32_t> FirstOfEqualNormals(const std::vector<ozmVector3>& normals)
{
    auto same = [&](uint32_t a, uint32_t b) { return std::memcmp(&normals[a], &normals[b], 12) == 0; };
    auto hash = [&](uint32_t n) {
        uint32_t w[3];
        std::memcpy(w, &normals[n], 12);
        uint64_t h = 0x9E3779B97F4A7C15ull;
        for (uint32_t word : w) {
            h ^= word;
            h *= 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
        }
        return static_cast<size_t>(h);
    };
    size_t slots = 16;
    while (slots < normals.size() * 2)
        slots *= 2;
    std::vector<uint32_t> table(slots, kNoNormal);
    std::vector<uint32_t> first(normals.size());
    for (uint32_t n = 0; n < normals.size(); ++n) {
        size_t slot = hash(n) & (slots - 1);
        while (table[slot] != kNoNormal && !same(table[slot], n))
            slot = (slot + 1) & (slots - 1);
        if (table[slot] == kNoNormal)
            table[slot] = n;
        first[n] = table[slot];
    }
    return first;
}

// The per-vertex bookkeeping of the part being built, kept over the parts of a mesh: a vertex
// belongs to the current part when its stamp is the part's, and then has the normal its first
// corner took. A vertex whose corners take normals of different values is split: its values,
// in order of their first index, lie at splitAt in the part's list of split keys.
struct VertexTable {
    explicit VertexTable(size_t count)
        : stamp(count, 0), normal(count), index(count), splitAt(count, kNotSplit)
    {
    }
    std::vector<uint32_t> stamp;
    std::vector<uint32_t> normal;
    std::vector<uint32_t> index; // the vertex's first part vertex
    std::vector<uint32_t> splitAt;
};

} // namespace

std::vector<ozmXMeshPart> BuildXMeshParts(const ozmXMesh& mesh)
{
    std::vector<ozmXMeshPart> parts;
    const size_t faceCount = mesh.faceSizes.size();
    if (mesh.faceMaterials.size() != faceCount || mesh.materials.empty())
        return parts; // no material list: nothing to draw with

    // The faces of each material in face order (one counting pass), with where each starts.
    const size_t materialCount = mesh.materials.size();
    std::vector<uint32_t> materialStart(materialCount + 1, 0);
    for (uint32_t k : mesh.faceMaterials)
        if (k < materialCount)
            ++materialStart[k + 1];
    for (size_t k = 0; k < materialCount; ++k)
        materialStart[k + 1] += materialStart[k];
    std::vector<uint32_t> faces(materialStart[materialCount]);
    std::vector<size_t> faceStarts(faceCount);
    {
        std::vector<uint32_t> fill(materialStart.begin(), materialStart.end() - 1);
        for (size_t f = 0, at = 0; f < faceCount; at += mesh.faceSizes[f], ++f) {
            faceStarts[f] = at;
            if (mesh.faceMaterials[f] < materialCount)
                faces[fill[mesh.faceMaterials[f]]++] = static_cast<uint32_t>(f);
        }
    }

    // The vertex records stay in the frame's own space (the frame places them when drawn).
    const std::vector<uint32_t> cornerNormals = CornerNormals(mesh);
    // Only a vertex whose corners name different normals needs the normals' values compared.
    std::vector<uint32_t> firstEqual;
    auto valueOf = [&](uint32_t n) {
        if (n == kNoNormal)
            return n;
        if (firstEqual.empty())
            firstEqual = FirstOfEqualNormals(mesh.normals);
        return firstEqual[n];
    };
    auto texCoord = [&](size_t i, int c) {
        return 2 * i + 1 < mesh.texCoords.size() ? mesh.texCoords[2 * i + c] : 0.0f;
    };

    // A part's vertex is a mesh vertex with one of its corners' normal values, in vertex order
    // and, for a split vertex, in order of the values' first indices.
    const size_t vertexCount = mesh.positions.size();
    VertexTable table(vertexCount);
    using Key = std::pair<uint32_t, uint32_t>; // vertex, normal value
    std::vector<uint32_t> used;
    std::vector<Key> splits;
    for (uint32_t k = 0; k < materialCount; ++k) {
        const uint32_t* first = faces.data() + materialStart[k];
        const uint32_t* last = faces.data() + materialStart[k + 1];
        if (first == last)
            continue;
        const uint32_t stamp = k + 1;
        used.clear();
        splits.clear();
        size_t triangles = 0;
        for (const uint32_t* f = first; f != last; ++f) {
            const size_t size = mesh.faceSizes[*f];
            triangles += size > 2 ? size - 2 : 0;
            for (size_t c = faceStarts[*f]; c < faceStarts[*f] + size; ++c) {
                const uint32_t v = mesh.faceIndices[c];
                const uint32_t n = cornerNormals[c];
                if (table.stamp[v] != stamp) {
                    table.stamp[v] = stamp;
                    table.normal[v] = n;
                    table.splitAt[v] = kNotSplit;
                    used.push_back(v);
                } else if (n != table.normal[v] && valueOf(n) != valueOf(table.normal[v])) {
                    if (table.splitAt[v] == kNotSplit) {
                        table.splitAt[v] = 0; // placed below
                        splits.emplace_back(v, valueOf(table.normal[v]));
                    }
                    splits.emplace_back(v, valueOf(n));
                }
            }
        }
        if (used.empty())
            continue; // faces without corners
        if (used.size() * 8 >= vertexCount) {
            used.clear(); // a scan gives vertex order at less cost than a sort
            for (uint32_t v = 0; v < vertexCount; ++v)
                if (table.stamp[v] == stamp)
                    used.push_back(v);
        } else {
            std::sort(used.begin(), used.end());
        }
        std::sort(splits.begin(), splits.end());
        splits.erase(std::unique(splits.begin(), splits.end()), splits.end());
        for (size_t i = splits.size(); i-- > 0;)
            table.splitAt[splits[i].first] = static_cast<uint32_t>(i);

        ozmXMeshPart part;
        part.materialIndex = k;
        part.format = mesh.hasTexCoords ? kXPartFormatPositionNormalTex1 : kXPartFormatPositionNormal;
        const size_t width = static_cast<size_t>(part.FloatsPerVertex());
        part.vertices.resize((used.size() + splits.size()) * width);
        float* out = part.vertices.data();
        uint32_t next = 0;
        auto put = [&](uint32_t v, uint32_t n) {
            const ozmVector3& p = mesh.positions[v];
            const ozmVector3 normal = n == kNoNormal ? ozmVector3() : mesh.normals[n];
            out[0] = p.x, out[1] = p.y, out[2] = p.z;
            out[3] = normal.x, out[4] = normal.y, out[5] = normal.z;
            if (width == 8)
                out[6] = texCoord(v, 0), out[7] = texCoord(v, 1);
            out += width;
            ++next;
        };
        for (uint32_t v : used) {
            table.index[v] = next;
            if (table.splitAt[v] == kNotSplit) {
                put(v, table.normal[v]);
                continue;
            }
            for (size_t i = table.splitAt[v]; i < splits.size() && splits[i].first == v; ++i)
                put(v, splits[i].second);
        }
        part.vertices.resize(static_cast<size_t>(next) * width); // a split vertex was counted twice

        auto index = [&](size_t corner) {
            const uint32_t v = mesh.faceIndices[corner];
            const uint32_t at = table.splitAt[v];
            if (at == kNotSplit)
                return table.index[v];
            const Key key(v, valueOf(cornerNormals[corner]));
            return table.index[v] +
                   static_cast<uint32_t>(std::lower_bound(splits.begin() + at, splits.end(), key) -
                                         (splits.begin() + at));
        };
        part.indices.resize(triangles * 3);
        uint32_t* tri = part.indices.data();
        for (const uint32_t* f = first; f != last; ++f) {
            const size_t at = faceStarts[*f];
            for (uint32_t i = 2; i < mesh.faceSizes[*f]; ++i) {
                tri[0] = index(at);
                tri[1] = index(at + i - 1);
                tri[2] = index(at + i);
                tri += 3;
            }
        }
        parts.push_back(std::move(part));
    }
    return parts;
}
