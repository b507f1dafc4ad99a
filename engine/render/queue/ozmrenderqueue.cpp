/*
 * Queues render items into bucket lists, and Flush draws them in a fixed order: render-to-texture,
 * opaque, modulate, on-top, alpha, additive, faded alpha, shadow volumes, then 3D lines, 2D lines
 * and texts. DrawList sorts a list and splits it into runs of one render type for DrawRun. DrawRun
 * sets a material up only when the item is flagged or the material changed. A list is emptied by
 * setting its count to zero; the alpha and shadow lists put the count back between their two
 * passes. Every render state goes through RS, which does nothing without a device.
 */
#include "engine/render/queue/ozmrenderqueue.h"

#include "engine/core/ozmerror.h"
#include "engine/render/draw/ozmeffect.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "engine/render/material/ozmtexturemanager.h"
#include "platform/gfx/gfxdevice.h"
#include "platform/gfx/gfxvertexformat.h"

using namespace gfx;

namespace {

// The code passed to OZM_REPORT when an item's render type falls outside 0 to 10.
constexpr int kUnknownRenderType = 48;

void RS(D3DRENDERSTATETYPE state, DWORD value)
{
    if (Device* d = ozmGetDevice())
        d->SetRenderState(state, value);
}

void Blend(DWORD source, DWORD destination)
{
    RS(D3DRS_SRCBLEND, source);
    RS(D3DRS_DESTBLEND, destination);
}

} // namespace

// ---- ozmRenderer: the lists.

ozmRenderer::ozmRenderer() = default;

void ozmRenderer::Queue(ozmRenderItem* item)
{
    // Items outside buckets 1 to 8 are dropped silently.
    if (!item || item->renderBucket < 1 || item->renderBucket > 8)
        return;
    // While a shadow target is set, every item goes to the render-to-texture list with its target
    // overwritten, whatever its own bucket.
    if (shadowTarget) {
        item->renderTarget = shadowTarget;
        List(kBucketRenderToTexture).Add(item);
        return;
    }
    List(item->renderBucket).Add(item);
}

bool ozmRenderer::Remove(ozmRenderItem* item)
{
    // The shadow-volume list too: an item destroyed while queued there must not be drawn.
    static const int kOrder[] = {kBucketOpaque, kBucketAdditive, kBucketRenderToTexture, kBucketModulate,
                                 kBucketOnTop,  kBucketAlpha,    kBucketFadedAlpha,      kBucketShadowVolume};
    bool removed = false;
    // The inner loop repeats because a list's Remove takes out only the first copy, and an item
    // queued twice must be removed everywhere.
    for (int bucket : kOrder)
        while (List(bucket).Remove(item))
            removed = true;
    return removed;
}

void ozmRenderer::FreeLists()
{
    // The shadow-volume list is left as it is here.
    for (int bucket = 1; bucket <= 8; ++bucket)
        if (bucket != kBucketShadowVolume)
            List(bucket).Free();
    lines2D.Free();
    lines3D.Free();
    texts.Free();
}

bool ozmRenderer::Reset(const ozmVector3* camera)
{
    FreeLists();
    SetCamera(camera);
    return true;
}

void ozmRenderer::ResetFrameCounters()
{
    ozmLowLevel().primitives = 0;
}

void ozmRenderer::SetCamera(const ozmVector3* position)
{
    hasCamera = position != nullptr;
    // A null camera also turns off the distance sort in DrawList, since Sort then gets no
    // position.
    cameraPosition = position ? *position : ozmVector3();
}

void ozmRenderer::SetViewport(const D3DVIEWPORT9* vp)
{
    hasViewport = vp != nullptr;
    // Without a viewport, DarkenShadows covers the whole back buffer.
    viewport = vp ? *vp : D3DVIEWPORT9{};
}

// ---- ozmRendererDX9.

ozmRendererDX9::~ozmRendererDX9()
{
    if (savedTarget_)
        savedTarget_->Release();
}

void ozmRendererDX9::BeginRenderToTexture()
{
    Device* d = ozmGetDevice();
    if (!d)
        return;
    // At most one saved reference is kept: any earlier one is released before the next
    // GetRenderTarget.
    if (savedTarget_)
        savedTarget_->Release();
    savedTarget_ = nullptr;
    // The reference GetRenderTarget adds is released in EndRenderToTexture, after the target is
    // put back.
    d->GetRenderTarget(0, &savedTarget_);
    d->GetViewport(&savedViewport_);
    // Flush sets renderToTextureStates only around its render-to-texture step, so only then do
    // lighting, shading and ambient change.
    if (renderToTextureStates) {
        SetAmbientColor(0);
        RS(D3DRS_SHADEMODE, D3DSHADE_FLAT);
        RS(D3DRS_LIGHTING, 0u);
    }
}

