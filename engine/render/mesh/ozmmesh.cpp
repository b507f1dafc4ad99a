/*
 * Implements the engine's mesh: a render item that holds a vertex buffer, an index buffer, a
 * material and optional skinning, and turns them into device draws. The mesh's reference count is
 * mirrored onto each part, so AddRef, Release and every part swap move that many references at
 * once. Setters and geometry edits only set needsPrepare. QueueAt and DrawNow run Prepare on
 * demand, which picks the render bucket and draw kind, creates device buffers and builds the draw
 * ranges; the renderer later calls Draw. For a skinned mesh, CreateDeviceBuffers chooses among
 * device blending, vertex processing, an effect and processor deformation, and Draw follows that
 * choice.
 */
#include "engine/render/mesh/ozmmesh.h"

#include "engine/core/ozmboundingbox.h"
#include "engine/core/ozmcamera.h"
#include "engine/core/ozmenginecore.h"
#include "engine/core/ozmerror.h"
#include "engine/core/ozmframe.h"
#include "engine/core/ozmmeshgroup.h"
#include "engine/core/ozmregistry.h"
#include "engine/render/draw/ozmeffect.h"
#include "engine/render/draw/ozmeffectlist.h"
#include "engine/render/draw/ozmindexbuffer.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "engine/render/material/ozmmaterial.h"
#include "engine/render/mesh/ozmmeshstrips.h"
#include "engine/render/queue/ozmrenderqueue.h"
#include "engine/render/texture/ozmtexture.h"
#include "platform/gfx/gfxdevice.h"
#include "platform/gfx/gfxvertexformat.h"

#include <algorithm>
#include <cstring>

namespace {

// Engine error "A mesh is without material. This may crash the application".
constexpr int kNoMaterial = 12;
// Render flags under which QueueAt and DrawNow do nothing and report success.
constexpr uint32_t kNoQueueFlags = 0x2 | 0x4 | 0x20000 | 0x40000;
// CopyTo flags. One clones the material instead of sharing it. The other duplicates the vertex
// buffer and clones the index buffer, instead of cloning the vertex buffer and sharing the index
// buffer.
constexpr uint32_t kCloneDeepMaterial = 0x20;
constexpr uint32_t kCloneDuplicateBuffers = 0x8;
// Colours and texture coordinates: what software vertex processing carries over.
constexpr uint32_t kProcessedComponents = 0x1FE0;

// A mesh holds one reference on each part per reference of its own: swapping a part gives
// every one of them back to the old part and takes as many on the new one.
template <class T> void SwapPart(T*& part, T* replacement, int refCount)
{
    // Example: with refCount 3, the old part is released three times. The new part, which every
    // caller here hands over with one reference, gains two more so that it also holds three.
    for (int i = 0; part && i < refCount; ++i)
        ozmReleasePart(part, true);
    part = replacement;
    if (part)
        part->AddRef(refCount - 1);
}

// Without a device the state is not set, and nothing reports it.
void SetState(gfx::D3DRENDERSTATETYPE state, gfx::DWORD value)
{
    if (gfx::Device* device = ozmGetDevice())
        device->SetRenderState(state, value);
}

} // namespace

ozmMeshSettings& ozmGetMeshSettings()
{
    // One settings object for the process, made on first use.
    static ozmMeshSettings settings;
    return settings;
}

// ---- lifecycle ----------------------------------------------------------------------------

ozmMeshBase::ozmMeshBase()
{
    // Construction reads the global settings once, so later settings changes reach only meshes
    // made afterwards. The restorer is handed to the resource registry so device resets can reach
    // this mesh.
    const ozmMeshSettings& settings = ozmGetMeshSettings();
    renderBucket = 0;
    renderType = 0;
    priority = 10;
    cullMode = settings.noCulling ? OZM_CULL_NONE : OZM_CULL_CCW;
    options = settings.sampler;
    checkOnDelete = settings.checkRefs ? 1 : 0;
    if (ozmResourceRegistry* resources = ozmGetResourceRegistry())
        resources->AddMesh(&restorer_);
}

ozmMeshBase::~ozmMeshBase()
{
    // Skinning is owned outright and deleted here, unlike the parts, which are reference counted.
    delete skinning;
    skinning = nullptr;
    // Device copies go only with the last holder: a buffer still held is another mesh's too.
    if (group)
        group->Detach(this);
    // Every occurrence: a mesh queued twice (QueueAt) must not be drawn after it is gone.
    if (ozmRendererDX9* renderer = ozmGetMeshSettings().renderer)
        while (renderer->Remove(this)) {
        }
    if (ozmResourceRegistry* resources = ozmGetResourceRegistry())
        resources->RemoveMesh(&restorer_);
    OZM_CHECK_REFS();
}

ozmMesh::~ozmMesh() = default;

ozmMesh* NewMeshArray(int n)
{
    return ozmNewArray<ozmMesh>(n);
}

int ozmMesh::Release(bool destroy)
{
    // An ozmMesh comes from ozmNewArray, so its last release goes to ozmDestroyObject instead of
    // the base class's delete; that is why the base is asked not to destroy.
    const int left = ozmMeshBase::Release(false);
    if (left == 0 && destroy)
        ozmDestroyObject(this);
    return left;
}

int ozmMeshBase::AddRef(int n)
{
    // Example: a mesh at refCount 1 given AddRef(2) reaches 3, and its material, index buffer and
    // vertex buffer each gain 2 as well.
    refCount += n;
    if (material_)
        material_->AddRef(n);
    if (ib_)
        ib_->AddRef(n);
    if (vb_)
        vb_->AddRef(n);
    return refCount;
}

int ozmMeshBase::Release(bool destroy)
{
    // Every release gives back one reference on each part. At zero the render item's material and
    // vertex buffer pointers are cleared; material_, ib_ and vb_ themselves keep their values.
    const int left = --refCount;
    ozmReleasePart(material_, true);
    ozmReleasePart(ib_, true);
    ozmReleasePart(vb_, true);
    if (left == 0) {
        ozmRenderItem::material = nullptr;
        vertexBuffer = nullptr;
        if (destroy)
            delete this;
    }
    return left;
}

// ---- setters ------------------------------------------------------------------------------

bool ozmMeshBase::SetVertexBuffer(ozmVertexBufferDX9* vb)
{
    // A null buffer is refused, and setting the current buffer again changes nothing. A new buffer
    // drops the cached rest positions and forces preparation, because the device copies and ranges
    // depend on the buffer.
    if (!vb)
        return false;
    if (vb == vb_)
        return true;
    SwapPart(vb_, vb, refCount);
    vertexBuffer = vb_;
    rest_.clear();
    needsPrepare = 1;
    return true;
}

