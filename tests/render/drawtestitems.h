// Drawables for the draw-path tests: screen-space quads queued like meshes, and a material
// that colours its items through the texture factor.
#pragma once

#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/draw/ozmrenderitem.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "platform/gfx/gfxdevice.h"
#include "platform/gfx/gfxvertexformat.h"

#include <string>
#include <vector>

namespace zmtest {

// A quad of screen pixels (x0, y0)-(x1, y1) at depth z in one ARGB colour, drawn as a strip from
// its own vertex buffer. Vertex order sets the winding: clockwise on screen unless reversed.
class QuadItem : public ozmRenderItem {
public:
    QuadItem(float x0, float y0, float x1, float y1, uint32_t argb, float z, int bucket,
             bool reversed = false)
    {
        vb.checkOnDelete = 0;
        vb.SetData(gfx::VF_SCREENPOS | gfx::VF_COLOR, 4, nullptr, 0, 0);
        const float xs[4] = {x0, x1, x0, x1};
        const float ys[4] = {y0, y0, y1, y1};
        for (int i = 0; i < 4; ++i) {
            const int k = reversed ? (i == 1 ? 2 : i == 2 ? 1 : i) : i;
            float* p = vb.At(vb.screenPos, k);
            p[0] = xs[i], p[1] = ys[i], p[2] = z, p[3] = 1.0f;
            *vb.At(vb.color, k) = argb;
        }
        renderBucket = bucket;
        vertexBuffer = &vb;
    }
    bool Draw(int) override
    {
        ++draws;
        return DrawVertexBuffer(&vb, nullptr, true);
    }
    ozmVertexBufferDX9 vb;
    int draws = 0;
};

// Colours what it draws with one ARGB value (stage 0 selects the texture factor).
class FactorMaterial : public ozmRenderMaterial {
public:
    explicit FactorMaterial(uint32_t argb, std::vector<std::string>* log = nullptr, std::string name = "")
        : colour(argb), log_(log), name_(std::move(name))
    {
    }
    void SelectItem(const ozmRenderItem*) override {}
    bool ApplyTechnique(int technique, int) override
    {
        gfx::Device* d = ozmGetDevice();
        d->SetRenderState(gfx::D3DRS_TEXTUREFACTOR, colour);
        d->SetTextureStageState(0, gfx::D3DTSS_COLOROP, gfx::D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, gfx::D3DTSS_COLORARG1, gfx::D3DTA_TFACTOR);
        d->SetTextureStageState(0, gfx::D3DTSS_ALPHAOP, gfx::D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, gfx::D3DTSS_ALPHAARG1, gfx::D3DTA_TFACTOR);
        if (log_)
            log_->push_back(name_ + ":" + std::to_string(technique));
        return true;
    }
    bool WantsEnvironmentCoords() const override { return false; }
    gfx::BaseTexture* StageTexture(int) const override { return nullptr; }
    uint32_t colour;

private:
    std::vector<std::string>* log_;
    std::string name_;
};

} // namespace zmtest
