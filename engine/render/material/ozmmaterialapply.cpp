// The device side of materials: colours, texture stages, samplers and the technique set-ups.
#include "engine/render/material/ozmmaterial.h"

#include "engine/render/draw/ozmdeviceoptions.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/material/ozmmaterialtextures.h"
#include "engine/render/texture/ozmtexture.h"
#include "platform/gfx/gfxdevice.h"

#include <cstring>

using namespace gfx;

namespace {

// Reads four floats in r, g, b, a order, so c must point to a four-element array.
D3DCOLORVALUE Colour(const float* c)
{
    return {c[0], c[1], c[2], c[3]};
}

// Read from the services on each call, so the result follows the engine's current record and may
// be null.
const ozmSamplerOptions* EngineSampler()
{
    return ozmGetMaterialServices().engineSampler;
}

const ozmSamplerOptions* CapsSampler()
{
    return ozmGetMaterialServices().capsSampler;
}

} // namespace

gfx::BaseTexture* ozmMaterial::StageTexture(int stage) const
{
    if (stage < 0 || stage >= OZM_STAGE_COUNT)
        return nullptr;
    // Only ozmTexture stages have a device texture; empty stages and other ozmTextureBase kinds
    // give null.
    const auto* texture = dynamic_cast<const ozmTexture*>(textures[stage]);
    return texture ? texture->GetDeviceTexture() : nullptr;
}

void ozmMaterial::SelectItem(const ozmRenderItem* item)
{
    // An item that is not a sampler source resets deviceOptions to null, so ApplyStage falls back
    // to the engine's options; this has to run before ApplyStage for an item's own options to
    // apply.
    const auto* source = dynamic_cast<const ozmSamplerSource*>(item);
    deviceOptions = source ? source->GetSamplerOptions() : nullptr;
}

bool ozmMaterial::ApplyColours()
{
    Device* device = ozmGetDevice();
    if (!device)
        return false;
    D3DMATERIAL9 m;
    m.Diffuse = Colour(diffuse);
    m.Ambient = Colour(ambient);
    m.Specular = Colour(specular);
    m.Emissive = Colour(emissive);
    m.Power = power;
    // The tracks move the values the next application sends.
    const float t = ozmGetMaterialServices().materialTime;
    // The order must match the track order in the header: index 12 drives opacity, and no track
    // touches an alpha.
    float* targets[kTrackCount] = {&diffuse[0],  &diffuse[1],  &diffuse[2],  &ambient[0],  &ambient[1],
                                   &ambient[2],  &specular[0], &specular[1], &specular[2], &emissive[0],
                                   &emissive[1], &emissive[2], &opacity};
    for (int i = 0; i < kTrackCount; ++i)
        tracks[i].Evaluate(t, targets[i]);
    // The result depends on SetMaterial alone; the tracks have already moved the values even when
    // it fails.
    return Succeeded(device->SetMaterial(&m));
}

