// Meshes: the engine's drawable.
//
// A mesh holds a vertex buffer, an index buffer and a material (each held as many times as
// the mesh itself), optionally skinning palettes and an effect binding, and hangs under a
// frame through a mesh group. Every frame update queues the meshes of the frame's current
// group: Queue prepares a changed mesh (render bucket, draw kind, render type, device buffers,
// draw ranges), computes its transform and hands it to the render queue, which later calls
// Draw. Draw sets the cull mode and lighting and draws, per palette range for a skinned mesh.
//
// Skinned meshes are blended by the device where it can: the mesh's palettes merged into one of
// every bone, loaded as world matrices 0 to n-1, the bind pose drawn with each vertex's weights
// and index bytes into it. Otherwise they are deformed on the processor (always with the
// software-skinning setting on; without it for a device that blends no vertices): each draw
// reads the untouched bind pose from the system copy and writes the destination stream, then
// draws with an identity world matrix, so deformation never compounds. An effect draws each
// palette range with its bones' matrices, and palettes too large for the device are blended
// range by range by vertex processing into pretransformed vertices. The system copies are
// always kept, so a device reset can rebuild every device buffer.
//
// The mesh is also the morph data's vertex source (the morph writes the system copy, the mesh
// uploads it) and the skinning's owner. Main thread only.
#pragma once

#include "engine/core/ozmmorph.h"
#include "engine/core/ozmscenemesh.h"
#include "engine/render/draw/ozmdeviceoptions.h"
#include "engine/render/draw/ozmrenderitem.h"
#include "engine/render/draw/ozmresourceregistry.h"
#include "engine/render/material/ozmmaterial.h"
#include "engine/render/mesh/ozmmeshgeometry.h"
#include "engine/render/mesh/ozmskinning.h"

#include <cstdint>
#include <vector>

class ozmIndexBuffer;
class ozmMaterial;
class ozmEffect;
class ozmEffectList;
class ozmRendererDX9;
class ozmVertexBufferDX9;

// Engine settings the meshes read.
class ozmLightManager;

struct ozmMeshSettings {
    // Deform every skinned mesh on the processor, even where the device blends (read when a
    // mesh's skin is applied and when the mesh is prepared).
    bool softwareSkinning = false;
    bool noCulling = false; // new meshes start with cull mode none
    bool checkRefs = true;
    int32_t blendMatrixLimit = 4;
    // World matrices the device blends vertices with (0: it blends none). Skinned meshes whose
    // bones all fit in them are skinned by the device when software skinning is off.
    int32_t devicePaletteSize = 0;
    ozmSamplerOptions sampler;          // copied into every new mesh
    ozmRendererDX9* renderer = nullptr; // the render queue meshes go to (not owned)
    ozmEffectList* effects = nullptr;   // where materials' effects are loaded from (not owned)
    ozmLightManager* lights = nullptr;  // the engine's lights; shadows fall from its default light
};
ozmMeshSettings& ozmGetMeshSettings();

enum ozmDrawKind : int32_t {
    OZM_DRAW_SOLID = 1,
    OZM_DRAW_POINTS = 2,
    OZM_DRAW_WIREFRAME = 3,
    OZM_DRAW_STRIP = 4,
    OZM_DRAW_PREBUILT_STRIP = 5,
};

enum ozmCullMode : int32_t { OZM_CULL_CCW = 0, OZM_CULL_CW = 1, OZM_CULL_NONE = 2 };

