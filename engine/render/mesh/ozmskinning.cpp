/*
 * Builds and maintains skinning palettes: groups of mesh vertices that share one list of bone
 * frames. Each vertex holds a fixed number of slots, each a matrix index into its palette's bones
 * plus a weight. Build fills them from file weights, either as one fixed-width palette or vertex
 * by vertex through AddVertex, which joins a palette with exactly the same bones or starts a new
 * one. ReduceInfluences, PadInfluences and MergePalettes then trade slot width against palette
 * count, ReorderVertices groups the mesh's vertices by palette, and Deform blends each vertex's
 * bone matrices to move positions and normals.
 */
#include "engine/render/mesh/ozmskinning.h"

#include "engine/core/ozmerror.h"
#include "engine/core/ozmframe.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Weight sums within this distance of 1 pass CheckWeights unchanged.
constexpr float kWeightTolerance = 0.0001f;

// Positions of names in target's bones: exact mode needs as many bones as names, subset mode
// at least as many. Returns the number found; out gets -1 for a name not there.
int32_t ResolveBones(const ozmBonePalette& target, const std::vector<const char*>& names, bool exact,
                     std::vector<int32_t>& out)
{
    const auto wanted = static_cast<int32_t>(names.size());
    const auto have = static_cast<int32_t>(target.bones.size());
    out.assign(names.size(), -1);
    // In exact mode, names {a, b} against bones {b, a, c} return 0 at once; against {b, a} out
    // becomes {1, 0} and the result is 2.
    if (have < wanted || (exact && have != wanted))
        return 0;
    int32_t found = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        // A null or empty name stays -1 and is not counted, so such a list can never resolve
        // fully.
        if (!names[i] || !*names[i])
            continue;
        for (int32_t b = 0; b < have; ++b) {
            const ozmFrame* bone = target.bones[static_cast<size_t>(b)];
            // The first bone with the name wins.
            if (bone && std::strcmp(bone->GetName(), names[i]) == 0) {
                out[i] = b;
                ++found;
                break;
            }
        }
    }
    return found;
}

} // namespace

// ---- palettes -----------------------------------------------------------------------------

bool ozmBonePalette::Contains(int32_t vertex) const
{
    return std::find(vertices.begin(), vertices.end(), vertex) != vertices.end();
}

void ozmBonePalette::AddVertex(int32_t vertex, const int32_t* indices, const float* vertexWeights,
                               int32_t value)
{
    if (Contains(vertex))
        return;
    Append(vertex, indices, vertexWeights, value);
}

void ozmBonePalette::Append(int32_t vertex, const int32_t* indices, const float* vertexWeights, int32_t value)
{
    vertices.push_back(vertex);
    values.push_back(value);
    // Each vertex owns the run of influences entries starting at its list position times
    // influences, in both matrixIndices and weights; the caller must pass at least influences of
    // each.
    matrixIndices.insert(matrixIndices.end(), indices, indices + influences);
    weights.insert(weights.end(), vertexWeights, vertexWeights + influences);
}

void ozmBonePalette::Pad(int32_t n)
{
    // Padding only widens; a narrower n leaves the palette as it is.
    if (influences >= n)
        return;
    std::vector<float> w;
    std::vector<int32_t> m;
    w.reserve(vertices.size() * static_cast<size_t>(n));
    m.reserve(vertices.size() * static_cast<size_t>(n));
    // Two vertices at width 2, indices [a0 a1 b0 b1], padded to 3 become [a0 a1 -1 b0 b1 -1], and
    // each new weight is 0.
    for (size_t v = 0; v < vertices.size(); ++v) {
        for (int32_t k = 0; k < n; ++k) {
            const bool old = k < influences;
            w.push_back(old ? weights[v * static_cast<size_t>(influences) + static_cast<size_t>(k)] : 0.0f);
            m.push_back(old ? matrixIndices[v * static_cast<size_t>(influences) + static_cast<size_t>(k)]
                            : -1);
        }
    }
    weights = std::move(w);
    matrixIndices = std::move(m);
    influences = n;
}

// ---- the skinning object -----------------------------------------------------------------

void ozmSkinning::Clear()
{
    // The object owns its palettes and deletes them here.
    for (ozmBonePalette* p : palettes)
        delete p;
    palettes.clear();
}

