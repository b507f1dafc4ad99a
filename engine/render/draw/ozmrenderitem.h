// What the render queue and the draw functions see of a queued drawable.
//
// Meshes derive from ozmRenderItem: the queue sorts items by these fields, makes the item's
// effect current, points the run's material at the item, sets the world matrix and calls Draw.
// The queue holds plain pointers; an item removes itself from the queue (ozmRenderer::Remove)
// before it is destroyed.
#pragma once

#include "engine/core/ozmmatrix.h"

#include <cstdint>

namespace gfx {
class BaseTexture;
class Texture;
} // namespace gfx

class ozmEffect;
class ozmVertexBuffer;
class ozmRenderItem;

// The material set-ups the queue asks of a material.
class ozmRenderMaterial {
public:
    virtual ~ozmRenderMaterial() = default;
    // The material now draws with item's sampler options.
    virtual void SelectItem(const ozmRenderItem* item) = 0;
    // Sets up technique (0..10) for pass (-1 = the single-pass form).
    virtual bool ApplyTechnique(int technique, int pass) = 0;
    // Whether the material wants generated environment coordinates.
    virtual bool WantsEnvironmentCoords() const = 0;
    // The texture of a stage (0 diffuse, 1 bump, 2 environment), or null.
    virtual gfx::BaseTexture* StageTexture(int stage) const = 0;
};

// A projected-shadow texture that render-to-texture items draw into.
class ozmRenderTarget {
public:
    virtual ~ozmRenderTarget() = default;
    virtual gfx::Texture* TargetTexture() = 0; // a render-target texture
    virtual const ozmMatrix& TargetView() const = 0;
    virtual const ozmMatrix& TargetProjection() const = 0;
    virtual ozmRenderMaterial* TargetMaterial() = 0; // may be null
};

class ozmRenderItem {
public:
    virtual ~ozmRenderItem() = default;
    // Draws the item with the states the queue has set; flags as the mesh defines them.
    virtual bool Draw(int flags) = 0;
    // Whether two items' sampler-option records are equal; meshes compare their records.
    virtual bool SameSamplerOptions(const ozmRenderItem&) const { return true; }

    int32_t renderBucket = 1; // 1..8
    int32_t renderType = 10;  // 0..10
    uint8_t applyMaterial = 0;
    ozmRenderMaterial* material = nullptr;
    const ozmMatrix* worldMatrix = nullptr;
    float distance = 0.0f;
    int32_t priority = 10;
    ozmEffect* effect = nullptr;
    ozmVertexBuffer* vertexBuffer = nullptr;
    ozmMatrix transform;
    ozmRenderTarget* renderTarget = nullptr; // bucket 3 only
};