bool ozmMeshBase::SetIndexBuffer(ozmIndexBuffer* ib)
{
    if (!ib)
        return false;
    if (ib == ib_)
        return true;
    SwapPart(ib_, ib, refCount);
    needsPrepare = 1;
    return true;
}

bool ozmMeshBase::SetMaterial(ozmMaterial* newMaterial, bool force)
{
    // force reruns the effect lookup for the same material, which CopyTo relies on after naming
    // the effect. Each call loads a binding by the material's effect name. A material without one,
    // or a missing effect list, unbinds any effect.
    if (newMaterial == material_ && !force)
        return true;
    if (newMaterial != material_) {
        SwapPart(material_, newMaterial, refCount);
    }
    ozmRenderItem::material = material_;
    // Every mesh gets its own effect: the bindings hold per-mesh state.
    ozmEffect* binding = nullptr;
    if (material_ && !material_->effectName.empty())
        if (ozmEffectList* list = ozmGetMeshSettings().effects)
            binding = list->LoadEffect(material_->effectName.c_str());
    SetEffect(binding);
    needsPrepare = 1;
    return true;
}

bool ozmMeshBase::SetEffect(ozmEffect* binding)
{
    if (!binding) {
        // Unbinding puts back the vertex format the buffer had before the first effect changed it,
        // then forgets that format.
        if (vb_) {
            vb_->useDeclaration = false;
            if (effect && formatBeforeEffect_ != 0)
                vb_->ChangeFormat(formatBeforeEffect_);
        }
        formatBeforeEffect_ = 0;
        effect = nullptr;
        rest_.clear();
        needsPrepare = 1;
        return true;
    }
    // Palettes are merged against the effect's world matrix count before the effect is bound.
    if (skinning)
        skinning->MergePalettes(binding->worldCount);
    effect = binding;
    if (vb_) {
        vb_->useDeclaration = true;
        vb_->softwareProcessing = false; // the device offers no software vertex processing
        const uint32_t before = vb_->format;
        if (binding->formatMask != 0 && binding->formatMask != before &&
            vb_->ChangeFormat(binding->formatMask)) {
            // Only the first format change records the original, so binding several effects in
            // turn still lets unbinding return to the format from before any effect. Tangents are
            // computed when the change added or removed tangent or binormal channels.
            if (formatBeforeEffect_ == 0)
                formatBeforeEffect_ = before;
            if ((before ^ vb_->format) & (gfx::VF_TANGENT | gfx::VF_BINORMAL))
                ComputeTangents();
        }
        // The skin's influences are trimmed and padded to the number of weights the new format
        // carries, and then the weights are written again.
        if (skinning) {
            const int32_t n = vb_->WeightCount();
            skinning->ReduceInfluences(n, true);
            skinning->PadInfluences(n);
            ApplySkinning();
        }
    }
    rest_.clear();
    needsPrepare = 1;
    return true;
}

bool ozmMeshBase::SetSkinning(ozmSkinning* data, bool apply)
{
    // Passing the same pointer changes nothing, so the skinning is never deleted out from under
    // itself. Any other value, null included, deletes the old skinning; the mesh owns what it is
    // given.
    if (data == skinning)
        return true;
    delete skinning;
    skinning = data;
    if (skinning)
        skinning->SetOwner(this);
    needsPrepare = 1;
    if (apply && vb_ && skinning)
        ApplySkinning();
    return true;
}

bool ozmMeshBase::ApplySkinning()
{
    if (!vb_)
        return false;
    const ozmMeshSettings& settings = ozmGetMeshSettings();
    // The vertices carry weights only for a device that blends them (or an effect): without
    // one the processor deforms from the palettes alone.
    const bool deviceSkins = !settings.softwareSkinning && settings.devicePaletteSize > 0;
    int32_t n = deviceSkins && skinning ? skinning->GetMaxInfluences() : 0;
    // An effect reads the vertices through its own declaration: the weights it declares stay.
    if (effect)
        n = vb_->WeightCount();
    // Example: with blendMatrixLimit 4 and a skin of 6 influences, n becomes 4, the skin is
    // reduced to 4 influences and its vertices are reordered. Software skinning skips this limit.
    if (skinning && n > settings.blendMatrixLimit && !settings.softwareSkinning) {
        n = settings.blendMatrixLimit;
        skinning->ReduceInfluences(n, true);
        skinning->ReorderVertices();
    }
    if (skinning && deviceSkins && !effect && skinning->palettes.size() > 1) {
        // Palettes group vertices, not triangles: a triangle may join vertices of several. The
        // device draws the mesh in one go when one palette of its bones holds every bone;
        // otherwise the merged palettes stay contiguous vertex ranges for vertex processing.
        skinning->MergePalettes(settings.devicePaletteSize);
        skinning->ReorderVertices();
        n = std::min(skinning->GetMaxInfluences(), settings.blendMatrixLimit);
    }
    needsPrepare = 1;
    // The buffer's format is set for n weights, so an n of 0 gives a format without blend weights.
    uint32_t format = vb_->FormatWithWeights(n);
    // The device picks each influence's matrix by the vertex's index bytes.
    if (n > 0 && skinning && !effect && settings.devicePaletteSize > 0)
        format |= gfx::VF_WEIGHTINDEX;
    vb_->ChangeFormat(format);
    if (n == 0 || !skinning)
        return true; // the processor reads the weights from the palettes
    // One blend segment per palette, in palette order, pointing into that palette's own vertex,
    // weight and matrix index arrays.
    std::vector<ozmBlendSegment> segments;
    for (const ozmBonePalette* p : skinning->palettes)
        segments.push_back({p->influences, static_cast<int32_t>(p->vertices.size()), p->vertices.data(),
                            p->weights.data(), p->matrixIndices.data()});
    return vb_->SetBlendData(segments.data(), static_cast<int>(segments.size()));
}

// ---- preparation --------------------------------------------------------------------------

