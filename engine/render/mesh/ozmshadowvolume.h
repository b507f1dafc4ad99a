// Stencil shadow volumes and simple ground shadows: the two shadows a frame can keep.
//
// After a frame whose flag word has OZM_FRAME_CASTS_SHADOW is updated, its shadow volume is
// rebuilt for the default light, or, without a volume, its ground shadow is placed. A volume
// is the silhouette of its source mesh as seen along the light, pushed 100 units away from the
// light; the render queue draws it in its stencil pass (front faces increment, back faces
// decrement, then the shadowed pixels are darkened). A ground shadow is a mesh laid at the
// ground height under the frame. The program itself makes neither; they are built by whoever
// gives a frame one (Create), and the frame deletes them with itself.
#pragma once

#include "engine/core/ozmframe.h"
#include "engine/core/ozmmatrix.h"
#include "engine/core/ozmvector3.h"

#include <cstdint>
#include <utility>
#include <vector>

class ozmMesh;
class ozmMeshBase;
struct ozmLightDesc;

class ozmShadowVolume : public ozmFrameShadow {
public:
    struct Face {
        int32_t vertices[3] = {};
        int32_t neighbours[3] = {-1, -1, -1}; // across edge (k, k + 1)
        bool lit = false;
    };

    ozmShadowVolume() = default;
    ~ozmShadowVolume() override;
    ozmShadowVolume(const ozmShadowVolume&) = delete;
    ozmShadowVolume& operator=(const ozmShadowVolume&) = delete;

    // The faces of source's triangle list with their neighbours, and an empty volume mesh.
    // Holds one reference on source. False without a triangle list.
    bool Create(ozmMeshBase* source);
    // Rebuilds the volume for the light (none: the light manager's default light) and queues
    // it for the stencil pass with the frame's world matrix.
    void Rebuild(const ozmLightDesc* light, const ozmMatrix* world);
    void Refresh(ozmFrame* frame) override;

    ozmMeshBase* sourceMesh = nullptr; // one reference
    std::vector<std::pair<int32_t, int32_t>> edges;
    std::vector<int32_t> remap;
    std::vector<Face> faces;
    int32_t faceCount = 0;
    ozmMesh* volumeMesh = nullptr; // one reference
    ozmMesh* secondMesh = nullptr; // one reference; unused
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
};

class ozmGroundShadow : public ozmFrameShadow {
public:
    struct Ground {
        float height = 0.0f;
        ozmMatrix matrix;
    };

    ozmGroundShadow() = default;
    ~ozmGroundShadow() override;
    ozmGroundShadow(const ozmGroundShadow&) = delete;
    ozmGroundShadow& operator=(const ozmGroundShadow&) = delete;

    // Takes over the caller's reference to mesh.
    void Create(ozmFrame* owner, ozmMesh* mesh, const Ground& ground);
    void Refresh(ozmFrame* frame) override;

    ozmFrame* ownerFrame = nullptr;
    ozmMesh* shadowMesh = nullptr; // one reference
    ozmMatrix worldMatrix;
    ozmVector3 position;
    Ground ground;
};