class ozmMeshBase : public ozmSceneMesh,
                    public ozmRenderItem,
                    public ozmSkinOwner,
                    public ozmMorphSource,
                    public ozmSamplerSource {
public:
    ozmMeshBase();
    ~ozmMeshBase() override;

    int AddRef(int n) override;
    int Release(bool destroy) override;

    // ozmSceneMesh.
    ozmSceneMesh* Clone(uint32_t flags, ozmFrame* owner) override;
    bool Prepare() override;
    bool Queue(uint32_t renderFlags) override;
    const float* GetPositions(int32_t* count, int32_t* strideBytes) const override;
    bool ComputeBoundingBox(ozmBoundingBox* out) override;
    bool HasSkinning() const override { return skinning != nullptr; }
    bool UsesBone(const ozmFrame* bone) const override { return skinning && skinning->UsesBone(bone); }
    void RemoveSkinning() override { SetSkinning(nullptr, false); }
    void RebindBones(ozmFrame* root) override;
    bool HasSameMaterial(const ozmSceneMesh* other) const override;
    bool AppendMesh(ozmSceneMesh* other) override;
    void WeldVertices() override;
    bool UnloadTextures() override;
    bool ReloadTextures() override;
    int32_t GetSystemMemorySize() const override;
    int32_t GetVideoMemorySize() const override;

    // ozmRenderItem.
    bool Draw(int flags) override;
    bool SameSamplerOptions(const ozmRenderItem& other) const override;
    const ozmSamplerOptions* GetSamplerOptions() const override { return &options; }

    // ozmSkinOwner.
    ozmFrame* GetSkinFrame() const override { return frame; }
    int32_t GetSkinVertexCount() const override;
    int32_t GetSkinPrimitiveCount() const override;
    bool RemapSkinVertices(const std::vector<int32_t>& oldToNew) override;
    void MarkForPrepare() override { needsPrepare = 1; }

    // ozmMorphSource.
    int32_t GetMorphVertexCount() const override { return GetSkinVertexCount(); }
    const float* GetRestPositions() const override;
    float* LockMorphPositions(int32_t* strideBytes) override;
    void UnlockMorphPositions() override;

    void SetFrame(ozmFrame* owner)
    {
        frame = owner;
        needsPrepare = 1;
    }
    // Take over the caller's reference; null is refused (false).
    bool SetVertexBuffer(ozmVertexBufferDX9* vb);
    bool SetIndexBuffer(ozmIndexBuffer* ib);
    // Takes over the caller's reference. A material naming an effect description makes the
    // mesh load its own effect from the effect list and bind it; otherwise any binding goes.
    bool SetMaterial(ozmMaterial* newMaterial, bool force);
    // Binds an effect (null drops the binding): palettes merged under the effect's matrix
    // limit, the vertices converted to its format (tangents made again when that adds them),
    // influences reduced and padded to its weight count. Dropping it returns the vertices to
    // the format they had before.
    bool SetEffect(ozmEffect* binding);
    bool SetSkinning(ozmSkinning* data, bool apply);
    bool ApplySkinning();

    bool QueueAt(const ozmMatrix* matrix, uint32_t renderFlags, bool copyMatrix);
    bool DrawNow(uint32_t renderFlags);
    // Processor deformation: skinning from the bind pose, or the frame's world transform.
    bool UpdateVertices(bool withNormals, bool inPlace, bool inverse);
    bool ComputeTangents();
    // Between triangle lists and strips through the strip builder (per palette range for a
    // skinned mesh with an effect); false when the builder is missing or refuses.
    bool ConvertToStrips();
    bool ConvertToLists();
    void CopyTo(ozmMeshBase* target, uint32_t flags) const;
    void BuildDrawRanges(const ozmMatrix* matrix);
    // Whether the skinned draw blends with indexed matrices (only ozmMesh keeps the flag).
    virtual bool GetFlag() const { return false; }
    bool CreateDeviceBuffers();
    void UpdateTransform();
    // Whether the device can blend this skinned mesh itself: chosen at preparation.
    bool DeviceCanBlend() const;
    // Whether vertex processing can blend each palette's range into the drawn stream.
    bool VertexProcessingCanBlend() const;
    bool DrawDeviceBlended(bool restoreCullMode, uint32_t restoreCull);

    ozmVertexBufferDX9* GetVertexBuffer() const { return vb_; }
    ozmIndexBuffer* GetIndexBuffer() const { return ib_; }
    ozmMaterial* GetMaterial() const { return material_; }
    ozmGeometryView GeometryView() const;

    ozmSkinning* skinning = nullptr;            // owned
    std::vector<const ozmMatrix*> drawMatrices; // one per draw range
    ozmMatrix ownMatrix;
    std::vector<ozmBonePalette*> paletteList; // one per draw range (not owned)
    std::vector<int32_t> vertexRanges;        // ended by -1
    std::vector<int32_t> indexRanges;         // ended by -1
    int32_t drawKind = OZM_DRAW_SOLID;
    int32_t cullMode = OZM_CULL_CCW;
    int32_t weightCount = 0;
    int32_t stripSourceTriangles = 0;
    bool strip = false;
    bool prebuiltStrip = false;
    bool shadowTexture = false;
    bool deviceBlending = false;    // the device skins this mesh from its bind pose
    bool processorSkinning = false; // the processor deforms it at every draw
    ozmSamplerOptions options;

protected:
    // The mesh's entry in the engine's device resource registry: a device reset makes the
    // device buffers again from the kept system copies.
    class Restorer : public ozmRestorableMesh {
    public:
        explicit Restorer(ozmMeshBase* owner) : owner_(owner) { checkOnDelete = 0; }
        bool CreateDeviceBuffers() override { return owner_->CreateDeviceBuffers(); }

    private:
        ozmMeshBase* owner_;
    };
    Restorer restorer_{this};
    // World matrix i = skin matrix of bone i of the palette of draw range.
    void SetPaletteMatrices(size_t range);
    // What SetVertexBlend takes for a draw range's palette.
    int32_t RangeBlend(size_t range, bool indexed) const;
    std::vector<float> rest_; // undeformed positions for the morph, taken at its first lock
    ozmVertexBufferDX9* vb_ = nullptr;
    ozmIndexBuffer* ib_ = nullptr;
    ozmMaterial* material_ = nullptr;
    ozmMatrix identity_;
    uint32_t formatBeforeEffect_ = 0; // the vertex format an effect replaced; 0 = none
};

// Meshes are made with NewMeshArray(1), which records them in the allocation registry; the last
// Release(true) destroys them through it.
class ozmMesh : public ozmMeshBase {
public:
    ozmMesh() = default;
    ~ozmMesh() override;
    int Release(bool destroy) override;
    ozmMesh* Share()
    {
        AddRef(1);
        return this;
    }
    bool GetFlag() const override { return indexedBlend; }
    void SetFlag(bool value) { indexedBlend = value; }

    bool indexedBlend = false;
};

// n meshes in one block registered as meshes (ozmNewArray); null for n < 1.
ozmMesh* NewMeshArray(int n);