bool ozmMeshBase::Prepare()
{
    const uint32_t frameFlags = frame ? frame->flagWord : 0;
    const int32_t stripKind = strip           ? OZM_DRAW_STRIP
                              : prebuiltStrip ? OZM_DRAW_PREBUILT_STRIP
                                              : OZM_DRAW_SOLID;
    // Frame point or wireframe bits override the material: the mesh goes to the opaque bucket and
    // draws as points (when any point bit is set) or as wires.
    if (frameFlags & (OZM_FRAME_POINT_BITS | OZM_FRAME_WIREFRAME)) {
        renderBucket = kBucketOpaque;
        drawKind = (frameFlags & (OZM_FRAME_POINT_BITS)) ? OZM_DRAW_POINTS : OZM_DRAW_WIREFRAME;
    } else if (material_) {
        ozmTextureBase* diffuse = material_->GetStageTexture(OZM_STAGE_DIFFUSE);
        shadowTexture = diffuse && (diffuse->GetFlags() & OZM_TEXLOAD_SHADOW);
        material_->ChooseTechnique();
        const bool alpha = material_->HasAlpha();
        const float opacity = material_->GetOpacity();
        // Traced bucket choice: opacity 0.5 with alpha goes to faded alpha. Without alpha, a
        // diffuse texture loaded with the shadow flag goes to modulate, and any other to additive.
        // At opacity 1 or more, HasAlpha picks alpha or opaque.
        if (opacity < 1.0f)
            renderBucket = alpha ? kBucketFadedAlpha : shadowTexture ? kBucketModulate : kBucketAdditive;
        else
            renderBucket = alpha ? kBucketAlpha : kBucketOpaque;
        drawKind = stripKind;
    } else {
        // Not placed in any list: its bucket stays as it was (0 before any preparation).
        OZM_REPORT(kNoMaterial, OZM_WARNING);
        drawKind = stripKind;
    }
    renderType = material_ ? material_->technique : kOzmNoTextureTechnique;
    // A failure returns before needsPrepare is cleared, so the next queueing tries again.
    if (!CreateDeviceBuffers())
        return false;
    BuildDrawRanges(frame ? &frame->worldMatrix : nullptr);
    needsPrepare = 0;
    return true;
}

bool ozmMeshBase::CreateDeviceBuffers()
{
    // A mesh without vertex data creates nothing and still counts as success. Existing device
    // copies are released first because the format or count may have changed.
    if (!vb_ || vb_->vertexCount == 0 || !vb_->data)
        return true;
    vb_->ReleaseDevice();
    if (ib_)
        ib_->ReleaseDevice();
    vb_->deviceVertexCount = vb_->vertexCount;
    vb_->deviceFormat = vb_->format;
    vb_->sourceFormat = vb_->format;
    vb_->softwareProcessing = false;
    vb_->twoStreams = false;
    deviceBlending = false;
    processorSkinning = false;
    // The skinned cases are these. Device blending uses one stream as stored. Otherwise there are
    // two streams, and the processor deforms when the settings force it or when there is no effect
    // and vertex processing cannot blend. With no effect and no processor skinning, software
    // vertex processing writes the drawn stream.
    if (skinning && DeviceCanBlend()) {
        // The device blends the bind pose with each palette's bones: one stream, as it is.
        weightCount = vb_->WeightCount();
        deviceBlending = true;
    } else if (skinning) {
        weightCount = vb_->WeightCount();
        // The processor deforms into a destination stream of the same layout; the source
        // stream keeps the bind pose on the device as well.
        vb_->twoStreams = true;
        processorSkinning = ozmGetMeshSettings().softwareSkinning || (!effect && !VertexProcessingCanBlend());
        if (!effect && !processorSkinning) {
            // Software vertex processing writes pretransformed, lit vertices from the skinned
            // source stream. It always needs that stream, even when nothing but positions is
            // written.
            vb_->deviceFormat = (vb_->format & kProcessedComponents) | gfx::VF_SCREENPOS |
                                ((vb_->format & gfx::VF_NORMAL) ? gfx::VF_COLOR : 0u);
            vb_->softwareProcessing = true;
        }
    }
    if (!vb_->CreateDevice())
        return false;
    vb_->Upload();
    if (ib_) {
        // The index buffer takes over the vertex buffer's write-only, dynamic and
        // software-processing settings, so the two are created alike.
        ib_->deviceIndexCount = ib_->indexCount;
        ib_->writeOnly = vb_->writeOnly;
        ib_->dynamic = vb_->dynamic;
        ib_->softwareProcessing = vb_->softwareProcessing;
        if (!ib_->CreateDevice())
            return false;
        ib_->Upload();
    }
    return true;
}

void ozmMeshBase::BuildDrawRanges(const ozmMatrix* matrix)
{
    // Returns early when the same matrix is already first and nothing needs preparing. Prepare
    // calls this while needsPrepare is still set, so preparation always rebuilds.
    if (matrix && !drawMatrices.empty() && !needsPrepare && drawMatrices[0] == matrix)
        return;
    drawMatrices.clear();
    paletteList.clear();
    vertexRanges.clear();
    indexRanges.clear();
    if (!skinning) {
        // Unskinned: one draw matrix, and the range lists hold the vertex count and the triangle
        // count, each followed by -1. For example, 8 vertices and 36 indices give {8, -1} and {12,
        // -1}; a missing buffer gives -1 at once.
        drawMatrices.push_back(matrix ? matrix : frame ? &frame->worldMatrix : &identity_);
        vertexRanges = {vb_ ? vb_->vertexCount : -1, -1};
        indexRanges = {ib_ ? ib_->indexCount / 3 : -1, -1};
        worldMatrix = drawMatrices[0];
        return;
    }
    // Skinned: one entry per palette, with the first bone's skin matrix as the draw matrix (null
    // for a palette without bones), its vertex count and its primitive count. The -1 entries after
    // them end the draw loops.
    for (ozmBonePalette* p : skinning->palettes) {
        const ozmFrame* first = p->bones.empty() ? nullptr : p->bones[0];
        drawMatrices.push_back(first ? &first->skinMatrix : nullptr);
        paletteList.push_back(p);
        vertexRanges.push_back(static_cast<int32_t>(p->vertices.size()));
        indexRanges.push_back(p->primitiveCount);
    }
    vertexRanges.push_back(-1);
    indexRanges.push_back(-1);
    // The processor path has already put the vertices in the world.
    worldMatrix = &identity_;
}

void ozmMeshBase::UpdateTransform()
{
    // Starts from the first draw matrix (identity when there is none) and divides out the frame's
    // scale when no component is zero: a scale of (2, 2, 2) is undone by 0.5 on each axis. The
    // current camera's view matrix is then applied. QueueAt and DrawNow use the result for texture
    // coordinate generation.
    transform = !drawMatrices.empty() && drawMatrices[0] ? *drawMatrices[0] : ozmMatrix();
    if (frame && frame->scale.x != 0.0f && frame->scale.y != 0.0f && frame->scale.z != 0.0f) {
        ozmMatrix unscale;
        unscale.MakeScale(1.0f / frame->scale.x, 1.0f / frame->scale.y, 1.0f / frame->scale.z);
        transform.SetProduct(unscale, transform);
    }
    if (gEngine && gEngine->currentCamera)
        transform.SetProduct(transform, gEngine->currentCamera->viewMatrix);
}

// ---- queueing -----------------------------------------------------------------------------

bool ozmMeshBase::Queue(uint32_t renderFlags)
{
    // A fully transparent material is skipped but still reported as queued.
    if (material_ && material_->GetOpacity() == 0.0f)
        return true;
    return QueueAt(nullptr, renderFlags, false);
}

