/*
 * Implements a recording device on top of the shared device base: each On hook the base calls
 * after an accepted call appends one text line, a name followed by space-separated numbers.
 * Nothing is drawn. Clearing with the target flag remembers the colour, and pixel reads fill the
 * requested rectangle with that colour, so tests can inspect a "read back" image.
 */
#include "platform/gfx/gfxrecorder.h"

#include <cstring>

#include "platform/gfx/gldevice.h"

namespace gfx {
namespace {

// Only the back-buffer width and height are set here.
D3DPRESENT_PARAMETERS Params(uint32_t width, uint32_t height)
{
    D3DPRESENT_PARAMETERS p;
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    return p;
}

// Each value is preceded by a space, so Join({22, 1}) gives " 22 1" and a line reads "RS 22 1".
std::string Join(std::initializer_list<uint64_t> values)
{
    std::string s;
    for (uint64_t v : values)
        s += " " + std::to_string(v);
    return s;
}

} // namespace

RecordingDevice::RecordingDevice(uint32_t width, uint32_t height)
    : Device(Params(width, height), QueryGLCaps())
{
}

RecordingDevice::~RecordingDevice()
{
    // DetachResources runs here, in the derived destructor, where calls to this class's overrides
    // still reach it; once ~Device runs they would not.
    DetachResources();
}

void RecordingDevice::OnRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    Record("RS" + Join({state, value}));
}

void RecordingDevice::OnTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    Record("TSS" + Join({stage, type, value}));
}

void RecordingDevice::OnSamplerState(DWORD stage, D3DSAMPLERSTATETYPE type, DWORD value)
{
    Record("SAMP" + Join({stage, type, value}));
}

void RecordingDevice::OnTexture(DWORD stage)
{
    // The line records only whether the stage now has a texture, 1 or 0, not which texture it is.
    Record("TEX" + Join({stage, textures_[stage] != nullptr ? 1u : 0u}));
}
void RecordingDevice::OnTransform(D3DTRANSFORMSTATETYPE state)
{
    Record("TRANSFORM" + Join({state}));
}
void RecordingDevice::OnMaterial()
{
    Record("MATERIAL");
}
void RecordingDevice::OnLight(DWORD index)
{
    Record("LIGHT" + Join({index, lightEnabled_[index] ? 1u : 0u}));
}

void RecordingDevice::OnViewport()
{
    Record("VIEWPORT" + Join({viewport_.X, viewport_.Y, viewport_.Width, viewport_.Height}));
}

void RecordingDevice::OnRenderTarget()
{
    Record(renderTarget_ != nullptr ? "TARGET texture" : "TARGET backbuffer");
}

Result RecordingDevice::OnPresent()
{
    Record("PRESENT");
    return S_OK;
}

Result RecordingDevice::OnClear(const RECT& rect, DWORD flags, D3DCOLOR colour, float, DWORD stencil)
{
    // Only a clear that includes the target changes the colour that reads return; a depth- or
    // stencil-only clear is logged without changing it.
    if (flags & D3DCLEAR_TARGET)
        clearColour_ = colour;
    Record("CLEAR" + Join({static_cast<uint64_t>(rect.left), static_cast<uint64_t>(rect.top),
                           static_cast<uint64_t>(rect.right), static_cast<uint64_t>(rect.bottom), flags,
                           colour, stencil}));
    return S_OK;
}

Result RecordingDevice::OnDraw(const DrawCall& call)
{
    Record("DRAW" + Join({call.type, call.primitiveCount}) + (call.indexed ? " indexed" : "") +
           (call.vertexBuffer == nullptr ? " user" : ""));
    return S_OK;
}

Result RecordingDevice::OnReadPixels(const RECT& rect, void* bgra, int32_t pitch)
{
    // The colour's bytes are taken lowest first, so 0xFF102030 gives 0x30, 0x20, 0x10, 0xFF: blue,
    // green, red, alpha, written to every pixel with pitch as the row step.
    const uint8_t px[4] = {static_cast<uint8_t>(clearColour_), static_cast<uint8_t>(clearColour_ >> 8),
                           static_cast<uint8_t>(clearColour_ >> 16),
                           static_cast<uint8_t>(clearColour_ >> 24)};
    for (int32_t y = 0; y < rect.bottom - rect.top; ++y) {
        auto* row = static_cast<uint8_t*>(bgra) + static_cast<size_t>(y) * pitch;
        for (int32_t x = 0; x < rect.right - rect.left; ++x)
            std::memcpy(row + x * 4, px, 4);
    }
    return S_OK;
}

Result RecordingDevice::OnWritePixels(int32_t x, int32_t y, uint32_t width, uint32_t height, const void*,
                                      int32_t)
{
    // The pixel data is ignored; only the position and size are logged, and later reads still
    // return the clear colour.
    Record("WRITE" + Join({static_cast<uint64_t>(x), static_cast<uint64_t>(y), width, height}));
    return S_OK;
}

Result RecordingDevice::OnStretchRect(Surface* source, const RECT& from, Surface* destination, const RECT& to,
                                      bool linear)
{
    const auto rect = [](const RECT& r) {
        return Join({static_cast<uint64_t>(r.left), static_cast<uint64_t>(r.top),
                     static_cast<uint64_t>(r.right), static_cast<uint64_t>(r.bottom)});
    };
    // Records each side's kind and rectangle plus the filter, e.g. "STRETCH texture 0 0 64 64
    // backbuffer 0 0 640 480 linear".
    Record(std::string("STRETCH ") + (source->GetTexture() ? "texture" : "backbuffer") + rect(from) +
           (destination->GetTexture() ? " texture" : " backbuffer") + rect(to) +
           (linear ? " linear" : " point"));
    return S_OK;
}

Result RecordingDevice::OnGetRenderTargetData(Texture*, Texture*)
{
    // No pixels are copied; the call is only logged.
    Record("RENDERTARGETDATA");
    return S_OK;
}

} // namespace gfx
