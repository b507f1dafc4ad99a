/*
 * Answers the Direct3D 9 style adapter queries for a single adapter, index 0, and creates the
 * OpenGL device behind it. Every query refuses any other adapter index with D3DERR_INVALIDCALL.
 * Where a device type is asked, anything but HAL gets D3DERR_NOTAVAILABLE. Display modes come from
 * the platform's 32-bit mode list and the current mode from the desktop size, while the format
 * checks rest on the three small predicates at the top. CreateDevice first validates the
 * presentation parameters, then puts the window into full-screen or windowed mode, and only then
 * calls CreateGLDevice.
 */
#include "platform/gfx/gfxadapter.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/gfx/gfxformat.h"
#include "platform/gfx/gldevice.h"
#include "platform/window/window.h"

namespace gfx {
namespace {

// The only display (adapter) format is 32-bit colour with an unused byte.
bool IsDisplayFormat(D3DFORMAT f)
{
    return f == D3DFMT_X8R8G8B8;
}
// A back buffer may use the display format or the same layout with an alpha byte.
bool IsBackBufferFormat(D3DFORMAT f)
{
    return f == D3DFMT_X8R8G8B8 || f == D3DFMT_A8R8G8B8;
}
bool IsDepthStencilFormat(D3DFORMAT f)
{
    // These three depth-stencil formats are the only ones any check or CreateDevice accepts.
    return f == D3DFMT_D16 || f == D3DFMT_D24X8 || f == D3DFMT_D24S8;
}

// The list is rebuilt on every call from platform::GetDisplayModes(32). Any format other than the
// display format gets an empty list, so its mode count is 0.
std::vector<D3DDISPLAYMODE> Modes(D3DFORMAT format)
{
    std::vector<D3DDISPLAYMODE> out;
    if (!IsDisplayFormat(format))
        return out;
    for (const platform::DisplayMode& m : platform::GetDisplayModes(32)) {
        out.push_back(D3DDISPLAYMODE{static_cast<uint32_t>(m.width), static_cast<uint32_t>(m.height),
                                     static_cast<uint32_t>(m.refreshRate), format});
    }
    return out;
}

} // namespace

std::unique_ptr<Direct3D> Direct3D::Create()
{
    if (!platform::InitVideo())
        return nullptr;
    return std::unique_ptr<Direct3D>(new Direct3D());
}

Result Direct3D::GetAdapterIdentifier(uint32_t adapter, DWORD, D3DADAPTER_IDENTIFIER9* id) const
{
    if (adapter != 0 || id == nullptr)
        return D3DERR_INVALIDCALL;
    *id = D3DADAPTER_IDENTIFIER9{};
    std::snprintf(id->Driver, sizeof id->Driver, "OpenGL");
    std::snprintf(id->Description, sizeof id->Description, "OpenGL 3.3");
    std::snprintf(id->DeviceName, sizeof id->DeviceName, "display0");
    return S_OK;
}

Result Direct3D::GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) const
{
    if (adapter != 0 || mode == nullptr)
        return D3DERR_INVALIDCALL;
    int w = 0, h = 0;
    // The current mode is the desktop size in the display format with refresh rate 0. When the
    // platform cannot give a desktop size, the mode is reported as not available.
    if (!platform::GetDesktopSize(w, h))
        return D3DERR_NOTAVAILABLE;
    *mode = D3DDISPLAYMODE{static_cast<uint32_t>(w), static_cast<uint32_t>(h), 0, D3DFMT_X8R8G8B8};
    return S_OK;
}

uint32_t Direct3D::GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) const
{
    // Other adapters report 0 modes, as the count has no way to return an error code.
    return adapter == 0 ? static_cast<uint32_t>(Modes(format).size()) : 0;
}

Result Direct3D::EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t index,
                                  D3DDISPLAYMODE* mode) const
{
    if (adapter != 0 || mode == nullptr)
        return D3DERR_INVALIDCALL;
    // The list is rebuilt here as in GetAdapterModeCount. An index names the same mode only while
    // the platform returns the same list, and an index at or past its size is refused.
    const std::vector<D3DDISPLAYMODE> modes = Modes(format);
    if (index >= modes.size())
        return D3DERR_INVALIDCALL;
    *mode = modes[index];
    return S_OK;
}

Result Direct3D::CheckDeviceType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                 D3DFORMAT backBufferFormat, bool) const
{
    if (adapter != 0)
        return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL)
        return D3DERR_NOTAVAILABLE;
    return IsDisplayFormat(displayFormat) && IsBackBufferFormat(backBufferFormat) ? S_OK
                                                                                  : D3DERR_NOTAVAILABLE;
}

