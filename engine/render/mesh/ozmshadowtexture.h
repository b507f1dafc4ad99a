// A projected texture shadow: a soft ground shadow under an entity without stencil work.
//
// Every frame the caster's model is drawn from the light, dark on white, into a small square
// render-target texture (the render queue's render-to-texture pass: while Render runs, every
// mesh queued goes to that pass tagged with this shadow), and the texture is laid on a flat quad
// on the ground where the light ray through the model's centre meets the ground plane. The
// quad goes to the modulate pass, so it darkens the ground under the caster and leaves the rest.
//
// The ground plane goes through the ground point's height, facing along the caster's component
// direction. Entities make one with CreateShadow and render it from their update. All shadows
// share one "_basic_buffergradient_" texture through the texture manager. Main thread only.
#pragma once

#include "engine/core/ozmentity.h"
#include "engine/core/ozmmatrix.h"
#include "engine/core/ozmvector3.h"
#include "engine/render/draw/ozmrenderitem.h"

#include <cstdint>

struct ozmLightDesc;
class ozmMaterial;
class ozmMesh;
class ozmTexture;

class ozmShadowTexture : public ozmProjectedShadow, public ozmRenderTarget {
public:
    ozmShadowTexture() = default;
    ~ozmShadowTexture() override;
    ozmShadowTexture(const ozmShadowTexture&) = delete;
    ozmShadowTexture& operator=(const ozmShadowTexture&) = delete;

    // False when the render-target texture cannot be made (the shadow then draws nothing).
    bool Create(ozmEntity* caster, int textureSize, float extent, const float* centre,
                const float* ground) override;
    // For the light manager's default light, the quad lifted 0.04 above the ground.
    bool Render() override { return Render(nullptr, 0.04f); }
    bool Render(const ozmLightDesc* light, float lift);
    // The smallest power of two at least n (1 for n <= 1), at most the device's largest texture.
    int SetTextureSize(int n);
    // e, or the largest side of the caster's box when e is exactly 0.
    void SetExtent(float e);
    void SetCentre(const float* point);
    void SetGround(const float* point);
    void Clear();

    // ozmRenderTarget.
    gfx::Texture* TargetTexture() override;
    const ozmMatrix& TargetView() const override { return lightView; }
    const ozmMatrix& TargetProjection() const override { return lightProjection; }
    ozmRenderMaterial* TargetMaterial() override;

    ozmMatrix quadPlacement;
    ozmMatrix lightView;
    ozmMatrix lightProjection;
    ozmEntity* caster = nullptr;
    ozmTexture* texture = nullptr;           // one reference
    ozmMaterial* gradientMaterial = nullptr; // one reference
    ozmMesh* groundQuad = nullptr;           // one reference
    ozmVector3 centre;
    ozmVector3 groundPoint;
    float extent = 0.0f;
    int32_t textureSize = 64;

    static constexpr const char* kGradientName = "_basic_buffergradient_";

private:
    void Place(const ozmLightDesc& light);
    bool MakeGroundQuad();
    bool MakeGradientMaterial();
};