bool ozmMeshBase::QueueAt(const ozmMatrix* matrix, uint32_t renderFlags, bool copyMatrix)
{
    if ((renderFlags & kNoQueueFlags) || !vb_)
        return true;
    if (needsPrepare) {
        // An empty buffer skips both preparation and queueing and leaves needsPrepare set, so the
        // mesh prepares once it has vertices.
        if (vb_->vertexCount == 0)
            return true;
        if (!Prepare())
            return false;
    }
    if (matrix) {
        // With copyMatrix the mesh keeps its own copy, so a temporary matrix may be passed.
        // Otherwise the caller's pointer goes into the draw ranges and must stay valid until the
        // draw.
        if (copyMatrix) {
            ownMatrix = *matrix;
            matrix = &ownMatrix;
        }
        BuildDrawRanges(matrix);
    }
    UpdateTransform();
    vb_->GenerateTexCoords(&transform);
    // Without a renderer the mesh is prepared but not queued, and the call still succeeds.
    if (ozmRendererDX9* renderer = ozmGetMeshSettings().renderer)
        renderer->Queue(this);
    return true;
}

bool ozmMeshBase::DrawNow(uint32_t renderFlags)
{
    // Same preparation as QueueAt, without a matrix, and drawn at once; the result is false
    // without a renderer.
    if ((renderFlags & kNoQueueFlags) || !vb_)
        return true;
    if (needsPrepare) {
        if (vb_->vertexCount == 0)
            return true;
        if (!Prepare())
            return false;
    }
    UpdateTransform();
    vb_->GenerateTexCoords(&transform);
    ozmRendererDX9* renderer = ozmGetMeshSettings().renderer;
    return renderer ? renderer->DrawNow(this) : false;
}

// ---- drawing ------------------------------------------------------------------------------

bool ozmMeshBase::Draw(int /*flags*/)
{
    ozmForgetBufferCache();
    if (!vb_ || vb_->vertexCount == 0 || !gEngine || !gEngine->currentCamera)
        return true;
    const ozmRendererDX9* renderer = ozmGetMeshSettings().renderer;
    const bool shadowVolumes = renderer && renderer->drawingShadowVolumes;
    // A mirrored view turns every triangle's winding, so the two winding modes swap places.
    const bool mirrored = gEngine->currentCamera->IsMirrored();
    // The cull state left for the draws that follow: counter-clockwise normally, clockwise in a
    // mirrored view.
    const gfx::DWORD restoreCull = mirrored ? gfx::D3DCULL_CW : gfx::D3DCULL_CCW;
    if (!shadowVolumes) {
        static const gfx::DWORD kCull[3] = {gfx::D3DCULL_CCW, gfx::D3DCULL_CW, gfx::D3DCULL_NONE};
        static const gfx::DWORD kMirroredCull[3] = {gfx::D3DCULL_CW, gfx::D3DCULL_CCW, gfx::D3DCULL_NONE};
        // cullMode is clamped to 0..2, so -1 uses the first table entry and 5 the last (no
        // culling).
        const int mode = cullMode < 0 ? 0 : cullMode > 2 ? 2 : cullMode;
        SetState(gfx::D3DRS_CULLMODE, mirrored ? kMirroredCull[mode] : kCull[mode]);
    }
    // Lighting is off for vertices without normals. With normals it is turned on, except during a
    // render-to-texture pass, which keeps the setting already in force.
    const bool normals = (vb_->format & gfx::VF_NORMAL) != 0;
    if (!normals)
        SetState(gfx::D3DRS_LIGHTING, 0);
    else if (!(renderer && renderer->drawingRenderToTexture))
        SetState(gfx::D3DRS_LIGHTING, 1);

    if (skinning) {
        // UpdateVertices writes the deformed vertices into the locked drawn stream, so the world
        // matrix is set to identity.
        if (processorSkinning) {
            // The destination stream holds this frame's pose in the world.
            UpdateVertices(true, false, false);
            SetWorldMatrix(0, &identity_);
        } else if (deviceBlending) {
            // Device blending draws every range and restores the states itself, so it returns
            // here.
            return DrawDeviceBlended(!shadowVolumes, restoreCull);
        } else if (effect) {
            // The effect draws each palette range with its own bones.
            int32_t firstVertex = 0;
            int32_t firstIndex = 0;
            // Each range's vertices and indices start where the previous range's ended. A range
            // with no primitives is not drawn but still moves the offsets on.
            for (size_t k = 0; k < vertexRanges.size() && vertexRanges[k] != -1; ++k) {
                SetPaletteMatrices(k);
                if (indexRanges[k] != 0)
                    DrawIndexedRange(vb_, firstVertex, vertexRanges[k], ib_, firstIndex, indexRanges[k],
                                     strip);
                firstVertex += vertexRanges[k];
                firstIndex += indexRanges[k];
            }
            if (!shadowVolumes)
                SetState(gfx::D3DRS_CULLMODE, restoreCull);
            return true;
        } else {
            // Vertex processing blends each palette's range with its bones into the drawn
            // stream as pretransformed vertices.
            const bool indexed = GetFlag() || (vb_->format & gfx::VF_WEIGHTINDEX);
            EnableSoftwareVertexProcessing(true);
            if (indexed)
                SetIndexedVertexBlend(true);
            int32_t firstVertex = 0;
            for (size_t k = 0; k < vertexRanges.size() && vertexRanges[k] != -1; ++k) {
                SetVertexBlend(RangeBlend(k, indexed));
                SetPaletteMatrices(k);
                // Only processes each range here; the processed stream is drawn by the switch
                // below like an unskinned mesh.
                ProcessVertexRange(vb_, firstVertex, vertexRanges[k]);
                firstVertex += vertexRanges[k];
            }
            SetVertexBlend(0);
            if (indexed)
                SetIndexedVertexBlend(false);
            EnableSoftwareVertexProcessing(false);
        }
    }

    // Points and wireframe change the fill mode for this draw only and put solid back afterwards.
    switch (drawKind) {
    case OZM_DRAW_POINTS:
        SetState(gfx::D3DRS_FILLMODE, gfx::D3DFILL_POINT);
        DrawVertexBuffer(vb_, ib_, false);
        SetState(gfx::D3DRS_FILLMODE, gfx::D3DFILL_SOLID);
        break;
    case OZM_DRAW_WIREFRAME:
        SetState(gfx::D3DRS_FILLMODE, gfx::D3DFILL_WIREFRAME);
        DrawVertexBuffer(vb_, ib_, false);
        SetState(gfx::D3DRS_FILLMODE, gfx::D3DFILL_SOLID);
        break;
    case OZM_DRAW_STRIP:
    case OZM_DRAW_PREBUILT_STRIP:
        DrawVertexBuffer(vb_, ib_, true);
        break;
    default:
        DrawVertexBuffer(vb_, ib_, false);
        break;
    }
    // During shadow volumes the cull state is left as the shadow pass set it.
    if (!shadowVolumes)
        SetState(gfx::D3DRS_CULLMODE, restoreCull);
    return true;
}