ozmFrame* ozmSkinning::FindBone(const std::string& name, int line) const
{
    (void)line;
    ozmFrame* frame = owner_ ? owner_->GetSkinFrame() : nullptr;
    if (!frame)
        return nullptr;
    // Searches the whole tree from the root of the owner's skin frame.
    return frame->GetRoot()->FindByName(name.c_str());
}

bool ozmSkinning::Build(const std::vector<std::string>& boneNames, const ozmSkinWeights& skin,
                        const std::vector<int32_t>* vertexRemap, ozmSkinOwner* ownerMesh)
{
    owner_ = ownerMesh;
    const int32_t meshVertices = owner_ ? owner_->GetSkinVertexCount() : 0;
    ozmBonePalette* single = nullptr;
    // Formatted weights give every vertex the same width. There is one palette whose bones are
    // boneNames in order, so a file bone index is also the palette's matrix index. Any missing
    // bone fails the build, and the unique_ptr frees the half-built palette.
    if (skin.formatted) {
        ozmFrame* frame = owner_ ? owner_->GetSkinFrame() : nullptr;
        if (!frame) {
            OZM_REPORT(OZM_E_SKIN_BONE_NOT_FOUND, OZM_WARNING);
            return false;
        }
        auto palette = std::make_unique<ozmBonePalette>();
        palette->influences = std::max(skin.fixedCount, 1);
        for (const std::string& name : boneNames) {
            ozmFrame* bone = frame->GetRoot()->FindByName(name.c_str());
            if (!bone) {
                OZM_REPORT(OZM_E_SKIN_BONE_NOT_FOUND, OZM_WARNING);
                return false;
            }
            palette->bones.push_back(bone);
        }
        palette->primitiveCount = owner_->GetSkinPrimitiveCount();
        single = palette.release();
        palettes.push_back(single);
    }

    // A vertex goes into one palette only, even when the file lists it twice.
    std::vector<uint8_t> placed(static_cast<size_t>(std::max(meshVertices, 0)), 0);
    // Bone indices and weights are read in step, so the shorter list bounds both.
    const auto totalInfluences = std::min(skin.boneIndices.size(), skin.weights.size());
    size_t at = 0;
    bool badData = false;
    // Vertex v takes the next influenceCounts[v] entries from both lists; a negative count takes
    // none.
    for (size_t v = 0; v < skin.influenceCounts.size(); ++v) {
        const int32_t count = std::max(skin.influenceCounts[v], 0);
        if (at + static_cast<size_t>(count) > totalInfluences) {
            badData = true; // the lists end early: no further vertex has its influences
            break;
        }
        std::vector<int32_t> indices(skin.boneIndices.begin() + static_cast<ptrdiff_t>(at),
                                     skin.boneIndices.begin() + static_cast<ptrdiff_t>(at) + count);
        std::vector<float> weights(skin.weights.begin() + static_cast<ptrdiff_t>(at),
                                   skin.weights.begin() + static_cast<ptrdiff_t>(at) + count);
        at += static_cast<size_t>(count);
        // An index outside -1 up to the last bone name becomes -1, an empty slot.
        for (int32_t& index : indices)
            if (index < -1 || index >= static_cast<int32_t>(boneNames.size())) {
                index = -1;
                badData = true;
            }

        int32_t vertex = static_cast<int32_t>(v);
        // With a remap, file vertex v becomes mesh vertex (*vertexRemap)[v]; a v past the remap's
        // end is rejected.
        if (vertexRemap)
            vertex = v < vertexRemap->size() ? (*vertexRemap)[v] : -1;
        if (vertex < 0 || vertex >= meshVertices) {
            badData = true;
            continue;
        }
        // The first listing of a vertex wins; later listings are skipped without marking bad data.
        if (placed[static_cast<size_t>(vertex)])
            continue;

        if (single) {
            const int32_t n = single->influences;
            if (count > n) {
                // Keep the strongest n, renormalised, rather than letting the rest run into the
                // next vertex's slots.
                std::vector<int32_t> chosenIdx;
                std::vector<float> chosenW;
                float total = 0.0f;
                // With n = 2 and weights 0.5, 0.3, 0.2, the picks are 0.5 and 0.3, total 0.8,
                // stored as 0.625 and 0.375. Each pick is set to -1 so it is not chosen again, and
                // of equal weights the later one wins.
                for (int32_t k = 0; k < n; ++k) {
                    size_t best = 0;
                    for (size_t i = 1; i < weights.size(); ++i)
                        if (weights[i] >= weights[best])
                            best = i;
                    chosenIdx.push_back(indices[best]);
                    chosenW.push_back(weights[best]);
                    total += weights[best];
                    weights[best] = -1.0f;
                }
                if (total != 0.0f)
                    for (float& w : chosenW)
                        w /= total;
                indices = std::move(chosenIdx);
                weights = std::move(chosenW);
            }
            // A vertex with fewer influences than n gets empty slots with weight 0.
            indices.resize(static_cast<size_t>(n), -1);
            weights.resize(static_cast<size_t>(n), 0.0f);
            single->Append(vertex, indices.data(), weights.data(), 0);
            placed[static_cast<size_t>(vertex)] = 1;
        } else if (AddVertex(vertex, boneNames, indices, weights, true)) {
            placed[static_cast<size_t>(vertex)] = 1;
        }
    }
    // Bad data is reported once as a warning; the build still succeeds with what it could read.
    if (badData)
        OZM_REPORT(OZM_E_SKINNING_REFERENCE_NOT_FOUND, OZM_WARNING);
    if (markBones)
        MarkBones();
    return true;
}