void ozmMaterial::ApplyStage(int32_t stage, uint32_t colourOp, int32_t texCoordIndex)
{
    Device* device = ozmGetDevice();
    if (!device)
        return;
    const bool managerPlain = ozmTexturesPlainModulate();
    // MODULATE turns into MODULATE2X unless both the manager and this material ask for plain
    // modulate; for example, plainModulate false gives 2x. Other ops pass through unchanged.
    if (colourOp == D3DTOP_MODULATE && !(managerPlain && plainModulate))
        colourOp = D3DTOP_MODULATE2X;
    const auto s = static_cast<DWORD>(stage);
    device->SetTextureStageState(s, D3DTSS_COLOROP, colourOp);
    device->SetTextureStageState(s, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(s, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, static_cast<DWORD>(texCoordIndex));
    // The diffuse texture decides the alpha of every stage.
    if (HasAlpha()) {
        device->SetTextureStageState(s, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(s, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    } else {
        device->SetTextureStageState(s, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }

    // Options from the item win over the engine's; with neither, the stage's sampler states keep
    // whatever they held before.
    const ozmSamplerOptions* opts = deviceOptions ? deviceOptions : EngineSampler();
    const ozmSamplerOptions* caps = CapsSampler();
    if (!opts)
        return;
    const DWORD address = opts->clampAddress ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
    device->SetSamplerState(s, D3DSAMP_ADDRESSU, address);
    device->SetSamplerState(s, D3DSAMP_ADDRESSV, address);
    // A filter counts only when both the options and the caps set its flag, so null caps leave mag
    // and min at point: linearMag in the options alone still gives point.
    auto both = [&](uint8_t ozmSamplerOptions::*field) { return opts->*field && caps && caps->*field; };
    // Magnification and minification always filter: point filtering is what every device has
    // when neither the options nor the caps allow more (none is a choice for mip levels only).
    DWORD mag = D3DTEXF_POINT;
    // Any of the three anisotropic magnification flags takes precedence over linear.
    if (both(&ozmSamplerOptions::anisoMag1) || both(&ozmSamplerOptions::anisoMag2) ||
        both(&ozmSamplerOptions::anisoMag3))
        mag = D3DTEXF_ANISOTROPIC;
    else if (both(&ozmSamplerOptions::linearMag))
        mag = D3DTEXF_LINEAR;
    DWORD min = D3DTEXF_POINT;
    if (both(&ozmSamplerOptions::anisoMin))
        min = D3DTEXF_ANISOTROPIC;
    else if (both(&ozmSamplerOptions::linearMin))
        min = D3DTEXF_LINEAR;
    device->SetSamplerState(s, D3DSAMP_MAGFILTER, mag);
    device->SetSamplerState(s, D3DSAMP_MINFILTER, min);
    // With mipMapping off the mip filter is not set at all. When it is on, linear is chosen before
    // point, and neither gives none.
    if (opts->mipMapping) {
        DWORD mip = D3DTEXF_NONE;
        if (both(&ozmSamplerOptions::linearMip))
            mip = D3DTEXF_LINEAR;
        else if (both(&ozmSamplerOptions::pointMip))
            mip = D3DTEXF_POINT;
        device->SetSamplerState(s, D3DSAMP_MIPFILTER, mip);
        // The bias always comes from the engine record, even when the item's options chose the
        // filters.
        if (mip != D3DTEXF_NONE && EngineSampler()) {
            const float bias = EngineSampler()->lodBias;
            DWORD bits = 0;
            static_assert(sizeof bits == sizeof bias);
            // The sampler state takes the float's bit pattern in a DWORD; memcpy copies the bits
            // without an aliasing cast.
            std::memcpy(&bits, &bias, sizeof bits);
            device->SetSamplerState(s, D3DSAMP_MIPMAPLODBIAS, bits);
        }
    }
}

void ozmMaterial::DisableStage(int32_t stage)
{
    // Only the colour operation is disabled; any bound texture stays set. Without a device nothing
    // happens.
    if (Device* device = ozmGetDevice())
        device->SetTextureStageState(static_cast<DWORD>(stage), D3DTSS_COLOROP, D3DTOP_DISABLE);
}

void ozmMaterial::DisableAllStages()
{
    for (int32_t s = 0; s < OZM_STAGE_COUNT; ++s)
        DisableStage(s);
}

bool ozmMaterial::ApplyStageSetup(int32_t setup)
{
    // Set-ups 0 and 1 are the same single modulated stage; 2 adds the environment on stage 1 with
    // coordinate set 1; 4 modulates detail on stage 2 with set 1 and adds the environment on stage
    // 1 with set 2.
    switch (setup) {
    case 0:
    case 1:
        ApplyStage(0, D3DTOP_MODULATE, 0);
        DisableStage(1);
        DisableStage(2);
        DisableStage(3);
        return true;
    case 2:
        ApplyStage(0, D3DTOP_SELECTARG1, 0);
        ApplyStage(1, D3DTOP_ADD, 1);
        DisableStage(2);
        DisableStage(3);
        return true;
    case 3:
        // Stage 1 disabled ends the cascade before stage 2; kept as the device would do it.
        ApplyStage(0, D3DTOP_SELECTARG1, 0);
        DisableStage(1);
        ApplyStage(2, D3DTOP_MODULATE, 1);
        DisableStage(3);
        return true;
    case 4:
        ApplyStage(0, D3DTOP_SELECTARG1, 0);
        ApplyStage(2, D3DTOP_MODULATE, 1);
        ApplyStage(1, D3DTOP_ADD, 2);
        DisableStage(3);
        return true;
    default:
        // Bump mapping (set-ups 5 and 6) is not supported by the device.
        return false;
    }
}

bool ozmMaterial::ApplyTechnique(int technique, int pass)
{
    // Colours go first; if the device refuses them, no texture stage is touched.
    if (!ApplyColours())
        return false;
    Device* device = ozmGetDevice();
    // bind only sets a texture when the stage has a device texture; otherwise the device keeps its
    // previous binding.
    auto bind = [&](DWORD stage, int source) {
        if (BaseTexture* t = StageTexture(source))
            device->SetTexture(stage, t);
    };
    switch (technique) {
    case kOzmNoTextureTechnique:
        DisableAllStages();
        return true;
    case 0:
        ApplyStageSetup(0);
        // Unlike bind, this passes the result straight through, so a missing diffuse texture binds
        // null and clears stage 0.
        device->SetTexture(0, StageTexture(OZM_STAGE_DIFFUSE));
        return true;
    case 1:
        ApplyStageSetup(1);
        bind(0, OZM_STAGE_ENVIRONMENT);
        return true;
    case 2:
    case 7:
    case 3:
    case 8:
    case 4:
    case 9: {
        // For example, 7 maps to 2, 8 to 3 and 9 to 4, while 2, 3 and 4 stay as they are.
        const int base = technique > 4 ? technique - 5 : technique; // 7, 8, 9 are 2, 3, 4 in passes
        // Pass -1 is the single multitexture pass; passes 0, 1 and 2 draw one texture each through
        // stage 0.
        if (pass == -1) {
            ApplyStageSetup(base);
            bind(0, OZM_STAGE_DIFFUSE);
            if (base == 2)
                bind(1, OZM_STAGE_ENVIRONMENT);
            if (base >= 3)
                bind(2, OZM_STAGE_DETAIL);
            // Base 4 binds the environment texture to stage 1 and detail to stage 2, matching
            // set-up 4's coordinate sets 2 and 1.
            if (base == 4)
                bind(1, OZM_STAGE_ENVIRONMENT);
            return true;
        }
        if (pass == 0) {
            DisableAllStages();
            ApplyStage(0, D3DTOP_SELECTARG1, 0);
            DisableStage(1);
            DisableStage(2);
            bind(0, OZM_STAGE_DIFFUSE);
            return true;
        }
        if (pass == 1) {
            // Each later pass reuses stage 0 with ADD on the next texture's coordinate set; for
            // example, base 3 on pass 1 binds detail with set 1.
            ApplyStage(0, D3DTOP_ADD, 1);
            bind(0, base == 2 ? OZM_STAGE_ENVIRONMENT : OZM_STAGE_DETAIL);
            return true;
        }
        // Only base 4 has a third pass; any other pass number returns false.
        if (pass == 2 && base == 4) {
            ApplyStage(0, D3DTOP_ADD, 2);
            bind(0, OZM_STAGE_ENVIRONMENT);
            return true;
        }
        return false;
    }
    default:
        // Techniques 5 and 6, the bump ones, fall here and give false.
        return false;
    }
}