bool ozmMeshBase::DeviceCanBlend() const
{
    const ozmMeshSettings& settings = ozmGetMeshSettings();
    // Device blending needs skinning, no effect, no forced software skinning, a positive palette
    // size, both buffers, and weights with index bytes in the vertices.
    if (!skinning || effect || settings.softwareSkinning || settings.devicePaletteSize <= 0 || !ib_ || !vb_)
        return false;
    if (!(vb_->format & gfx::VF_WEIGHTINDEX) || vb_->WeightCount() == 0)
        return false;
    // One palette of every bone draws every triangle; several palettes split the vertices, not
    // the triangles, and go to vertex processing.
    if (skinning->palettes.size() != 1)
        return false;
    const ozmBonePalette* p = skinning->palettes[0];
    // The single palette must fit the device: for example, 30 bones against a devicePaletteSize of
    // 24 fails. It must also cover every vertex and every primitive of the mesh.
    return p->bones.size() <= static_cast<size_t>(settings.devicePaletteSize) &&
           p->vertices.size() == static_cast<size_t>(vb_->vertexCount) &&
           p->primitiveCount == GetSkinPrimitiveCount();
}

bool ozmMeshBase::VertexProcessingCanBlend() const
{
    // Each palette's vertex range is blended with its bones, so the palettes must be the
    // mesh's vertices in order, and the vertices must hold the weights.
    if (!skinning || !vb_ || vb_->WeightCount() == 0)
        return false;
    // Example: palettes with vertices {0, 1, 2} and then {3, 4} on a 5-vertex buffer pass.
    // Starting {0, 2, ...}, or a 6-vertex buffer, fails.
    int32_t next = 0;
    for (const ozmBonePalette* p : skinning->palettes)
        for (int32_t v : p->vertices)
            if (v != next++)
                return false;
    return next == vb_->vertexCount;
}

// Each palette's range drawn from the bind pose, the device blending its vertices with the
// palette's bones picked by the vertices' index bytes.
bool ozmMeshBase::DrawDeviceBlended(bool restoreCullMode, uint32_t restoreCull)
{
    // The fill mode is changed only when it is not solid, and solid is put back after the ranges
    // are drawn.
    const gfx::DWORD fill = drawKind == OZM_DRAW_POINTS      ? gfx::D3DFILL_POINT
                            : drawKind == OZM_DRAW_WIREFRAME ? gfx::D3DFILL_WIREFRAME
                                                             : gfx::D3DFILL_SOLID;
    if (fill != gfx::D3DFILL_SOLID)
        SetState(gfx::D3DRS_FILLMODE, fill);
    SetIndexedVertexBlend(true);
    const bool strips = drawKind == OZM_DRAW_STRIP || drawKind == OZM_DRAW_PREBUILT_STRIP;
    int32_t firstVertex = 0;
    int32_t firstIndex = 0;
    for (size_t k = 0; k < vertexRanges.size() && vertexRanges[k] != -1; ++k) {
        SetVertexBlend(RangeBlend(k, true));
        SetPaletteMatrices(k);
        if (indexRanges[k] != 0)
            DrawIndexedRange(vb_, firstVertex, vertexRanges[k], ib_, firstIndex, indexRanges[k], strips);
        firstVertex += vertexRanges[k];
        firstIndex += indexRanges[k];
    }
    SetVertexBlend(0);
    SetIndexedVertexBlend(false);
    if (fill != gfx::D3DFILL_SOLID)
        SetState(gfx::D3DRS_FILLMODE, gfx::D3DFILL_SOLID);
    if (restoreCullMode)
        SetState(gfx::D3DRS_CULLMODE, restoreCull);
    return true;
}

int32_t ozmMeshBase::RangeBlend(size_t range, bool indexed) const
{
    const ozmBonePalette* palette = range < paletteList.size() ? paletteList[range] : nullptr;
    // Example: palette influences 3 with weightCount 2 give 2. One influence with indexed blending
    // gives kIndexedOneMatrix instead of 1, so the device still reads the index byte.
    const int32_t bones = std::min(palette ? palette->influences : 0, weightCount);
    // One influence a vertex still picks its bone by index.
    return bones <= 1 && indexed ? kIndexedOneMatrix : bones;
}

void ozmMeshBase::SetPaletteMatrices(size_t range)
{
    const ozmBonePalette* palette = range < paletteList.size() ? paletteList[range] : nullptr;
    if (!palette)
        return;
    // World matrix slot i gets bone i's skin matrix; a null bone passes a null matrix.
    for (size_t i = 0; i < palette->bones.size(); ++i) {
        const ozmFrame* bone = palette->bones[i];
        SetWorldMatrix(static_cast<int>(i), bone ? &bone->skinMatrix : nullptr);
    }
}

bool ozmMeshBase::SameSamplerOptions(const ozmRenderItem& other) const
{
    const auto* mesh = dynamic_cast<const ozmMeshBase*>(&other);
    // Any item that is not a mesh counts as matching.
    return !mesh || mesh->options == options;
}

// ---- deformation and geometry ---------------------------------------------------------------

ozmGeometryView ozmMeshBase::GeometryView() const
{
    ozmGeometryView view;
    // Without a buffer the view stays at its defaults. Otherwise it describes the system-memory
    // copy and its first four texture set slots.
    if (!vb_)
        return view;
    view.base = vb_->data;
    view.stride = vb_->layoutStride;
    view.count = vb_->vertexCount;
    view.position = vb_->position;
    view.normal = vb_->normal;
    view.tangent = vb_->tangent;
    view.binormal = vb_->binormal;
    view.textureSets = vb_->TextureSetCount();
    for (int s = 0; s < 4; ++s)
        view.texture[s] = vb_->texture[s];
    return view;
}

