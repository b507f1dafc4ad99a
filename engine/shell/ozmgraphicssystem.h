// What the engine's display classes ask of the window system and the graphics API.
//
// The display classes (ozmAdapter and the engine above it) hold all the logic of choosing an
// adapter, a device type, display modes and depth-stencil formats and of creating the device;
// they reach the machine only through this small interface. Its queries are those of the
// adapter object gfx::Direct3D (platform/gfx/gfxadapter.h), in the graphics device's own
// vocabulary (formats, device types, capability records, present parameters, result codes), so
// the program's binding (ozmplatformsystem.h) hands them to the adapter unchanged; tests
// answer them with fakes. Main thread only.
#pragma once

#include "platform/gfx/gfxresult.h"
#include "platform/gfx/gfxtypes.h"

#include <cstdint>
#include <memory>

namespace gfx {
class Device;
}

// A created device: what the display classes themselves do with it. Rendering code draws
// through the platform device it wraps (Gfx; null for test devices).
class ozmGraphicsDevice {
public:
    virtual ~ozmGraphicsDevice() = default;
    virtual gfx::Device* Gfx() { return nullptr; }
    virtual gfx::Result Present() = 0;
    // Clears the current viewport (flags: gfx::D3DCLEAR_...).
    virtual gfx::Result Clear(gfx::DWORD flags, gfx::D3DCOLOR colour, float z, gfx::DWORD stencil) = 0;
    virtual gfx::Result SetViewport(const gfx::D3DVIEWPORT9& viewport) = 0;
    virtual gfx::Result Reset(const gfx::D3DPRESENT_PARAMETERS& params) = 0;
    // Whether presents wait for the display from now on, without a reset.
    virtual gfx::Result SetPresentationInterval(gfx::DWORD interval) = 0;
    virtual gfx::Result GetCaps(gfx::D3DCAPS9& out) = 0;
};

class ozmGraphicsSystem {
public:
    virtual ~ozmGraphicsSystem() = default;

    // Starts the graphics API; false when it is not available. Close undoes it.
    virtual bool Open() = 0;
    virtual void Close() = 0;

    // Adapters and their modes.
    virtual uint32_t GetAdapterCount() = 0;
    virtual gfx::Result GetAdapterIdentifier(uint32_t adapter, gfx::D3DADAPTER_IDENTIFIER9& out) = 0;
    virtual gfx::Result GetAdapterDisplayMode(uint32_t adapter, gfx::D3DDISPLAYMODE& out) = 0;
    virtual uint32_t GetAdapterModeCount(uint32_t adapter, gfx::D3DFORMAT format) = 0;
    virtual gfx::Result EnumAdapterModes(uint32_t adapter, gfx::D3DFORMAT format, uint32_t index,
                                         gfx::D3DDISPLAYMODE& out) = 0;

    // Format and device-type checks; S_OK when supported.
    virtual gfx::Result CheckDeviceType(uint32_t adapter, gfx::D3DDEVTYPE type, gfx::D3DFORMAT displayFormat,
                                        gfx::D3DFORMAT backBufferFormat, bool windowed) = 0;
    virtual gfx::Result CheckDeviceFormat(uint32_t adapter, gfx::D3DDEVTYPE type,
                                          gfx::D3DFORMAT adapterFormat, gfx::DWORD usage,
                                          gfx::D3DRESOURCETYPE resourceType, gfx::D3DFORMAT format) = 0;
    virtual gfx::Result CheckDepthStencilMatch(uint32_t adapter, gfx::D3DDEVTYPE type,
                                               gfx::D3DFORMAT adapterFormat,
                                               gfx::D3DFORMAT renderTargetFormat,
                                               gfx::D3DFORMAT depthStencilFormat) = 0;
    virtual gfx::Result CheckDeviceMultiSampleType(uint32_t adapter, gfx::D3DDEVTYPE type,
                                                   gfx::D3DFORMAT format, bool windowed,
                                                   gfx::D3DMULTISAMPLE_TYPE samples) = 0;
    virtual gfx::Result GetDeviceCaps(uint32_t adapter, gfx::D3DDEVTYPE type, gfx::D3DCAPS9& out) = 0;

    // Makes the device on the window the handle names (full screen when the parameters are not
    // windowed).
    virtual gfx::Result CreateDevice(uint32_t adapter, gfx::D3DDEVTYPE type, void* window,
                                     gfx::DWORD behaviour, const gfx::D3DPRESENT_PARAMETERS& params,
                                     std::unique_ptr<ozmGraphicsDevice>& out) = 0;

    // Window services the device set-up needs: a window with the given client size, centred
    // on the screen and shown.
    virtual void PlaceWindow(void* window, int width, int height) = 0;
    virtual void GetClientSize(void* window, int& width, int& height) = 0;
    virtual void ShowCursor(bool show) = 0;
};
