// A scene-graph frame: a named, animated transform with a parent, children and mesh groups.
//
// Frames form trees through parent, first-child and next-sibling links. A child is held as
// many times as its parent: AddChild raises the child to the parent's count, AddRef passes
// on to the animation set, every mesh group and every child, and Release releases them once
// each; so whoever holds the top frame k times holds the whole tree k times, and the tree is
// freed as a whole when the last holder lets go. Frames are made with NewFrameArray(1), which
// records them in the allocation registry; Release to 0 unregisters and destroys them.
//
// Once per rendered frame the tree's owner calls Update on the top frame with a placement
// matrix: each frame advances or inherits its clock, evaluates its tracks into the local
// matrix, builds its world and skin matrices, queues the meshes of its current group, updates
// its children and refreshes its shadow. The animation state itself lives in ozmAnimObject.
//
// Walks loop over sibling chains and recurse only into children, so wide trees cost no stack.
// Main thread only; updates of different trees must not run at the same time.
#pragma once

#include "engine/core/ozmanimobject.h"
#include "engine/core/ozmboundingbox.h"
#include "engine/core/ozmframerecords.h"
#include "engine/core/ozmmeshgroup.h"

#include <cstdint>
#include <string>

class ozmFile;
class ozmFrame;

// Bits of the frame's flag word.
constexpr uint32_t OZM_FRAME_PLAYS = 0x1;     // runs its own clip clock
constexpr uint32_t OZM_FRAME_HIDDEN = 0x2;    // meshes not queued
constexpr uint32_t OZM_FRAME_HIDE_TREE = 0x4; // hidden with its descendants
constexpr uint32_t OZM_FRAME_POINTS = 0x8;    // meshes drawn as points (so is 0x10: OZM_FRAME_POINT_BITS)
constexpr uint32_t OZM_FRAME_WIREFRAME = 0x20;
constexpr uint32_t OZM_FRAME_CASTS_SHADOW = 0x80;
constexpr uint32_t OZM_FRAME_HOLD_TIME = 0x200;    // clock held (so is 0x400: OZM_FRAME_HOLD_TIME_BITS)
constexpr uint32_t OZM_FRAME_FROZEN = 0x800;       // no clock, evaluation or matrices for this frame
constexpr uint32_t OZM_FRAME_FREEZE_TREE = 0x1000; // the same for its descendants too
constexpr uint32_t OZM_FRAME_DEPTH_CULL = 0x4000;
constexpr uint32_t OZM_FRAME_MIRRORED = 0x10000;
constexpr uint32_t OZM_FRAME_HIDDEN_TREE = 0x20000; // hidden, passed on to every descendant
constexpr uint32_t OZM_FRAME_HIDDEN_BY_PARENT = 0x40000;
constexpr uint32_t OZM_FRAME_HOLD_TIME_IF_TOP = 0x80000; // clock held; a child's update clears it first
constexpr uint32_t OZM_FRAME_FROZEN_BY_PARENT = 0x100000;
constexpr uint32_t OZM_FRAME_EVALUATING_POSE = 0x400000; // ozmFile::EvaluatePose running: nothing queued
constexpr uint32_t OZM_FRAME_RESETTING_POSE = 0x800000;  // ozmFile::ResetPose running: nothing queued
// Bits with one meaning between them.
constexpr uint32_t OZM_FRAME_POINT_BITS = OZM_FRAME_POINTS | 0x10;
constexpr uint32_t OZM_FRAME_HOLD_TIME_BITS = OZM_FRAME_HOLD_TIME | 0x400 | OZM_FRAME_HOLD_TIME_IF_TOP;
constexpr uint32_t OZM_FRAME_POSING_BITS = OZM_FRAME_EVALUATING_POSE | OZM_FRAME_RESETTING_POSE;
constexpr uint32_t OZM_FRAME_REPREPARE_BITS = 0x2078; // setting any marks the meshes
constexpr uint32_t OZM_FRAME_NO_QUEUE_BITS = 0x2 | 0x4 | 0x20000 | 0x40000;
constexpr uint32_t OZM_CLONE_DEEP_ANIMATION = 0x10;

// A shadow a frame keeps (ground shadow or shadow volume); the render layer implements it.
class ozmFrameShadow {
public:
    virtual ~ozmFrameShadow() = default;
    // Rebuilds or places the shadow after the frame's subtree was updated.
    virtual void Refresh(ozmFrame* frame) = 0;
};

// What the frame needs of the morph data it owns (the render layer's morph class): its list
// of source meshes rebuilt after the meshes changed, and the blend applied at a time.
class ozmFrameMorph : public ozmMorphData {
public:
    virtual void ClearSources() = 0;
    virtual void AddSource(ozmSceneMesh* mesh) = 0;
    virtual void Build() = 0;
    virtual void Apply(float time) = 0;
};

using ozmFrameCallback = uint32_t (*)(ozmFrame* frame, void* arg);
using ozmMeshCallback = uint32_t (*)(ozmSceneMesh* mesh, void* arg);

class ozmFrame : public ozmAnimObject {
public:
    ozmFrame();
    ~ozmFrame() override;

    int AddRef(int n) override;
    int Release(bool destroy) override;