void ozmRendererDX9::EndRenderToTexture()
{
    Device* d = ozmGetDevice();
    if (!d)
        return;
    if (renderToTextureStates) {
        RS(D3DRS_LIGHTING, 1u);
        SetAmbientColor(ambientColour);
        RS(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    }
    // The saved target goes back before its reference is dropped, so the device still has it when
    // SetRenderTarget runs.
    d->SetRenderTarget(0, savedTarget_);
    if (savedTarget_)
        savedTarget_->Release();
    savedTarget_ = nullptr;
    // Setting a target resets the viewport to all of it; the scene's viewport comes back.
    if (renderToTextureStates)
        d->SetViewport(&savedViewport_);
}

void ozmRendererDX9::SetTarget(Texture* texture, uint32_t clearColour)
{
    Device* d = ozmGetDevice();
    if (!d || !texture)
        return;
    Surface* surface = nullptr;
    // If the surface can't be had, the target and viewport stay as they were.
    if (Failed(texture->GetSurfaceLevel(0, &surface)) || !surface)
        return;
    d->SetRenderTarget(0, surface);
    // After SetRenderTarget the device keeps its own reference, so this one can go.
    surface->Release();
    D3DVIEWPORT9 vp;
    vp.Width = texture->LevelWidth(0);
    vp.Height = texture->LevelHeight(0);
    d->SetViewport(&vp);
    // The target has a depth buffer of its own; it starts every use cleared with the colour.
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clearColour, 1.0f, 0);
}

void ozmRendererDX9::SetItemTransform(ozmRenderTarget* target)
{
    if (!target)
        return;
    SetTarget(target->TargetTexture(), 0x00FFFFFF);
    SetViewProjection(&target->TargetView(), &target->TargetProjection());
}

int ozmRendererDX9::DrawRun(ozmRenderItem* const* items, int count)
{
    // A run is the longest prefix sharing the first item's render type. It is at least one item
    // long, which lets DrawList always advance.
    const int type = items[0]->renderType;
    ozmLowLevelState& ll = ozmLowLevel();
    int drawn = 0;
    while (drawn < count && items[drawn]->renderType == type) {
        ozmRenderItem* item = items[drawn];
        ll.currentEffect = item->effect;
        if (item->effect)
            item->effect->currentMesh = item;

        // Set up when flagged, or when the list's last set-up was another material: after the
        // sorts an unflagged item may follow a different material.
        bool flagged = item->applyMaterial != 0;
        // For example: A is flagged with material M, so it is set up; B has M and equal sampler
        // options but no flag, so it is skipped; C has material N and no flag, so it is set up
        // again.
        if (item->material && !flagged)
            flagged = !appliedFrom_ || appliedFrom_->material != item->material ||
                      !item->SameSamplerOptions(*appliedFrom_);
        ozmRenderMaterial* material = nullptr;
        if (flagged && item->material) {
            item->material->SelectItem(item);
            appliedFrom_ = item;
        }
        // The material used is the one last set up in this list, so an item with no material draws
        // with its predecessor's.
        if (appliedFrom_)
            material = appliedFrom_->material;

        // Every item sets its world matrix: one without gets the identity, never the last one's.
        SetWorldMatrix(0, item->worldMatrix);

        // Sphere-map coordinates are made into the given set, only when the material asks for them
        // and the item has a vertex buffer.
        auto coords = [&](int set) {
            if (material && material->WantsEnvironmentCoords() && item->vertexBuffer)
                item->vertexBuffer->GenerateSphereMap(&item->transform, set);
        };
        auto setup = [&](int technique, int pass) {
            if (material)
                material->ApplyTechnique(technique, pass);
        };
        auto draw = [&] { item->Draw(0); };
        auto blendModulate = [] {
            RS(D3DRS_ALPHABLENDENABLE, 1u);
            Blend(D3DBLEND_ZERO, D3DBLEND_SRCCOLOR);
        };
        auto blendOff = [] {
            Blend(D3DBLEND_ONE, D3DBLEND_ZERO);
            RS(D3DRS_ALPHABLENDENABLE, 0u);
        };
        // Types 0 to 6 and 10 apply their technique only when flagged. Types 7 to 9 run every pass
        // for every item, and in 7 and 9 the second pass multiplies into what is already drawn.
        switch (type) {
        case 0:
            // A type-0 item with an effect of its own skips the material technique.
            if (flagged && !item->effect)
                setup(0, -1);
            draw();
            break;
        case 1:
            coords(0);
            if (flagged)
                setup(1, -1);
            draw();
            break;
        case 2:
            coords(1);
            if (flagged)
                setup(2, -1);
            draw();
            break;
        case 3:
            if (flagged)
                setup(3, -1);
            draw();
            break;
        case 4:
            coords(2);
            if (flagged)
                setup(4, -1);
            draw();
            break;
        case 5:
            if (flagged)
                setup(5, -1);
            draw();
            break;
        case 6:
            coords(1);
            if (flagged)
                setup(6, -1);
            draw();
            break;
        case 7:
            coords(1);
            setup(7, 0);
            draw();
            setup(7, 1);
            blendModulate();
            draw();
            blendOff();
            break;
        case 8:
            setup(8, 0);
            draw();
            setup(8, 1);
            draw();
            break;
        case 9:
            coords(2);
            setup(9, 0);
            draw();
            setup(9, 1);
            blendModulate();
            draw();
            setup(9, 2);
            draw();
            blendOff();
            break;
        case 10:
            if (flagged && item->material)
                setup(10, -1);
            draw();
            break;
        // Unreachable from DrawList and DrawNow, which both reject types outside 0 to 10.
        default:
            break;
        }
        ++drawn;
    }
    ll.currentEffect = nullptr;
    return drawn;
}