bool ozmSkinning::AddVertex(int32_t vertex, const std::vector<std::string>& boneNames,
                            const std::vector<int32_t>& indices, const std::vector<float>& weights,
                            bool joinExisting)
{
    // The same bone twice in one vertex would take two matrix slots: fold them into one.
    std::vector<int32_t> idx;
    std::vector<float> w;
    // Indices {2, 2, 5} with weights {0.3, 0.2, 0.5} fold to {2, 5} with {0.5, 0.5}. Out-of-range
    // indices become -1, and each -1 entry is kept on its own, not folded.
    for (size_t i = 0; i < indices.size() && i < weights.size(); ++i) {
        const int32_t b =
            indices[i] >= 0 && indices[i] < static_cast<int32_t>(boneNames.size()) ? indices[i] : -1;
        auto same = b >= 0 ? std::find(idx.begin(), idx.end(), b) : idx.end();
        if (same != idx.end()) {
            w[static_cast<size_t>(same - idx.begin())] += weights[i];
        } else {
            idx.push_back(b);
            w.push_back(weights[i]);
        }
    }
    std::vector<const char*> names;
    for (int32_t b : idx)
        names.push_back(b >= 0 ? boneNames[static_cast<size_t>(b)].c_str() : nullptr);

    if (joinExisting) {
        std::vector<int32_t> resolved;
        for (ozmBonePalette* palette : palettes) {
            // Joins only a palette with exactly these bones, in any order, and the same width;
            // resolved then maps each slot to that palette's bone position. A vertex with an empty
            // slot has a null name and never joins.
            if (ResolveBones(*palette, names, true, resolved) != static_cast<int32_t>(names.size()))
                continue;
            if (palette->influences != static_cast<int32_t>(resolved.size()))
                continue;
            palette->Append(vertex, resolved.data(), w.data(), 0);
            return true;
        }
    }

    if (!owner_) {
        OZM_REPORT(OZM_E_SKIN_BONE_NOT_FOUND, OZM_WARNING);
        return false;
    }
    ozmFrame* frame = owner_->GetSkinFrame();
    if (!frame) {
        OZM_REPORT(OZM_E_SKIN_BONE_NOT_FOUND, OZM_WARNING);
        return false;
    }
    // A new palette lists the bones in slot order, null for an empty slot, so slot i uses matrix
    // i.
    auto palette = std::make_unique<ozmBonePalette>();
    std::vector<int32_t> positions;
    for (size_t i = 0; i < names.size(); ++i) {
        ozmFrame* bone = nullptr;
        if (names[i]) {
            bone = frame->GetRoot()->FindByName(names[i]);
            if (!bone) {
                OZM_REPORT(OZM_E_SKIN_BONE_NOT_FOUND, OZM_WARNING);
                return false;
            }
        }
        palette->bones.push_back(bone);
        positions.push_back(static_cast<int32_t>(i));
    }
    // The width is the count after folding, so palettes made here can differ in width.
    palette->influences = static_cast<int32_t>(w.size());
    palette->Append(vertex, positions.data(), w.data(), 0);
    palettes.push_back(palette.release());
    return true;
}

