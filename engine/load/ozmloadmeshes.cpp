/*
 * Turns one frame's vertex, index, material and skin records into meshes.
 * ozmMakeRecordVertexBuffer packs the record's floats into a scratch source buffer.
 * ozmBuildNodeMeshes cuts that buffer and the index list into one Piece per material-group entry,
 * each Piece a mesh with its own vertex and index buffers. BuildSkins then attaches skinning to
 * those pieces. Only when every step passes are the frame's bone tables replaced and the meshes
 * added; otherwise every piece made so far is released and the frame is left as it was.
 */
#include "engine/load/ozmloadmeshes.h"

#include "engine/core/ozmerror.h"
#include "engine/core/ozmframe.h"
#include "engine/render/draw/ozmindexbuffer.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "engine/render/material/ozmmaterial.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/render/mesh/ozmskinning.h"

#include <algorithm>
#include <memory>

namespace {

// Error code reported when a piece of a multi-material list indexes a vertex that lies before the
// piece's first vertex.
constexpr int kUnalignedMultiMaterial = 61;

// One mesh of the frame and the source vertices it covers.
struct Piece {
    ozmMesh* mesh = nullptr; // null for an entry without triangles
    int32_t base = 0;        // first source vertex
    int32_t count = 0;       // source vertices covered
};

// On failure the half-made buffer is released here, so callers only test for null. The count is
// narrowed to int for SetData.
ozmIndexBuffer* MakeIndexBuffer(const uint32_t* indices, size_t count)
{
    auto* ib = new ozmIndexBuffer;
    if (!ib->SetData(static_cast<int>(count), indices, static_cast<int>(count))) {
        ib->Release(true);
        return nullptr;
    }
    return ib;
}

// The mesh is handed both buffers and the callers never release them separately afterwards;
// releasing the mesh (ReleasePieces) is the only cleanup.
ozmMesh* MakeMesh(ozmFrame* frame, ozmVertexBufferDX9* vb, ozmIndexBuffer* ib)
{
    ozmMesh* mesh = NewMeshArray(1);
    mesh->SetVertexBuffer(vb);
    mesh->SetIndexBuffer(ib);
    mesh->SetFrame(frame);
    return mesh;
}

// The per-vertex start of each vertex's influences; false when the lists disagree with the
// counts or a bone index names no bone.
bool CheckSkinRecord(const ozmSkinRecord& r, std::vector<size_t>& starts)
{
    // Worked example: vertexCount 2 with influenceCounts {2,1} gives starts {0,2,3}. boneIndices
    // and weights must then hold exactly 3 entries each. Bone index -1 is accepted; anything at or
    // past the bone-name count is not.
    if (r.vertexCount < 0 || r.influenceCounts.size() != static_cast<size_t>(r.vertexCount) ||
        r.boneIndices.size() != r.weights.size())
        return false;
    starts.clear();
    starts.reserve(r.influenceCounts.size() + 1);
    size_t at = 0;
    for (uint16_t count : r.influenceCounts) {
        starts.push_back(at);
        at += count;
    }
    // The closing entry lets starts[v + 1] give the end of the last vertex's influences.
    starts.push_back(at);
    if (at != r.boneIndices.size())
        return false;
    const auto bones = static_cast<int32_t>(r.boneNames.size());
    return std::all_of(r.boneIndices.begin(), r.boneIndices.end(),
                       [bones](int32_t b) { return b >= -1 && b < bones; });
}

// The per-vertex counts are widened from uint16 to the skin's own type; indices and weights are
// copied as they are.
ozmSkinWeights ToSkinWeights(const ozmSkinRecord& r)
{
    ozmSkinWeights w;
    w.formatted = r.formatted != 0;
    w.fixedCount = r.maxInfluences;
    w.influenceCounts.assign(r.influenceCounts.begin(), r.influenceCounts.end());
    w.boneIndices = r.boneIndices;
    w.weights = r.weights;
    return w;
}

void ApplySkinning(ozmMesh* mesh, ozmSkinning* skin, bool reorder)
{
    // Only plain records, which were renumbered per piece, ask for vertex reordering. The skin is
    // passed to the mesh with SetSkinning(skin, true) and is not touched here again.
    skin->CheckWeights(true);
    if (reorder)
        skin->ReorderVertices();
    mesh->SetSkinning(skin, true);
}

// Skin records over the pieces; false when a record does not fit the vertices.
bool BuildSkins(const ozmSkinningData& skinning, const std::vector<Piece>& pieces, int32_t sourceVertices)
{
    std::vector<size_t> starts;
    // The first record that fails any check fails the whole build. Skins already applied stay on
    // their meshes until the caller releases the pieces.
    for (const ozmSkinRecord& record : skinning.records) {
        if (!CheckSkinRecord(record, starts))
            return false;
        if (record.formatted) {
            // A formatted record whose part number names no piece, or names a piece without
            // triangles, is skipped rather than failing.
            if (record.partNumber < 0 || record.partNumber >= static_cast<int32_t>(pieces.size()))
                continue;
            const Piece& piece = pieces[static_cast<size_t>(record.partNumber)];
            if (!piece.mesh)
                continue;
            if (record.vertexCount > piece.count)
                return false;
            // The unique_ptr frees the skin when Build fails; ownership leaves only once the skin
            // is applied.
            auto skin = std::make_unique<ozmSkinning>(piece.mesh);
            if (skin->Build(record.boneNames, ToSkinWeights(record), nullptr, piece.mesh))
                ApplySkinning(piece.mesh, skin.release(), false);
            continue;
        }
        // A plain record is measured against the whole source vertex set, not against one piece.
        if (record.vertexCount > sourceVertices)
            return false;
        for (const Piece& piece : pieces) {
            if (!piece.mesh)
                continue;
            // The record's vertices inside this piece, renumbered from the piece's start.
            ozmSkinWeights part;
            std::vector<int32_t> remap;
            // Worked example: piece base 4, count 3, record vertexCount 6. end is 6, so source
            // vertices 4 and 5 are taken with remap {0,1}.
            const int32_t end = std::min(piece.base + piece.count, record.vertexCount);
            for (int32_t v = piece.base; v < end; ++v) {
                const auto first = static_cast<ptrdiff_t>(starts[static_cast<size_t>(v)]);
                const auto last = static_cast<ptrdiff_t>(starts[static_cast<size_t>(v) + 1]);
                remap.push_back(v - piece.base);
                part.influenceCounts.push_back(static_cast<int32_t>(last - first));
                part.boneIndices.insert(part.boneIndices.end(), record.boneIndices.begin() + first,
                                        record.boneIndices.begin() + last);
                part.weights.insert(part.weights.end(), record.weights.begin() + first,
                                    record.weights.begin() + last);
            }
            // A piece lying wholly past the record's vertices gets no skinning from this record.
            if (remap.empty())
                continue;
            auto skin = std::make_unique<ozmSkinning>(piece.mesh);
            if (skin->Build(record.boneNames, part, &remap, piece.mesh))
                ApplySkinning(piece.mesh, skin.release(), true);
        }
    }
    return true;
}

void ReleasePieces(std::vector<Piece>& pieces)
{
    for (Piece& piece : pieces)
        if (piece.mesh)
            piece.mesh->Release(true);
    pieces.clear();
}

// Existing tables are freed first, so a set without bone lists leaves the frame with none.
void CopyBoneLists(ozmFrame* frame, const ozmVertexSetData& vertices)
{
    frame->FreeBoneVertexTables();
    if (vertices.boneLists.empty())
        return;
    auto* tables = new ozmBoneVertexTables(5);
    for (const auto& list : vertices.boneLists) {
        auto* table = new ozmArray<int32_t>(100);
        for (int32_t v : list)
            table->Add(v);
        tables->Add(table);
    }
    frame->boneTables = tables;
}

} // namespace