bool ozmRendererDX9::DrawList(ozmRenderList& list)
{
    if (list.Count() == 0 || !list.items.Data())
        return true;
    list.Sort(hasCamera ? &cameraPosition : nullptr);
    // Clearing this makes the first material item of each list set itself up, flagged or not.
    appliedFrom_ = nullptr;
    ozmRenderItem* const* items = list.items.Data();
    int at = 0;
    const int count = list.Count();
    while (at < count) {
        const int type = items[at]->renderType;
        // One bad type stops the whole list: the count is left as it was, and Flush returns false.
        if (type < 0 || type > 10) {
            OZM_REPORT(kUnknownRenderType, OZM_CRITICAL);
            return false;
        }
        at += DrawRun(items + at, count - at);
    }
    // Only the count is cleared; the items are neither freed nor told.
    list.items.count = 0;
    return true;
}

bool ozmRendererDX9::DrawNow(ozmRenderItem* item)
{
    if (!item)
        return true;
    if (item->renderType < 0 || item->renderType > 10) {
        OZM_REPORT(kUnknownRenderType, OZM_CRITICAL);
        return false;
    }
    // The item is drawn at once, without being queued or sorted.
    appliedFrom_ = nullptr;
    DrawRun(&item, 1);
    return true;
}

bool ozmRendererDX9::DrawRenderToTextureList(ozmRenderList& list)
{
    if (list.Count() == 0 || !list.items.Data())
        return true;
    list.Sort(hasCamera ? &cameraPosition : nullptr);
    ozmLowLevelState& ll = ozmLowLevel();
    // The targets' views replace the scene camera's only for this pass.
    const ozmMatrix sceneView = ll.view;
    const ozmMatrix sceneProjection = ll.projection;
    ozmRenderTarget* previous = nullptr;
    for (int i = 0; i < list.Count(); ++i) {
        ozmRenderItem* item = list[i];
        // The target is switched, and cleared again by SetTarget, each time an item's target
        // differs from the previous item's.
        if (i == 0 || item->renderTarget != previous)
            SetItemTransform(item->renderTarget);
        previous = item->renderTarget;
        ll.currentEffect = item->effect;
        if (item->effect)
            item->effect->currentMesh = item;
        SetWorldMatrix(0, item->worldMatrix);
        // Each item is drawn with its target's material, technique 0.
        if (item->renderTarget)
            if (ozmRenderMaterial* m = item->renderTarget->TargetMaterial())
                m->ApplyTechnique(0, -1);
        item->Draw(0);
    }
    ll.currentEffect = nullptr;
    list.items.count = 0;
    SetViewProjection(&sceneView, &sceneProjection);
    return true;
}