bool ozmMeshBase::UpdateVertices(bool withNormals, bool inPlace, bool inverse)
{
    if (!vb_ || !vb_->data || !vb_->position)
        return false;
    const ozmSkinStream source{vb_->position, vb_->normal, vb_->layoutStride};
    ozmSkinTarget target{vb_->position, vb_->normal, vb_->layoutStride};
    uint8_t* locked = nullptr;
    // Writes into the drawn stream (the second one when there are two) unless inPlace is set.
    // inPlace overwrites the system positions themselves and so forces preparation.
    const int which = vb_->twoStreams ? 1 : 0;
    if (!inPlace) {
        int stride = 0;
        locked = vb_->Lock(which, &stride);
        // Without a device copy the lock hands out the bind pose itself, which must never be
        // overwritten by its own deformation.
        if (!locked || locked == vb_->data) {
            if (locked)
                vb_->Unlock(which);
            return false;
        }
        target.positions = reinterpret_cast<float*>(vb_->DevicePosition(locked, 0));
        target.normals = reinterpret_cast<float*>(vb_->DeviceNormal(locked, 0));
        target.strideBytes = stride;
    }
    if (skinning) {
        skinning->Deform(source, target, vb_->vertexCount, withNormals, inverse);
    } else if (frame) {
        // Unskinned with a frame: positions go through the world matrix, or its inverse. Normals
        // go through the upper-left 3x3 only, without translation or renormalisation. With neither
        // skinning nor a frame nothing is written, yet the call returns true.
        const ozmMatrix m = inverse ? frame->worldMatrix.Inverse() : frame->worldMatrix;
        for (int32_t v = 0; v < vb_->vertexCount; ++v) {
            const float* p = vb_->At(vb_->position, v);
            ozmVector3 out;
            m.TransformCoord(out, ozmVector3(p[0], p[1], p[2]));
            float* d = reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(target.positions) +
                                                static_cast<ptrdiff_t>(v) * target.strideBytes);
            d[0] = out.x;
            d[1] = out.y;
            d[2] = out.z;
            if (withNormals && vb_->normal && target.normals) {
                const float* n = vb_->At(vb_->normal, v);
                float* dn = reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(target.normals) +
                                                     static_cast<ptrdiff_t>(v) * target.strideBytes);
                const float nx = n[0], ny = n[1], nz = n[2];
                // Row-vector product: dn.x is nx*m0 + ny*m4 + nz*m8, using the first three rows.
                dn[0] = nx * m.m[0] + ny * m.m[4] + nz * m.m[8];
                dn[1] = nx * m.m[1] + ny * m.m[5] + nz * m.m[9];
                dn[2] = nx * m.m[2] + ny * m.m[6] + nz * m.m[10];
            }
        }
    }
    if (locked)
        vb_->Unlock(which);
    if (inPlace)
        needsPrepare = 1;
    return true;
}

bool ozmMeshBase::ComputeBoundingBox(ozmBoundingBox* out)
{
    if (!out || !vb_ || !vb_->data || !vb_->position || vb_->vertexCount <= 0)
        return false;
    // Scratch memory: the drawn buffer is never written here.
    const int32_t n = vb_->vertexCount;
    // Skinned positions are deformed into this scratch array; otherwise the bind positions are
    // copied as they are.
    std::vector<float> positions(static_cast<size_t>(n) * 3);
    if (skinning) {
        ozmSkinStream source{vb_->position, nullptr, vb_->layoutStride};
        ozmSkinTarget target{positions.data(), nullptr, 12};
        skinning->Deform(source, target, n, false, false);
    } else {
        for (int32_t v = 0; v < n; ++v)
            std::memcpy(&positions[static_cast<size_t>(v) * 3], vb_->At(vb_->position, v), 12);
    }
    // The first point seeds the box, and then every point, the first included, is added at a
    // stride of 12 bytes (three floats).
    out->SetPoint(positions.data());
    out->AddPoints(n, positions.data(), 12);
    out->UpdateCorners();
    return true;
}

const float* ozmMeshBase::GetPositions(int32_t* count, int32_t* strideBytes) const
{
    // The count and stride are filled even when positions come back null for a mesh without system
    // data.
    if (count)
        *count = vb_ ? vb_->vertexCount : 0;
    if (strideBytes)
        *strideBytes = vb_ ? vb_->layoutStride : 0;
    return vb_ && vb_->data ? vb_->position : nullptr;
}

int32_t ozmMeshBase::GetSkinVertexCount() const
{
    return vb_ ? vb_->vertexCount : 0;
}

int32_t ozmMeshBase::GetSkinPrimitiveCount() const
{
    if (!ib_)
        return 0;
    // Lists count triangles, so 36 indices give 12; a strip returns its index count.
    return strip ? ib_->indexCount : ib_->indexCount / 3;
}

bool ozmMeshBase::RemapSkinVertices(const std::vector<int32_t>& oldToNew)
{
    // oldToNew needs one entry per vertex. Vertex i is copied from a snapshot to slot oldToNew[i],
    // so moves never read data that was already overwritten. Out-of-range targets are dropped, and
    // slots nobody moves into keep their old data. The index buffer is remapped with the same
    // table.
    if (!vb_ || !vb_->data || static_cast<int32_t>(oldToNew.size()) != vb_->vertexCount)
        return false;
    const auto stride = static_cast<size_t>(vb_->layoutStride);
    std::vector<uint8_t> copy(vb_->data, vb_->data + stride * static_cast<size_t>(vb_->vertexCount));
    for (size_t i = 0; i < oldToNew.size(); ++i) {
        const int32_t to = oldToNew[i];
        if (to >= 0 && to < vb_->vertexCount)
            std::memcpy(vb_->data + stride * static_cast<size_t>(to), &copy[stride * i], stride);
    }
    if (ib_)
        ib_->Remap(oldToNew.data(), static_cast<int>(oldToNew.size()));
    rest_.clear();
    needsPrepare = 1;
    return true;
}

const float* ozmMeshBase::GetRestPositions() const
{
    // Rest positions are cached lazily from the system copy, and every geometry change clears the
    // cache; the const_cast only fills that cache.
    if (rest_.empty() && vb_ && vb_->data && vb_->position) {
        auto& rest = const_cast<std::vector<float>&>(rest_);
        rest.resize(static_cast<size_t>(vb_->vertexCount) * 3);
        for (int32_t v = 0; v < vb_->vertexCount; ++v)
            std::memcpy(&rest[static_cast<size_t>(v) * 3], vb_->At(vb_->position, v), 12);
    }
    return rest_.empty() ? nullptr : rest_.data();
}

float* ozmMeshBase::LockMorphPositions(int32_t* strideBytes)
{
    if (!vb_ || !vb_->data || !vb_->position)
        return nullptr;
    // The rest positions are captured before the caller writes morphed positions, so they keep the
    // shape from before the morph. strideBytes must not be null.
    GetRestPositions();
    *strideBytes = vb_->layoutStride;
    return vb_->position;
}

void ozmMeshBase::UnlockMorphPositions()
{
    // A mesh skinned on the processor is deformed from the system copy at its draw; every
    // other mesh draws (or processes) its device copy, which takes the morphed positions now.
    const bool deformedAtDraw = skinning && (ozmGetMeshSettings().softwareSkinning || processorSkinning);
    if (vb_ && !deformedAtDraw && vb_->hasDeviceBuffer)
        vb_->Upload();
}