// values must hold vertexCount × floats entries, in the order position, normal, then texture
// pairs. Example: normal plus one texture set gives 3 + 3 + 2 = 8 floats per vertex. Colours come
// from a separate array of exactly one entry per vertex, and only when OZM_VF_COLOR is set.
ozmVertexBufferDX9* ozmMakeRecordVertexBuffer(const ozmVertexSetData& data)
{
    const int floats = ozmVertexFloatCount(data.format);
    const bool hasColour = (data.format & OZM_VF_COLOR) != 0;
    if (data.vertexCount < 0 || data.values.size() != static_cast<size_t>(data.vertexCount) * floats ||
        data.colors.size() != (hasColour ? static_cast<size_t>(data.vertexCount) : 0))
        return nullptr;
    auto* vb = new ozmVertexBufferDX9;
    // With zero vertices the buffer only carries the format and no data is set.
    if (data.vertexCount == 0) {
        vb->SetFormat(data.format, true);
        return vb;
    }
    if (!vb->SetData(data.format, data.vertexCount, nullptr, 0, 0)) {
        vb->Release(true);
        return nullptr;
    }
    const int sets = ozmTextureSetCount(data.format);
    for (int v = 0; v < data.vertexCount; ++v) {
        const float* in = data.values.data() + static_cast<size_t>(v) * floats;
        std::copy(in, in + 3, vb->At(vb->position, v));
        in += 3;
        if (data.format & OZM_VF_NORMAL) {
            std::copy(in, in + 3, vb->At(vb->normal, v));
            in += 3;
        }
        if (hasColour)
            *vb->At(vb->color, v) = data.colors[static_cast<size_t>(v)];
        for (int k = 0; k < sets; ++k, in += 2)
            std::copy(in, in + 2, vb->At(vb->texture[k], v));
    }
    vb->boneLists = data.boneLists;
    return vb;
}

