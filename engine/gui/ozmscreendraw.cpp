#include "engine/gui/ozmscreendraw.h"

#include "engine/render/ozmtexture.h"
#include "platform/gfx/gfxdevice.h"

using namespace gfx;

namespace {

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

}  // namespace

void ozmDrawScreenVertices(ozmTextureBase* texture, const ozmScreenVertex* vertices, int count,
                           ozmScreenPrimitive primitive, ozmScreenDepth depth)
{
    Device* device = ozmGetTextureEnvironment().device;
    if (!device || count < 3)
        return;
    auto* deviceTexture = dynamic_cast<ozmTexture*>(texture);
    BaseTexture* bound = deviceTexture ? deviceTexture->GetDeviceTexture() : nullptr;
    if (texture && !bound)
        return;  // a picture that is not on the device yet draws nothing
    SetStates(device, bound, depth);
    if (primitive == ozmScreenPrimitive::TriangleList)
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<uint32_t>(count / 3), vertices, sizeof(ozmScreenVertex));
    else
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, static_cast<uint32_t>(count - 2), vertices,
                                sizeof(ozmScreenVertex));
    RestoreStates(device, depth);
}

void ozmDrawScreenLine(float x0, float y0, float x1, float y1, uint32_t colour)
{
    Device* device = ozmGetTextureEnvironment().device;
    if (!device)
        return;
    // Pixel centres, so a line along a row covers that row.
    const ozmScreenVertex line[2] = {{x0 + 0.5f, y0 + 0.5f, 0.5f, 1.0f, colour, 0, 0},
                                     {x1 + 0.5f, y1 + 0.5f, 0.5f, 1.0f, colour, 0, 0}};
    SetStates(device, nullptr);
    device->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(ozmScreenVertex));
    RestoreStates(device);
}

void ozmDrawScreenOutline(int left, int top, int right, int bottom, uint32_t colour)
{
    const float l = static_cast<float>(left), t = static_cast<float>(top);
    const float r = static_cast<float>(right), b = static_cast<float>(bottom);
    ozmDrawScreenLine(l, t, r + 1, t, colour);
    ozmDrawScreenLine(l, b, r + 1, b, colour);
    ozmDrawScreenLine(l, t, l, b + 1, colour);
    ozmDrawScreenLine(r, t, r, b + 1, colour);
}
