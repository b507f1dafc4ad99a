// Vertex morphing: targets of position and normal deltas, channels keyed by time that blend
// targets with weights, and the source vertex sets (the frame's meshes) they deform.
//
// A target holds one delta position and one delta normal for every vertex of every source,
// the sources concatenated in order. Build compacts each target to the vertices whose delta
// is at least 0.01 long and remembers which source each kept vertex belongs to; from then on
// Apply resets each source to its rest positions and adds the weighted deltas of the channel
// in effect at the given time. Targets whose size does not match the sources are dropped
// with a warning when building.
//
// The morph owns its targets and channels; the sources are the meshes' vertex data, not
// owned: the frame rebuilds the list whenever its meshes change. A copy (Clone) starts with
// no sources, since the copy's own frame fills them from its own meshes.
#pragma once

#include "engine/core/ozmframe.h"

#include <cstdint>
#include <vector>

// One set of vertices a morph deforms (a mesh's vertex buffer as the morph sees it).
class ozmMorphSource {
public:
    virtual ~ozmMorphSource() = default;
    virtual int32_t GetMorphVertexCount() const = 0;
    // Undeformed positions, three floats per vertex, contiguous.
    virtual const float* GetRestPositions() const = 0;
    // Positions to write (three floats each, strideBytes apart); null when they cannot be
    // reached. Every successful lock is followed by UnlockMorphPositions.
    virtual float* LockMorphPositions(int32_t* strideBytes) = 0;
    virtual void UnlockMorphPositions() = 0;
    // Lists of vertices that stand for one point (split by texture seams): after morphing all
    // of a list take the position of its first entry.
    virtual const std::vector<std::vector<int32_t>>* GetDuplicateLists() const { return nullptr; }
};

struct ozmMorphTarget {
    std::vector<float> deltas; // six floats per vertex: position delta, normal delta
    int32_t vertexCount = 0;
    std::vector<int32_t> kept;        // vertex indices over the concatenated sources
    std::vector<int32_t> sourceStart; // per source: first entry of kept
    std::vector<int32_t> sourceCount; // per source: number of entries of kept
};

struct ozmMorphChannel {
    float key = 0.0f;
    int32_t activeCount = 0;
    std::vector<int32_t> targets;
    std::vector<float> weights;
};

class ozmMorph : public ozmFrameMorph {
public:
    // At most this many (target, weight) pairs of a channel are blended.
    static constexpr int32_t kMaxBlend = 50;
    // Morph only the first source; on from the start.
    static bool firstSourceOnly;

    ozmMorph() = default;

    // Appends a target; positionDeltas and normalDeltas hold three floats per vertex
    // (normalDeltas may be null: zero normal deltas).
    void AddTarget(const float* positionDeltas, const float* normalDeltas, int32_t vertexCount);
    // Appends (target, weight) to the channel whose key equals key exactly, or to a new one.
    void AddChannelWeight(float key, int32_t targetIndex, float weight);
    void SortChannels();
    void Build() override;
    // Deforms the sources for time; nothing without channels, targets or sources.
    void Apply(float time) override;
    ozmMorphData* Clone() const override;

    void ClearSources() override { sources.clear(); }
    // A frame's mesh: its vertices when it is a morph source (the render layer's meshes are).
    void AddSource(ozmSceneMesh* mesh) override;
    void AddVertexSource(ozmMorphSource* source) { sources.push_back(source); }

    // The channel Apply uses at time (-1 without channels).
    int32_t ChooseChannel(float time) const;

    std::vector<ozmMorphSource*> sources; // not owned
    std::vector<ozmMorphTarget> targets;
    std::vector<ozmMorphChannel> channels;
    bool channelsSorted = false;
    bool built = false;

private:
    void Compact(ozmMorphTarget& target, int32_t sourceLimit);
    void ApplySource(int32_t s, int32_t offset, const ozmMorphChannel& channel);
};