void ozmSkinning::ReduceInfluences(int32_t n, bool joinExisting)
{
    n = std::max(n, 1);
    // Palettes are rebuilt into a temporary object; those already at most n wide move across
    // unchanged.
    ozmSkinning reduced(owner_);
    bool zeroTotal = false;
    for (ozmBonePalette* palette : palettes) {
        if (palette->influences <= n) {
            reduced.palettes.push_back(palette);
            continue;
        }
        std::vector<std::string> names;
        // Matrix indices are positions in this palette's bones, so these names let AddVertex turn
        // the kept slots back into bone names.
        for (ozmFrame* bone : palette->bones)
            names.emplace_back(bone ? bone->GetName() : "");
        const auto m = static_cast<size_t>(palette->influences);
        for (size_t v = 0; v < palette->vertices.size(); ++v) {
            std::vector<float> w(palette->weights.begin() + static_cast<ptrdiff_t>(v * m),
                                 palette->weights.begin() + static_cast<ptrdiff_t>((v + 1) * m));
            std::vector<int32_t> chosenIdx;
            std::vector<float> chosenW;
            float total = 0.0f;
            // Keeps the n heaviest of the vertex's m slots, renormalised below to sum 1.
            for (int32_t k = 0; k < n; ++k) {
                size_t best = 0;
                for (size_t i = 1; i < m; ++i)
                    if (w[i] >= w[best]) // a later equal weight wins
                        best = i;
                chosenIdx.push_back(palette->matrixIndices[v * m + best]);
                chosenW.push_back(w[best]);
                total += w[best];
                w[best] = -1.0f;
            }
            if (total != 0.0f) {
                for (float& x : chosenW)
                    x /= total;
            } else {
                zeroTotal = true; // left as it is; CheckWeights will refuse it
            }
            // With joinExisting the vertex may join a palette already moved across or one made for
            // an earlier vertex.
            reduced.AddVertex(palette->vertices[v], names, chosenIdx, chosenW, joinExisting);
        }
        // The old palette is freed once all its vertices have been copied out.
        delete palette;
    }
    palettes = std::move(reduced.palettes);
    // Cleared so the temporary object no longer holds the palettes now kept here.
    reduced.palettes.clear();
    if (zeroTotal)
        OZM_REPORT(OZM_E_SKINNING_REFERENCE_NOT_FOUND, OZM_WARNING);
    if (owner_)
        owner_->MarkForPrepare();
}

void ozmSkinning::PadInfluences(int32_t n)
{
    // Pad never narrows, so palettes wider than n keep their width.
    for (ozmBonePalette* palette : palettes)
        palette->Pad(std::max(n, 1));
}

bool ozmSkinning::TryMerge(ozmBonePalette& target, const ozmBonePalette& source, int32_t limit)
{
    // Looked up whatever the target's size, so a bone the target already holds is never
    // added a second time.
    std::vector<int32_t> remap(source.bones.size(), -1);
    int32_t found = 0;
    for (size_t i = 0; i < source.bones.size(); ++i) {
        const ozmFrame* bone = source.bones[i];
        for (size_t b = 0; b < target.bones.size(); ++b) {
            const ozmFrame* other = target.bones[b];
            // A source bone matches a target bone by pointer or by name; a null bone never matches
            // and is always added.
            if (bone && other && (other == bone || std::strcmp(other->GetName(), bone->GetName()) == 0)) {
                remap[i] = static_cast<int32_t>(b);
                ++found;
                break;
            }
        }
    }
    // Example: a target with 20 bones and a source with 10, of which 4 match, need 10 - 4 + 20 =
    // 26 matrices. A limit of 26 accepts; a limit of 25 refuses and leaves the target untouched.
    if (static_cast<int32_t>(source.bones.size()) - found + static_cast<int32_t>(target.bones.size()) > limit)
        return false;
    for (size_t i = 0; i < source.bones.size(); ++i) {
        if (remap[i] >= 0)
            continue;
        remap[i] = static_cast<int32_t>(target.bones.size());
        target.bones.push_back(source.bones[i]);
    }
    // Both are brought to the wider width; the source is padded in a copy so it stays unchanged.
    const int32_t n = std::max(target.influences, source.influences);
    target.Pad(n);
    ozmBonePalette padded = source;
    padded.Pad(n);
    for (size_t v = 0; v < padded.vertices.size(); ++v) {
        std::vector<int32_t> idx(static_cast<size_t>(n));
        for (int32_t k = 0; k < n; ++k) {
            const int32_t old = padded.matrixIndices[v * static_cast<size_t>(n) + static_cast<size_t>(k)];
            // Each slot's matrix index moves to the matching target position; an empty or
            // out-of-range index stays -1.
            idx[static_cast<size_t>(k)] =
                old >= 0 && old < static_cast<int32_t>(remap.size()) ? remap[static_cast<size_t>(old)] : -1;
        }
        // A vertex belongs to one palette only, so the two never share one.
        target.Append(padded.vertices[v], idx.data(), &padded.weights[v * static_cast<size_t>(n)],
                      padded.values[v]);
    }
    // The merged palette draws the primitives of both.
    target.primitiveCount += source.primitiveCount;
    return true;
}