    // Hierarchy.
    ozmFrame* GetParent() const { return parent; }
    ozmFrame* GetRoot();
    ozmFrame* GetChild(int index) const;
    ozmFrame* GetLastSibling();
    bool IsAncestorOf(const ozmFrame* frame) const; // strictly above frame
    bool AddChild(ozmFrame* child);
    bool AddSibling(ozmFrame* frame, bool relink);
    bool RemoveChild(ozmFrame* child, bool adoptGrandchildren);
    bool SetParent(ozmFrame* newParent, bool relink);

    // Names and look-ups (exact, case-sensitive).
    void SetName(const char* text) { name = text ? text : ""; }
    const char* GetName() const { return name.c_str(); }
    bool HasName(const char* text) const { return text && name == text; }
    // This frame, its subtree, then its following siblings and their subtrees.
    ozmFrame* FindByName(const char* text);
    bool IsBone() const;
    ozmFrame* GetRootBone();
    float* TransformToWorld(float* point) const;
    float* TransformToWorld(float* out, const float* in) const;

    // Walks. A callback result of 0xFFFFFFFF skips the frame's children; any other non-zero
    // result ends the walk and is returned.
    uint32_t ForEachFrame(ozmFrameCallback callback, void* arg, bool siblings, bool children);
    uint32_t ForEachMesh(ozmMeshCallback callback, void* arg, bool siblings, bool children);

    // Mesh groups.
    bool SelectMeshGroup(int index, bool create);
    ozmSceneMesh* GetMesh(int index) const;
    bool AddMesh(ozmSceneMesh* mesh);
    bool RemoveMesh(ozmSceneMesh* mesh, bool release);
    bool RemoveMeshAt(int index, bool release);
    bool RemoveMeshGroup(ozmMeshGroup* group, bool release);
    bool MergeMeshesByMaterial();
    bool ComputeMeshesBox(ozmBoundingBox* out);
    bool IsInView() const;

    // Animation control.
    void PlayAnimation(const ozmAnimParams* params, float blendTime);
    void PlayAnimationWithFlags(const ozmAnimParams* params, uint32_t flags, float blendTime);
    void SetAnimation(int track, bool recursive, bool siblings, bool force);
    void SetBlendTrack(int track, bool recursive, bool siblings, bool force);
    void SetBlendAnimation(const ozmAnimParams* params, float factor);
    void SetBlendFactor(float factor);
    void SetBlendTime(float duration);
    void SetTime(float t);
    void ClearTracks(bool recursive, bool siblings, bool force);
    void ClearAnimation();
    void SetFlags(uint32_t word);
    void SetVisible(bool visible, bool recursive);
    void EnableAnimation(bool enable, bool withDescendants);
    int32_t GetAnimationDataSize() const;

    // Per-frame update of this frame, its subtree and its following siblings; false at the
    // first mesh that could not be queued.
    bool Update(const ozmMatrix* parentWorld);

    // Copies, under newParent (may be null). Flag 0x10 copies the animation sets instead of
    // sharing them; the flags also go to the mesh copies.
    ozmFrame* CloneTree(ozmFrame* newParent, uint32_t flags, bool siblings, bool children);
    ozmFrame* CreateCameraFrames(const float* eye, const float* target, int index);

    // Bone vertex tables.
    ozmBoneVertexTables* CopyBoneVertexTables() const { return ::CopyBoneVertexTables(boneTables); }
    void FreeBoneVertexTables() { ::FreeBoneVertexTables(boneTables); }
    void RemapBoneVertexIndices(const int32_t* map, int32_t mapLength, int32_t first, int32_t count,
                                bool addFirst)
    {
        ::RemapBoneVertexIndices(boneTables, map, mapLength, first, count, addFirst);
    }

    std::string name;
    ozmFrameShadow* groundShadow = nullptr; // owned
    ozmFrameShadow* shadowVolume = nullptr; // owned
    int32_t currentGroupIndex = 0;
    ozmMeshGroup* currentGroup = nullptr;
    ozmMeshGroupList meshGroups;
    ozmFile* ownerFile = nullptr;
    ozmFrame* parent = nullptr;
    ozmFrame* firstChild = nullptr;
    ozmFrame* nextSibling = nullptr;
    ozmBoundingBox box;
    bool meshesChanged = false;
    ozmEdgeRecord edgeRecord;
    ozmEdgeList edgeList;
    bool motionExtraction = false;
    bool animationChanged = false;
    ozmMotionRecord* motion = nullptr;         // owned
    ozmBoneVertexTables* boneTables = nullptr; // owned
    ozmDeformRecord* deformation = nullptr;    // owned
    bool skinBone = false;                     // set by the skinning code for the frames its palettes use

private:
    void SelectTrack(int track);
    void SetAnimationOne(int track, bool recursive, bool force);
    void SetBlendTrackOne(int track, bool recursive, bool force);
    void ClearTracksOne(bool recursive, bool force);
    bool UpdateOne(const ozmMatrix* parentWorld);
    void RefreshMorph();
    void BuildLocalMatrix();
    ozmFrame* CloneOne(ozmFrame* newParent, uint32_t flags) const;
    // Drops the skinning of every mesh of the whole hierarchy that uses a frame of removed.
    void StripSkinningOf(ozmFrame* removed);
    void UnlinkChild(ozmFrame* child);
};

// A block of n frames registered in the allocation registry; null for n < 1.
ozmFrame* NewFrameArray(int n);
