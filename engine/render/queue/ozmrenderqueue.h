// The render queue.
//
// During a frame the scene queues drawables (ozmRenderItem, usually meshes) into eight render
// lists, one per render bucket: 1 opaque, 2 additive, 3 render-to-texture, 4 modulate, 5 shadow
// volumes, 6 on-top, 7 alpha, 8 second alpha. Flush sorts each list (gather equal materials,
// optionally far to near, then ascending priority), draws the lists in a fixed order, each
// under its own blend, depth and stencil states, runs the two stencil passes of the shadow
// volumes and darkens the shadowed pixels, then draws the overlays (3D lines, 2D lines, texts)
// and empties everything. One queue lives in the engine object for the whole run; it holds
// plain pointers, so an item leaving the scene removes itself (Remove).
//
// Within a list, an item's material is set up when the item is flagged (every queued item is;
// the merge clears the flag of items gathered behind an equal one) or when it differs from the
// material the list set up last, so sorting can never leave an item with another's material.
#pragma once

#include "engine/core/ozmarray.h"
#include "engine/core/ozmvector3.h"
#include "engine/render/draw/ozmrenderitem.h"
#include "engine/render/queue/ozmoverlay.h"
#include "platform/gfx/gfxtypes.h"

#include <cstdint>

class ozmTextureManager;

namespace gfx {
class Surface;
}

class ozmRenderList {
public:
    ozmRenderList();
    // Appends item (flagging it to set up its material); the array grows by 500.
    void Add(ozmRenderItem* item);
    // Removes the first position holding item; the later items move down.
    bool Remove(ozmRenderItem* item);
    // The merge, distance and priority passes, each when its flag is set. cameraPosition null:
    // no distance pass.
    void Sort(const ozmVector3* cameraPosition);
    void Free() { items.Free(); }

    int32_t Count() const { return items.count; }
    ozmRenderItem* operator[](int i) const { return items[i]; }

    ozmArray<ozmRenderItem*> items;
    bool merge = true;
    bool byDistance = false;
    bool byPriority = true;
};

enum ozmRenderBucket {
    kBucketOpaque = 1,
    kBucketAdditive = 2,
    kBucketRenderToTexture = 3,
    kBucketModulate = 4,
    kBucketShadowVolume = 5,
    kBucketOnTop = 6,
    kBucketAlpha = 7,      // opaque materials whose texture has alpha
    kBucketFadedAlpha = 8, // materials below full opacity whose texture has alpha
};

class ozmRenderer {
public:
    ozmRenderer();
    virtual ~ozmRenderer() = default;

    virtual void BeginRenderToTexture() = 0;
    virtual void EndRenderToTexture() = 0;
    virtual void SetTarget(gfx::Texture* texture, uint32_t clearColour) = 0;
    virtual void SetItemTransform(ozmRenderTarget* target) = 0;

    // Queues item in the list of its bucket; a bucket outside 1..8 queues nothing.
    void Queue(ozmRenderItem* item);
    // Removes item from every list holding it (a shadow caster's mesh sits in two).
    bool Remove(ozmRenderItem* item);
    void FreeLists();
    bool Reset(const ozmVector3* camera);
    void ResetFrameCounters();
    // The position the distance sort measures from; null: none.
    void SetCamera(const ozmVector3* position);
    // The viewport being drawn; null: the whole back buffer.
    void SetViewport(const gfx::D3DVIEWPORT9* viewport);

    void AddLine2D(const ozmLine2D& line) { lines2D.Add(line); }
    void AddText(const ozmText2D& text) { texts.Add(text); }

    ozmRenderList& List(int bucket) { return lists[bucket - 1]; }

    ozmRenderList lists[8];
    ozmArray<ozmLine2D> lines2D{100};
    ozmArray<ozmLine3D> lines3D{100};
    ozmArray<ozmText2D> texts{25};
    bool hasCamera = false;
    ozmVector3 cameraPosition;
    bool hasViewport = false;
    gfx::D3DVIEWPORT9 viewport;
    bool drawingShadowVolumes = false;
    bool drawingRenderToTexture = false;
    bool renderToTextureStates = false;
    // While a projected shadow renders its caster: every item queued goes to the
    // render-to-texture list drawn into this target.
    ozmRenderTarget* shadowTarget = nullptr;

    // Engine settings the flush reads (the engine object keeps them current).
    uint32_t ambientColour = 0;
    bool normalizeNormals = false;
    bool useWBuffer = false;
    bool wBufferCapable = false;
    // Prints a queued text with the current scene's font; null (no current scene): texts are
    // dropped.
    void (*printText)(const ozmText2D& text) = nullptr;
    // Whose plain-modulate stage set-up is put back after the modulate list (the engine gives
    // its texture manager); null: nothing to restore.
    ozmTextureManager* stageOwner = nullptr;
};

class ozmRendererDX9 : public ozmRenderer {
public:
    ~ozmRendererDX9() override;

    void BeginRenderToTexture() override;
    void EndRenderToTexture() override;
    void SetTarget(gfx::Texture* texture, uint32_t clearColour) override;
    void SetItemTransform(ozmRenderTarget* target) override;

    // Draws and empties everything queued; false (error 48) on an unknown render type.
    bool Flush();
    // Draws one item at once; null gives true.
    bool DrawNow(ozmRenderItem* item);

    bool DrawList(ozmRenderList& list);
    bool DrawRenderToTextureList(ozmRenderList& list);
    void BeginShadowVolumes();
    void SetStencilIncrementPass();
    void SetStencilDecrementPass();
    void DarkenShadows();

private:
    // Draws the run of items of one render type starting at items[first]; returns how many.
    int DrawRun(ozmRenderItem* const* items, int count);
    void ApplyDefaultMaterial();

    gfx::Surface* savedTarget_ = nullptr;
    gfx::D3DVIEWPORT9 savedViewport_;
    // The item whose material the current list set up last.
    const ozmRenderItem* appliedFrom_ = nullptr;
};