void ozmSkinning::MergePalettes(int32_t matrixLimit)
{
    if (palettes.empty())
        return;
    if (palettes.size() == 1 && static_cast<int32_t>(palettes[0]->bones.size()) <= matrixLimit) {
        // A palette of its own draws the whole mesh, however it was built.
        if (owner_)
            palettes[0]->primitiveCount = owner_->GetSkinPrimitiveCount();
        return;
    }
    std::vector<ozmBonePalette*> merged;
    // First fit: each palette joins the first merged palette that can take its new bones within
    // matrixLimit, or else starts a new one, so the result depends on palette order. A palette
    // over the limit on its own is kept as it is.
    for (ozmBonePalette* palette : palettes) {
        bool taken = false;
        for (ozmBonePalette* target : merged) {
            if (TryMerge(*target, *palette, matrixLimit)) {
                taken = true;
                break;
            }
        }
        if (taken)
            delete palette;
        else
            merged.push_back(palette);
    }
    palettes = std::move(merged);
    if (owner_) {
        owner_->MarkForPrepare();
        // A single remaining palette draws the whole mesh.
        if (palettes.size() == 1)
            palettes[0]->primitiveCount = owner_->GetSkinPrimitiveCount();
    }
}

bool ozmSkinning::ReorderVertices()
{
    if (!owner_)
        return false;
    const int32_t n = owner_->GetSkinVertexCount();
    // map[old] gives the new index of each mesh vertex.
    std::vector<int32_t> map(static_cast<size_t>(std::max(n, 0)), -1);
    int32_t next = 0;
    // Palettes {5, 2} and {7} on 8 vertices map 5 to 0, 2 to 1 and 7 to 2, then the rest in old
    // order: 0 to 3, 1 to 4, 3 to 5, 4 to 6, 6 to 7. Palette entries are rewritten to the new
    // numbers as they go.
    for (ozmBonePalette* palette : palettes) {
        for (int32_t& vertex : palette->vertices) {
            // Out-of-range entries are left as they are and take no new number.
            if (vertex < 0 || vertex >= n)
                continue;
            int32_t& slot = map[static_cast<size_t>(vertex)];
            if (slot < 0)
                slot = next++;
            vertex = slot;
        }
    }
    for (int32_t& slot : map)
        if (slot < 0)
            slot = next++;
    // The owner reorders its vertex data, and the skin frame its bone vertex indices, by the same
    // map; the frame's box is then reset.
    owner_->RemapSkinVertices(map);
    if (ozmFrame* frame = owner_->GetSkinFrame()) {
        frame->RemapBoneVertexIndices(map.data(), n, 0, n, false);
        frame->box.Reset();
    }
    owner_->MarkForPrepare();
    return true;
}

