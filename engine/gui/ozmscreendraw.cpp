/*
 * Draws screen-space vertex arrays straight from memory on the textures' device.
 * ozmDrawScreenVertices checks the device and the texture, SetStates turns on blending, the depth
 * mode and the texture stage, the primitive is drawn, and RestoreStates puts back the states that
 * were changed. The two helpers must be called as a pair with the same depth mode, because each
 * mode touches a different depth state.
 */
#include "engine/gui/ozmscreendraw.h"

#include "engine/render/texture/ozmtexture.h"
#include "platform/gfx/gfxdevice.h"

using namespace gfx;

namespace {

// With a texture, stage 0 multiplies the texture's colour and alpha by the vertex colour; with a
// null texture, SELECTARG2 passes the vertex colour and alpha through unchanged. The FVF matches
// ozmScreenVertex's 28-byte layout: pre-transformed position, colour, and one coordinate pair.
void SetStates(Device* device, BaseTexture* texture, ozmScreenDepth depth = ozmScreenDepth::Always)
{
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    if (depth == ozmScreenDepth::Always)
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    else
        device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, texture ? D3DTOP_MODULATE : D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, texture ? D3DTOP_MODULATE : D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
}

// Resets blending to off with one/zero factors, resets the one depth state the mode changed (the
// less-equal test or depth writes on), and unbinds texture 0; culling, lighting and the texture
// stage stay as SetStates left them.
void RestoreStates(Device* device, ozmScreenDepth depth = ozmScreenDepth::Always)
{
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    if (depth == ozmScreenDepth::Always)
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    else
        device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    device->SetTexture(0, nullptr);
}

} // namespace

void ozmDrawScreenVertices(ozmTextureBase* texture, const ozmScreenVertex* vertices, int count,
                           ozmScreenPrimitive primitive, ozmScreenDepth depth)
{
    Device* device = ozmGetTextureEnvironment().device;
    // Fewer than three vertices cannot form a triangle, so nothing is drawn.
    if (!device || count < 3)
        return;
    // Only an ozmTexture has a device texture; a texture of any other type leaves bound null, so
    // the next check returns.
    auto* deviceTexture = dynamic_cast<ozmTexture*>(texture);
    BaseTexture* bound = deviceTexture ? deviceTexture->GetDeviceTexture() : nullptr;
    if (texture && !bound)
        return; // a picture that is not on the device yet draws nothing
    SetStates(device, bound, depth);
    // A list draws count / 3 triangles (8 vertices give 2, and the last two vertices are ignored);
    // a strip draws count - 2 (8 vertices give 6).
    if (primitive == ozmScreenPrimitive::TriangleList)
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<uint32_t>(count / 3), vertices,
                                sizeof(ozmScreenVertex));
    else
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, static_cast<uint32_t>(count - 2), vertices,
                                sizeof(ozmScreenVertex));
    RestoreStates(device, depth);
}