// Blending with factors zero and one leaves the colour unchanged. Depth is tested but not written,
// and stencil writes are on, so the volumes only change the stencil.
void ozmRendererDX9::BeginShadowVolumes()
{
    SetWorldMatrix(0, nullptr);
    if (Device* d = ozmGetDevice())
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    RS(D3DRS_FOGENABLE, 0u);
    RS(D3DRS_ALPHABLENDENABLE, 1u);
    RS(D3DRS_STENCILENABLE, 1u);
    RS(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF);
    Blend(D3DBLEND_ZERO, D3DBLEND_ONE);
    RS(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    RS(D3DRS_ZWRITEENABLE, 0u);
    RS(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
}

// The first pass draws the faces that clockwise culling keeps, adding 1 to the stencil where the
// depth test passes; the decrement pass then draws the other winding.
void ozmRendererDX9::SetStencilIncrementPass()
{
    RS(D3DRS_STENCILREF, 1);
    RS(D3DRS_STENCILMASK, 0xFFFFFFFF);
    RS(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    RS(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    RS(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    RS(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
    RS(D3DRS_CULLMODE, D3DCULL_CW);
}

void ozmRendererDX9::SetStencilDecrementPass()
{
    RS(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    RS(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    RS(D3DRS_STENCILPASS, D3DSTENCILOP_DECR);
    RS(D3DRS_CULLMODE, D3DCULL_CCW);
}

void ozmRendererDX9::DarkenShadows()
{
    Device* d = ozmGetDevice();
    if (!d)
        return;
    RS(D3DRS_ZWRITEENABLE, 1u);
    RS(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    RS(D3DRS_CULLMODE, D3DCULL_CCW);
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    RS(D3DRS_ZENABLE, D3DZB_FALSE);
    // With reference 1 and less-or-equal, a pixel passes where its stencil is at least 1. For
    // example, incremented twice and decremented once gives 1, so it is darkened; a pixel at 0 is
    // left alone.
    RS(D3DRS_STENCILREF, 1);
    RS(D3DRS_STENCILMASK, 0xFFFFFFFF);
    RS(D3DRS_STENCILFUNC, D3DCMP_LESSEQUAL);
    RS(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    RS(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    RS(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    SetWorldMatrix(0, nullptr);

    // The quad covers the viewport set on the renderer, or else the back buffer.
    const float w = static_cast<float>(hasViewport ? viewport.Width : d->BackBufferWidth());
    const float h = static_cast<float>(hasViewport ? viewport.Height : d->BackBufferHeight());
    ozmLowLevel().currentEffect = nullptr;
    struct V {
        float x, y, z, rhw;
        uint32_t colour;
    };
    // A screen-space quad in one colour, drawn as a triangle strip over the whole area and blended
    // with its alpha.
    V quad[4] = {{0, 0, 0, 1, 0x7F000000},
                 {w, 0, 0, 1, 0x7F000000},
                 {0, h, 0, 1, 0x7F000000},
                 {w, h, 0, 1, 0x7F000000}};
    // A temporary buffer over the stack array; the data is detached before the buffer goes out of
    // scope.
    ozmVertexBufferDX9 vb;
    vb.checkOnDelete = 0;
    vb.SetFormat(VF_SCREENPOS | VF_COLOR, false);
    vb.vertexCount = 4;
    vb.SetExternalData(quad, false);
    DrawVertexBuffer(&vb, nullptr, true);
    vb.SetExternalData(nullptr, false);
    // The next draw must not take this temporary for the buffer bound last.
    ozmForgetBufferCache();

    RS(D3DRS_ALPHABLENDENABLE, 0u);
    // Depth goes back to the W buffer only when it is both wanted and supported.
    RS(D3DRS_ZENABLE, (useWBuffer && wBufferCapable) ? D3DZB_USEW : D3DZB_TRUE);
    RS(D3DRS_STENCILENABLE, 0u);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
}

void ozmRendererDX9::ApplyDefaultMaterial()
{
    // A fresh material: white diffuse and ambient, nothing else, and no texture stage.
    Device* d = ozmGetDevice();
    if (!d)
        return;
    // Zero-initialised, so specular, emissive and power are all zero.
    D3DMATERIAL9 m{};
    m.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    m.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    d->SetMaterial(&m);
    d->SetTexture(0, nullptr);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

bool ozmRendererDX9::Flush()
{
    RS(D3DRS_ZWRITEENABLE, 1u);
    RS(D3DRS_NORMALIZENORMALS, normalizeNormals ? 1u : 0u);
    drawingShadowVolumes = false;
    drawingRenderToTexture = false;
    // Only the render-to-texture step runs with these states.
    renderToTextureStates = true;

    ozmRenderList& rtt = List(kBucketRenderToTexture);
    if (rtt.Count() > 0) {
        drawingRenderToTexture = true;
        BeginRenderToTexture();
        const bool ok = DrawRenderToTextureList(rtt);
        EndRenderToTexture();
        drawingRenderToTexture = false;
        // End still runs on failure, so the scene's target and viewport come back first.
        if (!ok)
            return false;
    }
    renderToTextureStates = false;

    if (!DrawList(List(kBucketOpaque)))
        return false;
    // Blending stays on from the modulate list through faded alpha; each bucket sets its own
    // factors.
    RS(D3DRS_ALPHABLENDENABLE, 1u);

    ozmRenderList& modulate = List(kBucketModulate);
    if (modulate.Count() > 0) {
        Blend(D3DBLEND_ZERO, D3DBLEND_SRCCOLOR);
        // A white ambient lets modulate items multiply by their own colour; the scene ambient is
        // put back after.
        SetAmbientColor(0x00FFFFFF);
        const bool ok = DrawList(modulate);
        SetAmbientColor(ambientColour);
        if (!ok)
            return false;
    }
    // The texture stages are set back to plain modulate, even when there were no modulate items.
    if (stageOwner)
        stageOwner->SetPlainModulate();

    ozmRenderList& onTop = List(kBucketOnTop);
    if (onTop.Count() > 0) {
        Blend(D3DBLEND_ONE, D3DBLEND_ZERO);
        // On-top items ignore depth, and the comparison goes back to less-or-equal after them.
        RS(D3DRS_ZFUNC, D3DCMP_ALWAYS);
        const bool ok = DrawList(onTop);
        RS(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        if (!ok)
            return false;
    }

    // Alpha items are blended twice: first without depth writes, then with them.
    auto twoSided = [this](ozmRenderList& list) {
        if (list.Count() == 0)
            return true;
        Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        RS(D3DRS_ALPHATESTENABLE, 1u);
        RS(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        RS(D3DRS_ALPHAREF, 0);
        RS(D3DRS_ZWRITEENABLE, 0u);
        // DrawList empties the list; putting the count back lets the second pass draw the same
        // items, which are still in the array.
        const int kept = list.items.count;
        if (!DrawList(list))
            return false;
        RS(D3DRS_ZWRITEENABLE, 1u);
        list.items.count = kept;
        if (!DrawList(list))
            return false;
        RS(D3DRS_ALPHATESTENABLE, 0u);
        return true;
    };
    if (!twoSided(List(kBucketAlpha)))
        return false;
    ozmRenderList& additive = List(kBucketAdditive);
    if (additive.Count() > 0) {
        Blend(D3DBLEND_ONE, D3DBLEND_ONE);
        if (!DrawList(additive))
            return false;
    }
    if (!twoSided(List(kBucketFadedAlpha)))
        return false;

    Blend(D3DBLEND_ONE, D3DBLEND_ZERO);
    RS(D3DRS_ALPHABLENDENABLE, 0u);

    ozmRenderList& shadows = List(kBucketShadowVolume);
    if (shadows.Count() > 0) {
        drawingShadowVolumes = true;
        BeginShadowVolumes();
        SetStencilIncrementPass();
        // The same count trick lets one list be drawn in both the increment and the decrement
        // pass.
        const int kept = shadows.items.count;
        if (!DrawList(shadows))
            return false;
        SetStencilDecrementPass();
        shadows.items.count = kept;
        if (!DrawList(shadows))
            return false;
        DarkenShadows();
        drawingShadowVolumes = false;
    }

    // Lighting is off and the plain material is set, so the lines take only their own colours.
    RS(D3DRS_LIGHTING, 0u);
    ApplyDefaultMaterial();
    SetWorldMatrix(0, nullptr);
    for (const ozmLine3D& l : lines3D)
        DrawLine3D(l.from, l.to, l.r, l.g, l.b, l.a);
    lines3D.count = 0;

    // 2D lines and texts ignore depth; texts are drawn only when printText is set, but the list is
    // emptied either way.
    RS(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    for (const ozmLine2D& l : lines2D)
        DrawLine2D(l.x0, l.y0, l.x1, l.y1, l.r, l.g, l.b, l.a);
    lines2D.count = 0;
    if (printText)
        for (const ozmText2D& t : texts)
            printText(t);
    texts.count = 0;
    RS(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);

    ApplyDefaultMaterial();
    // The bound-buffer cache is forgotten after the overlays, so the next draw binds its buffer
    // again.
    ozmForgetBufferCache();
    RS(D3DRS_LIGHTING, 1u);
    return true;
}