bool ozmSkinning::CheckWeights(bool renormalise)
{
    bool ok = true;
    for (ozmBonePalette* palette : palettes) {
        const auto m = static_cast<size_t>(palette->influences);
        for (size_t v = 0; v < palette->vertices.size(); ++v) {
            float* w = palette->weights.data() + v * m;
            float sum = 0.0f;
            for (size_t k = 0; k < m; ++k)
                sum += w[k];
            if (sum >= 1.0f - kWeightTolerance && sum <= 1.0f + kWeightTolerance)
                continue;
            // A zero sum cannot be renormalised and, like any sum out of tolerance without
            // renormalise, makes the result false. Renormalised vertices do not, so weights 0.25
            // and 0.25 become 0.5 and 0.5 and still pass.
            if (sum == 0.0f || !renormalise) {
                ok = false;
                continue;
            }
            for (size_t k = 0; k < m; ++k)
                w[k] /= sum;
        }
    }
    return ok;
}

int32_t ozmSkinning::GetMaxInfluences() const
{
    // 0 when there are no palettes.
    int32_t most = 0;
    for (const ozmBonePalette* palette : palettes)
        most = std::max(most, palette->influences);
    return most;
}

bool ozmSkinning::UsesBone(const ozmFrame* frame) const
{
    for (const ozmBonePalette* palette : palettes)
        if (std::find(palette->bones.begin(), palette->bones.end(), frame) != palette->bones.end())
            return true;
    return false;
}

void ozmSkinning::RebindBones(ozmFrame* root, ozmSkinOwner* newOwner)
{
    for (ozmBonePalette* palette : palettes) {
        for (ozmFrame*& bone : palette->bones) {
            // A null root unbinds every bone. Otherwise each bone is replaced by the same-named
            // frame under root, and a name not found there keeps the old pointer.
            if (!root) {
                bone = nullptr;
            } else if (bone) {
                ozmFrame* found = root->FindByName(bone->GetName());
                if (found && found != bone)
                    bone = found;
            }
        }
    }
    owner_ = newOwner;
}

ozmSkinning* ozmSkinning::Clone(ozmSkinOwner* target, ozmFrame* targetRoot) const
{
    // Returns null when a different target has a different vertex count from the current owner.
    if (target && target != owner_ && owner_ && target->GetSkinVertexCount() != owner_->GetSkinVertexCount())
        return nullptr;
    // The copy is new and belongs to the caller; every palette is copied whole.
    auto* copy = new ozmSkinning(target);
    copy->markBones = markBones;
    for (const ozmBonePalette* palette : palettes)
        copy->palettes.push_back(new ozmBonePalette(*palette));
    // Bones are rebound only for a different target with a root given; otherwise the copy uses the
    // same bone frames.
    if (target != owner_ && targetRoot)
        copy->RebindBones(targetRoot, target);
    return copy;
}

void ozmSkinning::MarkBones()
{
    for (ozmBonePalette* palette : palettes)
        for (ozmFrame* bone : palette->bones)
            if (bone)
                bone->skinBone = true;
}