Result Direct3D::CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                   D3DRESOURCETYPE resourceType, D3DFORMAT format) const
{
    if (adapter != 0)
        return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL || !IsDisplayFormat(adapterFormat))
        return D3DERR_NOTAVAILABLE;
    // Usage is checked in order: depth-stencil first, then render target, then plain textures.
    // Example: D3DFMT_D24S8 with D3DUSAGE_DEPTHSTENCIL passes only as a surface. A surface with
    // neither usage flag is refused, since only texture and cube types reach the last check.
    if (usage & D3DUSAGE_DEPTHSTENCIL) {
        return resourceType == D3DRTYPE_SURFACE && IsDepthStencilFormat(format) ? S_OK : D3DERR_NOTAVAILABLE;
    }
    if (usage & D3DUSAGE_RENDERTARGET) {
        return (resourceType == D3DRTYPE_TEXTURE || resourceType == D3DRTYPE_SURFACE) &&
                       IsRenderTargetFormat(format)
                   ? S_OK
                   : D3DERR_NOTAVAILABLE;
    }
    if (resourceType == D3DRTYPE_TEXTURE || resourceType == D3DRTYPE_CUBETEXTURE) {
        return IsTextureFormat(format) ? S_OK : D3DERR_NOTAVAILABLE;
    }
    return D3DERR_NOTAVAILABLE;
}

Result Direct3D::CheckDepthStencilMatch(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                        D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) const
{
    if (adapter != 0)
        return D3DERR_INVALIDCALL;
    // The render target may be any back-buffer or display format. The depth-stencil format is only
    // matched against the supported list, not against the target's size.
    return type == D3DDEVTYPE_HAL && IsDisplayFormat(adapterFormat) &&
                   (IsBackBufferFormat(renderTargetFormat) || IsDisplayFormat(renderTargetFormat)) &&
                   IsDepthStencilFormat(depthStencilFormat)
               ? S_OK
               : D3DERR_NOTAVAILABLE;
}

Result Direct3D::CheckDeviceMultiSampleType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT, bool,
                                            D3DMULTISAMPLE_TYPE samples, DWORD* qualityLevels) const
{
    if (adapter != 0)
        return D3DERR_INVALIDCALL;
    // One quality level is reported whatever is asked, even when the call is refused. Only
    // D3DMULTISAMPLE_NONE succeeds.
    if (qualityLevels != nullptr)
        *qualityLevels = 1;
    return type == D3DDEVTYPE_HAL && samples == D3DMULTISAMPLE_NONE ? S_OK : D3DERR_NOTAVAILABLE;
}

Result Direct3D::GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) const
{
    if (adapter != 0 || caps == nullptr)
        return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL)
        return D3DERR_NOTAVAILABLE;
    *caps = QueryGLCaps();
    return S_OK;
}

Result Direct3D::CreateDevice(uint32_t adapter, D3DDEVTYPE type, platform::Window* window, DWORD,
                              D3DPRESENT_PARAMETERS* params, Device** device)
{
    // The caller's pointer is cleared before the remaining checks, so every refusal after this
    // point leaves it null.
    if (device == nullptr)
        return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (adapter != 0 || window == nullptr || window->IsDestroyed() || params == nullptr)
        return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL)
        return D3DERR_NOTAVAILABLE;
    // A multisampled back buffer is refused, in line with CheckDeviceMultiSampleType.
    if (!IsBackBufferFormat(params->BackBufferFormat) || params->MultiSampleType != D3DMULTISAMPLE_NONE) {
        return D3DERR_INVALIDCALL;
    }
    if (params->EnableAutoDepthStencil && !IsDepthStencilFormat(params->AutoDepthStencilFormat)) {
        return D3DERR_INVALIDCALL;
    }
    // Full screen takes the back buffer size and refresh rate as a 32-bit display mode. A mode the
    // window cannot take fails before any device exists.
    if (!params->Windowed) {
        platform::DisplayMode mode{static_cast<int>(params->BackBufferWidth),
                                   static_cast<int>(params->BackBufferHeight), 32,
                                   static_cast<int>(params->FullScreen_RefreshRateInHz)};
        if (!window->SetFullScreen(mode))
            return D3DERR_NOTAVAILABLE;
        window->Show(); // a full-screen device on a hidden window would show nothing
    } else if (window->IsFullScreen()) {
        window->SetWindowed();
    }
    // The window's mode is settled before the OpenGL device is made on its handle.
    return CreateGLDevice(window->Handle(), *params, device);
}

} // namespace gfx