// A frame without materials builds nothing and still succeeds.
bool ozmBuildNodeMeshes(ozmFrame* frame, const ozmVertexSetData& vertices, const ozmIndexListData& indices,
                        const ozmLoadMaterialSet& materials, const ozmSkinningData* skinning)
{
    if (materials.materials.empty())
        return true;
    // The source is a scratch buffer. It is released further down on every path after this point;
    // pieces get copies of it.
    ozmVertexBufferDX9* source = ozmMakeRecordVertexBuffer(vertices);
    if (!source)
        return false;
    const auto vertexCount = static_cast<uint32_t>(vertices.vertexCount);
    std::vector<Piece> pieces;
    bool ok = true;

    if (materials.materials.size() == 1) {
        // The whole list; a strip list's first index is not part of the strip.
        const size_t skip = indices.strip ? 1 : 0;
        // Every index is range-checked, including a strip list's skipped first index.
        if (indices.strip && indices.indices.size() < 2)
            ok = false;
        for (uint32_t i : indices.indices)
            ok = ok && i < vertexCount;
        // A list with nothing after the skip still adds an empty piece, so piece k keeps matching
        // material entry k.
        if (ok && indices.indices.size() > skip) {
            ozmIndexBuffer* ib =
                MakeIndexBuffer(indices.indices.data() + skip, indices.indices.size() - skip);
            ozmVertexBufferDX9* vb = ib ? static_cast<ozmVertexBufferDX9*>(source->Duplicate()) : nullptr;
            if (!ib || !vb) {
                if (ib)
                    ib->Release(true);
                ok = false;
            } else {
                Piece piece{MakeMesh(frame, vb, ib), 0, vertices.vertexCount};
                piece.mesh->strip = indices.strip;
                pieces.push_back(piece);
            }
        } else if (ok) {
            pieces.push_back({});
        }
    } else {
        size_t start = 0;
        int32_t base = 0;
        // The loop walks counts, not materials; material k is matched to piece k only if it
        // exists.
        for (size_t k = 0; ok && k < materials.counts.size(); ++k) {
            const int64_t triangles = materials.counts[k];
            // start never passes the list size, because it only grows by n values already checked
            // here, so the subtraction cannot wrap. Example: counts {2,1} over 9 indices gives
            // pieces [0,6) and [6,9).
            if (triangles < 0 || static_cast<uint64_t>(triangles) * 3 > indices.indices.size() - start) {
                ok = false;
                break;
            }
            const auto n = static_cast<size_t>(triangles) * 3;
            std::vector<uint32_t> piece(indices.indices.begin() + static_cast<ptrdiff_t>(start),
                                        indices.indices.begin() + static_cast<ptrdiff_t>(start + n));
            int64_t largest = -1;
            for (uint32_t& i : piece) {
                if (i >= vertexCount) {
                    ok = false;
                    break;
                }
                if (static_cast<int32_t>(i) < base) {
                    // The writer must store each material's vertices after the previous
                    // material's; an index before them cannot be drawn from this piece.
                    OZM_REPORT(kUnalignedMultiMaterial, OZM_CRITICAL);
                    ok = false;
                    break;
                }
                // Indices are rebased to the piece. Example: base 4 and indices {4,6,5} become
                // {0,2,1}, largest is 2, count is 3, and the next piece starts at base 7.
                i -= static_cast<uint32_t>(base);
                largest = std::max<int64_t>(largest, i);
            }
            if (!ok)
                break;
            start += n;
            // A zero-triangle entry becomes a meshless piece of zero vertices so that the entries
            // stay aligned.
            if (largest < 0) {
                pieces.push_back({nullptr, base, 0});
                continue;
            }
            const auto count = static_cast<int32_t>(largest + 1);
            auto* vb = new ozmVertexBufferDX9;
            ozmIndexBuffer* ib = MakeIndexBuffer(piece.data(), piece.size());
            if (!ib || !vb->SetData(source->format, count, nullptr, 0, 0)) {
                vb->Release(true);
                if (ib)
                    ib->Release(true);
                ok = false;
                break;
            }
            // The piece's vertices are copied out of the source; firstModelVertex remembers where
            // they began.
            source->CopyRangeTo(vb, true, base, count);
            vb->firstModelVertex = base;
            pieces.push_back({MakeMesh(frame, vb, ib), base, count});
            base += count;
        }
    }

    if (ok && skinning)
        ok = BuildSkins(*skinning, pieces, vertices.vertexCount);
    source->Release(true);
    // Any failure releases every mesh built so far; the frame gets neither meshes nor bone tables.
    if (!ok) {
        ReleasePieces(pieces);
        return false;
    }

    CopyBoneLists(frame, vertices);
    for (size_t k = 0; k < pieces.size(); ++k) {
        if (!pieces[k].mesh)
            continue;
        // Share gives the mesh a reference of its own, so the caller's reference on the material
        // is untouched.
        if (k < materials.materials.size() && materials.materials[k])
            pieces[k].mesh->SetMaterial(materials.materials[k]->Share(), false);
        frame->AddMesh(pieces[k].mesh); // the group takes the mesh's reference
    }
    return true;
}