void ozmMeshBase::RebindBones(ozmFrame* root)
{
    if (skinning)
        skinning->RebindBones(root, this);
    // Rebinding changes which matrices the palettes use, so the draw ranges are rebuilt at the
    // next queueing.
    needsPrepare = 1;
}

bool ozmMeshBase::HasSameMaterial(const ozmSceneMesh* other) const
{
    const auto* mesh = dynamic_cast<const ozmMeshBase*>(other);
    // False when this mesh has no material or the other is not a mesh of this kind.
    return mesh && material_ && material_->Equals(mesh->material_);
}

bool ozmMeshBase::AppendMesh(ozmSceneMesh* otherMesh)
{
    auto* other = dynamic_cast<ozmMeshBase*>(otherMesh);
    if (!other || !other->vb_ || other == this)
        return false;
    // Palettes cannot cover unskinned vertices. Strips cannot be joined end to end: both
    // meshes' triangles are appended as lists (the other mesh keeps its own strip). Strips
    // their owner built for drawing as they are stay out.
    if (prebuiltStrip || other->prebuiltStrip)
        return false;
    // An empty mesh can take either kind.
    if (vb_ && vb_->vertexCount > 0 && (skinning != nullptr) != (other->skinning != nullptr))
        return false;
    std::vector<uint32_t> otherIndices;
    if (other->ib_) {
        const uint32_t* first = other->ib_->indices;
        const int32_t count = other->ib_->indexCount;
        // The other mesh's strip is converted into a separate list, and the other mesh itself is
        // left unchanged.
        if (other->strip) {
            if (!ozmStripToList(first, count, otherIndices))
                return false;
        } else if (first && count > 0) {
            otherIndices.assign(first, first + count);
        }
    }
    // This mesh's own strip is turned into lists before anything is appended.
    if (strip && !ConvertToLists())
        return false;

    const int32_t oldVertices = vb_ ? vb_->vertexCount : 0;
    if (vb_) {
        // Work on a copy of the other buffer: it may be shared with other meshes.
        auto* converted = static_cast<ozmVertexBufferDX9*>(other->vb_->Duplicate());
        // The copy is brought to this mesh's format and placed after the existing vertices.
        converted->ChangeFormat(vb_->format);
        const int32_t added = converted->vertexCount;
        if (added > 0 && vb_->Resize(oldVertices + added) && converted->data)
            std::memcpy(vb_->data + static_cast<size_t>(oldVertices) * static_cast<size_t>(vb_->layoutStride),
                        converted->data, static_cast<size_t>(added) * static_cast<size_t>(vb_->layoutStride));
        converted->Release(true);
    } else {
        // A mesh without a buffer takes a duplicate of the other mesh's buffer as its own.
        SetVertexBuffer(static_cast<ozmVertexBufferDX9*>(other->vb_->Duplicate()));
    }

    if (other->ib_) {
        const int32_t oldIndices = ib_ ? ib_->indexCount : 0;
        if (!ib_)
            SetIndexBuffer(new ozmIndexBuffer);
        const auto added = static_cast<int32_t>(otherIndices.size());
        // Indices are offset by the old vertex count: with 100 vertices already present, the other
        // mesh's index 5 becomes 105.
        if (uint32_t* out = ib_->Resize(oldIndices + added))
            for (int32_t i = 0; i < added; ++i)
                out[oldIndices + i] =
                    otherIndices[static_cast<size_t>(i)] + static_cast<uint32_t>(oldVertices);
    }

    // The cloned palettes' vertex numbers are shifted by the same offset. They are then moved into
    // this mesh's skinning and the emptied clone is deleted, or the clone becomes this mesh's
    // skinning.
    if (other->skinning) {
        ozmSkinning* copy = other->skinning->Clone(nullptr, nullptr);
        for (ozmBonePalette* p : copy->palettes)
            for (int32_t& v : p->vertices)
                v += oldVertices;
        if (skinning) {
            skinning->palettes.insert(skinning->palettes.end(), copy->palettes.begin(), copy->palettes.end());
            copy->palettes.clear();
            delete copy;
        } else {
            copy->SetOwner(this);
            skinning = copy;
        }
    }
    rest_.clear();
    needsPrepare = 1;
    // The frame's box is reset because the geometry has grown.
    if (frame)
        frame->box.Reset();
    return true;
}

void ozmMeshBase::WeldVertices()
{
    // Skinned meshes are not welded, since their palettes refer to vertex numbers.
    if (skinning || !vb_ || !vb_->data || vb_->vertexCount == 0)
        return;
    const int32_t count = vb_->vertexCount;
    std::vector<int32_t> map;
    // map sends each old vertex to its kept slot. The first old vertex reaching a slot supplies
    // its data. For example, 4 vertices where vertex 3 duplicates vertex 1 give map {0, 1, 2, 1}
    // and 3 kept.
    const int32_t kept = ozmWeldMap(GeometryView(), map);
    if (kept < count) {
        const auto stride = static_cast<size_t>(vb_->layoutStride);
        std::vector<uint8_t> packed(stride * static_cast<size_t>(kept));
        std::vector<uint8_t> filled(static_cast<size_t>(kept), 0);
        for (int32_t v = 0; v < count; ++v) {
            const auto to = static_cast<size_t>(map[static_cast<size_t>(v)]);
            if (filled[to])
                continue;
            filled[to] = 1;
            std::memcpy(&packed[to * stride], vb_->data + stride * static_cast<size_t>(v), stride);
        }
        vb_->Resize(kept);
        std::memcpy(vb_->data, packed.data(), packed.size());
    }
    if (ib_) {
        // Indices at or beyond the old vertex count are left unchanged.
        for (int32_t i = 0; i < ib_->indexCount; ++i)
            if (ib_->indices[i] < static_cast<uint32_t>(count))
                ib_->indices[i] = static_cast<uint32_t>(map[ib_->indices[i]]);
    }
    rest_.clear();
    if (frame)
        frame->box.Reset();
    needsPrepare = 1;
}

bool ozmMeshBase::ComputeTangents()
{
    // Needs an index buffer, a first texture set and normals. A buffer with neither tangents nor
    // binormals succeeds with nothing to do.
    if (!vb_ || !ib_ || !vb_->texture[0])
        return false;
    if (!vb_->normal)
        return false;
    if (!vb_->tangent && !vb_->binormal)
        return true;
    // Tangents are summed over triangle lists.
    const bool wasStrip = strip;
    // A strip mesh is converted to lists for the sum and back again afterwards, so its index
    // buffer is replaced twice.
    if (wasStrip && !ConvertToLists())
        return false;
    std::vector<uint32_t> list(ib_->indices, ib_->indices + ib_->indexCount);
    ozmComputeTangents(GeometryView(), list);
    needsPrepare = 1;
    if (wasStrip)
        ConvertToStrips();
    return true;
}

