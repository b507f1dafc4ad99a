// Skinning palettes: a skinned mesh's vertices grouped by the bones that move them.
//
// A palette is a small set of bone frames and the vertices they move, each vertex with the
// same number of (bone slot, weight) influences. Build makes palettes from a loaded skin (per
// vertex: bone names and weights); ReduceInfluences keeps each vertex's strongest few,
// renormalised; PadInfluences evens out the influence counts; MergePalettes joins palettes
// while their bones fit under a matrix limit; ReorderVertices makes each palette one
// contiguous vertex range of the mesh, which the mesh draws as one range.
//
// The skinning object owns its palettes; bones are frames of the owner's hierarchy, not held
// (the frame tree outlives its meshes, and RebindBones moves them to another tree). The owner
// is the mesh, seen through ozmSkinOwner. Deform runs the skinning on the processor: it reads
// the untouched bind pose and writes a separate destination, so results never compound.
//
// The scratch remapping shared by the operations makes them non-re-entrant; main thread only.
#pragma once

#include "engine/core/ozmmatrix.h"

#include <cstdint>
#include <string>
#include <vector>

class ozmFrame;

// What the skinning needs of the mesh it belongs to.
class ozmSkinOwner {
public:
    virtual ~ozmSkinOwner() = default;
    virtual ozmFrame* GetSkinFrame() const = 0;
    virtual int32_t GetSkinVertexCount() const = 0;
    // The whole index buffer as one palette's primitive count: triangles of a list, indices
    // of a strip.
    virtual int32_t GetSkinPrimitiveCount() const = 0;
    // Moves vertex i to oldToNew[i] in the vertex buffer and rewrites the indices likewise.
    virtual bool RemapSkinVertices(const std::vector<int32_t>& oldToNew) = 0;
    virtual void MarkForPrepare() = 0;
};

// A loaded skin: per source vertex its number of influences, then flat lists of bone-name
// indices and weights in vertex order. A formatted skin gives every vertex fixedCount slots.
struct ozmSkinWeights {
    bool formatted = false;
    int32_t fixedCount = 0;
    std::vector<int32_t> influenceCounts;
    std::vector<int32_t> boneIndices;
    std::vector<float> weights;
};

struct ozmBonePalette {
    std::vector<ozmFrame*> bones; // null for an unresolved slot
    int32_t influences = 0;       // per vertex
    std::vector<int32_t> vertices;
    std::vector<float> weights;         // influences per vertex, in vertex order
    std::vector<int32_t> matrixIndices; // parallel to weights; -1 for an empty slot
    std::vector<int32_t> values;        // one per vertex, carried along
    int32_t primitiveCount = 0;

    // Nothing when vertex is already here; otherwise appends it with its influences.
    void AddVertex(int32_t vertex, const int32_t* indices, const float* vertexWeights, int32_t value);
    // The same without the membership test, for callers that know the vertex is new.
    void Append(int32_t vertex, const int32_t* indices, const float* vertexWeights, int32_t value);
    void Pad(int32_t n);
    bool Contains(int32_t vertex) const;
};

// Where the deformation reads and writes: positions (three floats) and optional normals,
// strideBytes apart.
struct ozmSkinStream {
    const float* positions = nullptr;
    const float* normals = nullptr;
    int32_t strideBytes = 12;
};
struct ozmSkinTarget {
    float* positions = nullptr;
    float* normals = nullptr;
    int32_t strideBytes = 12;
};

class ozmSkinning {
public:
    explicit ozmSkinning(ozmSkinOwner* owner = nullptr) : owner_(owner) {}
    ~ozmSkinning() { Clear(); }
    ozmSkinning(const ozmSkinning&) = delete;
    ozmSkinning& operator=(const ozmSkinning&) = delete;

    void Clear();
    bool Build(const std::vector<std::string>& boneNames, const ozmSkinWeights& skin,
               const std::vector<int32_t>* vertexRemap, ozmSkinOwner* ownerMesh);
    // Callers give each vertex once (Build and ReduceInfluences do).
    bool AddVertex(int32_t vertex, const std::vector<std::string>& boneNames,
                   const std::vector<int32_t>& indices, const std::vector<float>& weights, bool joinExisting);
    void ReduceInfluences(int32_t n, bool joinExisting);
    void PadInfluences(int32_t n);
    void MergePalettes(int32_t matrixLimit);
    bool ReorderVertices();
    bool CheckWeights(bool renormalise);
    int32_t GetMaxInfluences() const;
    bool UsesBone(const ozmFrame* frame) const;
    void RebindBones(ozmFrame* root, ozmSkinOwner* newOwner);
    // A copy for target (null for another mesh whose vertex count differs); with targetRoot
    // the copy's bones are rebound under it.
    ozmSkinning* Clone(ozmSkinOwner* target, ozmFrame* targetRoot) const;
    void MarkBones();

    // Processor skinning: for every palette vertex, the weighted sum of its bones' skin
    // matrices (or their inverses) applied to the source; a vertex of no palette is copied.
    // A null bone counts as identity; a zero weight sum keeps the source position.
    void Deform(const ozmSkinStream& source, ozmSkinTarget& target, int32_t vertexCount, bool withNormals,
                bool inverse) const;

    ozmSkinOwner* GetOwner() const { return owner_; }
    void SetOwner(ozmSkinOwner* owner) { owner_ = owner; }

    std::vector<ozmBonePalette*> palettes; // owned
    bool markBones = false;

private:
    bool TryMerge(ozmBonePalette& target, const ozmBonePalette& source, int32_t limit);
    ozmFrame* FindBone(const std::string& name, int line) const;

    ozmSkinOwner* owner_ = nullptr;
};
