// What the scene graph asks of a drawable mesh.
//
// Frames hold meshes through mesh groups (ozmMeshGroup) and never see their buffers, materials
// or skinning directly: the rendering layer's mesh class derives from ozmSceneMesh and
// implements these operations. A mesh is reference counted like any engine object; a group
// keeps it as many times as the group itself is held.
//
// The links, the owning group and frame and the needs-prepare byte are kept here because the
// group and the frame maintain them.
#pragma once

#include "engine/core/ozmobject.h"

#include <cstdint>

class ozmBoundingBox;
class ozmFrame;
class ozmMeshGroup;

class ozmSceneMesh : public ozmObject {
public:
    ozmSceneMesh() = default;

    // A copy for another frame (frame may be null: the copy keeps no frame).
    virtual ozmSceneMesh* Clone(uint32_t flags, ozmFrame* frame) = 0;
    virtual bool Prepare() = 0;
    // Hands the mesh to the render queue; renderFlags is the frame's flag word.
    virtual bool Queue(uint32_t renderFlags) = 0;

    // Vertex positions of the system copy (three floats each, strideBytes apart); null when
    // there is no copy.
    virtual const float* GetPositions(int32_t* count, int32_t* strideBytes) const = 0;
    // The box of the mesh's vertices in its frame's space; false when it has none.
    virtual bool ComputeBoundingBox(ozmBoundingBox* out) = 0;

    // Skinning data: whether the mesh uses bone (a frame) in any palette; dropping the data;
    // rebinding every bone by name below root (null unbinds them).
    virtual bool HasSkinning() const = 0;
    virtual bool UsesBone(const ozmFrame* bone) const = 0;
    virtual void RemoveSkinning() = 0;
    virtual void RebindBones(ozmFrame* root) = 0;

    // Material comparison, appending another mesh's geometry, welding duplicate vertices.
    virtual bool HasSameMaterial(const ozmSceneMesh* other) const = 0;
    virtual bool AppendMesh(ozmSceneMesh* other) = 0;
    virtual void WeldVertices() = 0;

    virtual bool UnloadTextures() = 0;
    virtual bool ReloadTextures() = 0;
    virtual int32_t GetSystemMemorySize() const = 0;
    virtual int32_t GetVideoMemorySize() const = 0;

    ozmSceneMesh* prev = nullptr; // links in the group's list
    ozmSceneMesh* next = nullptr;
    ozmMeshGroup* group = nullptr;
    ozmFrame* frame = nullptr;
    uint8_t needsPrepare = 1;
};