namespace {

// The index ranges a conversion works on: the whole buffer, or each palette's share.
std::vector<std::pair<int32_t, int32_t>> Ranges(const ozmSkinning* skinning, bool byPalette, bool fromStrip,
                                                int32_t indexCount)
{
    // Example: palettes of 4 and 2 triangles over an 18-index list give (0, 12) and (12, 6). Each
    // share is clamped so that it never runs past the buffer's end. For strips the primitive count
    // is taken as an index count.
    std::vector<std::pair<int32_t, int32_t>> ranges;
    if (!byPalette || !skinning) {
        ranges.emplace_back(0, indexCount);
        return ranges;
    }
    int32_t first = 0;
    for (const ozmBonePalette* p : skinning->palettes) {
        const int32_t n = fromStrip ? p->primitiveCount : p->primitiveCount * 3;
        ranges.emplace_back(first, std::clamp(n, 0, indexCount - first));
        first += ranges.back().second;
    }
    return ranges;
}

} // namespace

bool ozmMeshBase::ConvertToStrips()
{
    if (!vb_ || !ib_ || ib_->indexCount == 0 || strip)
        return true;
    // Effects draw per palette range. So with skinning and an effect, each palette's share becomes
    // its own strip and its primitive count becomes that strip's length; otherwise the whole
    // buffer becomes one strip.
    const bool byPalette = skinning && effect;
    std::vector<uint32_t> all;
    std::vector<int32_t> counts;
    for (auto [first, n] : Ranges(skinning, byPalette, false, ib_->indexCount)) {
        std::vector<uint32_t> piece;
        if (!ozmBuildOneStrip(ib_->indices + first, n, vb_->vertexCount, piece))
            return false;
        all.insert(all.end(), piece.begin(), piece.end());
        counts.push_back(static_cast<int32_t>(piece.size()));
    }
    // Records the triangle count from before the conversion.
    stripSourceTriangles = ib_->indexCount / 3;
    auto* fresh = new ozmIndexBuffer;
    fresh->SetData(static_cast<int>(all.size()), all.data(), static_cast<int>(all.size()));
    // The new buffer arrives with one reference, and SetIndexBuffer raises it to the mesh's count.
    SetIndexBuffer(fresh);
    if (byPalette)
        for (size_t i = 0; i < counts.size(); ++i)
            skinning->palettes[i]->primitiveCount = counts[i];
    strip = true;
    needsPrepare = 1; // device buffers and ranges are made again at the next queueing
    return true;
}

bool ozmMeshBase::ConvertToLists()
{
    if (!vb_ || !ib_ || ib_->indexCount == 0 || !strip)
        return true;
    const bool byPalette = skinning && effect;
    std::vector<uint32_t> all;
    std::vector<int32_t> counts;
    for (auto [first, n] : Ranges(skinning, byPalette, true, ib_->indexCount)) {
        std::vector<uint32_t> piece;
        if (!ozmStripToList(ib_->indices + first, n, piece))
            return false;
        all.insert(all.end(), piece.begin(), piece.end());
        // Palette counts here are triangles: the list length divided by 3.
        counts.push_back(static_cast<int32_t>(piece.size() / 3));
    }
    auto* fresh = new ozmIndexBuffer;
    fresh->SetData(static_cast<int>(all.size()), all.data(), static_cast<int>(all.size()));
    SetIndexBuffer(fresh);
    if (byPalette)
        for (size_t i = 0; i < counts.size(); ++i)
            skinning->palettes[i]->primitiveCount = counts[i];
    strip = false;
    needsPrepare = 1;
    return true;
}

void ozmMeshBase::CopyTo(ozmMeshBase* target, uint32_t flags) const
{
    if (!target || target == this)
        return;
    target->options = options;
    target->strip = strip;
    if (material_) {
        ozmMaterial* m = (flags & kCloneDeepMaterial) ? material_->Clone(true) : material_->Share();
        target->SetMaterial(m, true);
        // SetMaterial raised it to the target's count; the reference made here was the first.
        // A bound effect is named on the copy's material, so the copy loads it with its next
        // material.
        if (effect && m)
            m->SetEffectName(effect->descriptionPath.c_str());
    }
    if (vb_) {
        // With kCloneDuplicateBuffers the vertex buffer is duplicated and the index buffer cloned;
        // without it the vertex buffer is cloned and the index buffer shared.
        auto* vb = static_cast<ozmVertexBufferDX9*>((flags & kCloneDuplicateBuffers) ? vb_->Duplicate()
                                                                                     : vb_->Clone());
        target->SetVertexBuffer(vb);
    }
    if (ib_) {
        auto* ib =
            static_cast<ozmIndexBuffer*>((flags & kCloneDuplicateBuffers) ? ib_->Clone() : ib_->Share());
        target->SetIndexBuffer(ib);
    }
    if (skinning) {
        // The skin clone is bound to the root of the target's frame when the target has one.
        ozmFrame* root = target->frame ? target->frame->GetRoot() : nullptr;
        target->SetSkinning(skinning->Clone(target, root), false);
    }
    target->weightCount = weightCount;
    target->cullMode = cullMode;
    target->needsPrepare = 1;
}

ozmSceneMesh* ozmMeshBase::Clone(uint32_t flags, ozmFrame* owner)
{
    ozmMesh* copy = NewMeshArray(1);
    // The owner frame is set before copying, so the skin clone binds to that frame's root.
    copy->frame = owner;
    CopyTo(copy, flags);
    return copy;
}

bool ozmMeshBase::UnloadTextures()
{
    return material_ ? material_->UnloadTextures() : true;
}

bool ozmMeshBase::ReloadTextures()
{
    return material_ ? material_->ReloadTextures() : true;
}

int32_t ozmMeshBase::GetSystemMemorySize() const
{
    // Four bytes of base plus vertices times stride plus four bytes per triangle and line index.
    // For example, 100 vertices at 32 bytes and 300 indices give 4 + 3200 + 1200 = 4404.
    int32_t bytes = 4;
    if (vb_ && vb_->data)
        bytes += vb_->vertexCount * vb_->layoutStride;
    if (ib_)
        bytes += 4 * (ib_->indexCount + ib_->lineIndexCount);
    return bytes;
}

int32_t ozmMeshBase::GetVideoMemorySize() const
{
    // Device vertices times the device stride, plus the source stride when there are two streams,
    // plus the device indices. For example, 100 vertices with 32-byte device and source strides
    // give 6400.
    int32_t bytes = 0;
    if (vb_ && vb_->hasDeviceBuffer)
        bytes += vb_->deviceVertexCount * (vb_->deviceStride + (vb_->twoStreams ? vb_->sourceStride : 0));
    if (ib_ && ib_->hasDeviceBuffer)
        bytes += ib_->indexCount * ib_->indexSize;
    return bytes;
}