void ozmSkinning::Deform(const ozmSkinStream& source, ozmSkinTarget& target, int32_t vertexCount,
                         bool withNormals, bool inverse) const
{
    if (!source.positions || !target.positions || vertexCount <= 0)
        return;
    const bool normals = withNormals && source.normals && target.normals;
    // Vertices lie strideBytes apart in each stream from its base; a position or normal is three
    // floats.
    auto srcAt = [&](const float* base, int32_t v) {
        return reinterpret_cast<const float*>(reinterpret_cast<const char*>(base) +
                                              static_cast<ptrdiff_t>(v) * source.strideBytes);
    };
    auto dstAt = [&](float* base, int32_t v) {
        return reinterpret_cast<float*>(reinterpret_cast<char*>(base) +
                                        static_cast<ptrdiff_t>(v) * target.strideBytes);
    };

    // Vertices of no palette keep their source values.
    if (source.positions != target.positions) {
        // When deforming in place, uncovered vertices already hold their source values, so copying
        // is needed only between different buffers.
        std::vector<uint8_t> covered(static_cast<size_t>(vertexCount), 0);
        for (const ozmBonePalette* palette : palettes)
            for (int32_t v : palette->vertices)
                if (v >= 0 && v < vertexCount)
                    covered[static_cast<size_t>(v)] = 1;
        for (int32_t v = 0; v < vertexCount; ++v) {
            if (covered[static_cast<size_t>(v)])
                continue;
            std::memcpy(dstAt(target.positions, v), srcAt(source.positions, v), 12);
            if (normals)
                std::memcpy(dstAt(target.normals, v), srcAt(source.normals, v), 12);
        }
    }

    // Per palette, each bone's matrix as 12 floats (three rotation rows, then translation);
    // a vertex blends its bones' matrices by weight and transforms once.
    std::vector<float> matrices;
    static const float kIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (const ozmBonePalette* palette : palettes) {
        const int32_t boneCount = static_cast<int32_t>(palette->bones.size());
        // One entry past the bones holds the identity, for slots that point nowhere.
        matrices.assign(static_cast<size_t>(boneCount + 1) * 12, 0.0f);
        for (int32_t b = 0; b <= boneCount; ++b) {
            float* out = &matrices[static_cast<size_t>(b) * 12];
            const ozmFrame* bone = b < boneCount ? palette->bones[static_cast<size_t>(b)] : nullptr;
            if (!bone) { // an unbound bone or an empty slot (the last entry) moves nothing
                std::memcpy(out, kIdentity, sizeof kIdentity);
                continue;
            }
            const ozmMatrix m = inverse ? bone->skinMatrix.Inverse() : bone->skinMatrix;
            // Rows 0 to 2 of the bone matrix give rotation, row 3 translation, first three columns
            // each; with inverse set the bone's matrix is inverted first.
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c)
                    out[r * 3 + c] = m(r, c);
        }
        const auto m = static_cast<size_t>(palette->influences);
        for (size_t i = 0; i < palette->vertices.size(); ++i) {
            const int32_t v = palette->vertices[i];
            if (v < 0 || v >= vertexCount)
                continue;
            const float* w = palette->weights.data() + i * m;
            const int32_t* idx = palette->matrixIndices.data() + i * m;
            float blend[12] = {};
            float sum = 0.0f;
            for (size_t k = 0; k < m; ++k) {
                const float weight = w[k];
                // A zero-weight slot adds nothing, including an empty padded slot.
                if (weight == 0.0f)
                    continue;
                sum += weight;
                // An index out of range uses the identity entry.
                const int32_t slot = idx[k] >= 0 && idx[k] < boneCount ? idx[k] : boneCount;
                const float* a = &matrices[static_cast<size_t>(slot) * 12];
                for (int j = 0; j < 12; ++j)
                    blend[j] += weight * a[j];
            }
            const float* p = srcAt(source.positions, v);
            float* out = dstAt(target.positions, v);
            if (sum == 0.0f) {
                // No weighted influence: the source stands.
                const float px = p[0], py = p[1], pz = p[2];
                out[0] = px;
                out[1] = py;
                out[2] = pz;
                if (normals) {
                    const float* n = srcAt(source.normals, v);
                    const float nx = n[0], ny = n[1], nz = n[2];
                    float* on = dstAt(target.normals, v);
                    on[0] = nx;
                    on[1] = ny;
                    on[2] = nz;
                }
                continue;
            }
            // Dividing by the weight sum averages the blend: slots weighted 0.3 and 0.3 sum to
            // 0.6, and the result is scaled by 1/0.6, as if the weights were 0.5 and 0.5.
            const float r = sum == 1.0f ? 1.0f : 1.0f / sum;
            // Source values are read into locals before the output is written, so source and
            // target may be the same buffer.
            const float px = p[0], py = p[1], pz = p[2];
            float nx = 0.0f, ny = 0.0f, nz = 0.0f;
            if (normals) {
                const float* n = srcAt(source.normals, v);
                nx = n[0];
                ny = n[1];
                nz = n[2];
            }
            // Row-vector transform: the point times the blended rotation rows, plus the
            // translation row.
            out[0] = (px * blend[0] + py * blend[3] + pz * blend[6] + blend[9]) * r;
            out[1] = (px * blend[1] + py * blend[4] + pz * blend[7] + blend[10]) * r;
            out[2] = (px * blend[2] + py * blend[5] + pz * blend[8] + blend[11]) * r;
            if (normals) {
                // Rotation only; the weight sum is not divided out of normals.
                float* on = dstAt(target.normals, v);
                on[0] = nx * blend[0] + ny * blend[3] + nz * blend[6];
                on[1] = nx * blend[1] + ny * blend[4] + nz * blend[7];
                on[2] = nx * blend[2] + ny * blend[5] + nz * blend[8];
            }
        }
    }
}
