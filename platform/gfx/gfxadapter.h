// The adapter object: what the display code asks before it has a device (adapters, display
// modes, which formats work) and the factory of the device itself.
//
// There is one adapter, the OpenGL driver behind the SDL display, with one device type (HAL).
// Display modes come from the window system; formats are those the OpenGL device can serve:
// 32-bit displays and back buffers, the depth-stencil formats a 24/8 buffer covers, the texture
// formats of gfxformat.h, 32-bit render targets, no multisampling.
#pragma once

#include <memory>

#include "platform/gfx/gfxdevice.h"

namespace platform {
class Window;
}

namespace gfx {

class Direct3D {
public:
    // Null when there is no display.
    static std::unique_ptr<Direct3D> Create();

    uint32_t GetAdapterCount() const { return 1; }
    Result GetAdapterIdentifier(uint32_t adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) const;
    Result GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) const;
    uint32_t GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) const;
    Result EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t index, D3DDISPLAYMODE* mode) const;

    Result CheckDeviceType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                           D3DFORMAT backBufferFormat, bool windowed) const;
    Result CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                             D3DRESOURCETYPE resourceType, D3DFORMAT format) const;
    Result CheckDepthStencilMatch(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                  D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) const;
    Result CheckDeviceMultiSampleType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT format, bool windowed,
                                      D3DMULTISAMPLE_TYPE samples, DWORD* qualityLevels) const;
    Result GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) const;

    // Puts the window in the asked mode (full screen or windowed) and creates the device on it.
    // The caller owns the device (delete).
    Result CreateDevice(uint32_t adapter, D3DDEVTYPE type, platform::Window* window, DWORD behaviourFlags,
                        D3DPRESENT_PARAMETERS* params, Device** device);

private:
    Direct3D() = default;
};

} // namespace gfx
