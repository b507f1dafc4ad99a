// What the engine's display classes ask of the window system and the graphics API.
//
// The display classes (ozmAdapter and the engine above it) hold all the logic of choosing an
// adapter, a device type, display modes and depth-stencil formats and of creating the device;
// they reach the machine only through this small interface, shaped like the device API the
// engine was written against (adapters, formats, capability words, result codes). The program
// answers it with the SDL/OpenGL platform (ozmplatformsystem.h); tests answer it with fakes.
//
// Formats use the device format codes (OZM_FMT_..., engine/render/draw/ozmpixelformat.h).
// Main thread only.
#pragma once

#include "engine/render/draw/ozmpixelformat.h"
#include "platform/gfx/gfxresult.h"

#include <cstdint>
#include <memory>
#include <string>

// Depth, luminance and other format codes the display classes name.
enum : int32_t {
    OZM_FMT_A8P8 = 40,
    OZM_FMT_P8 = 41,
    OZM_FMT_L8 = 50,
    OZM_FMT_A8L8 = 51,
    OZM_FMT_A4L4 = 52,
    OZM_FMT_Q8W8V8U8 = 63,
    OZM_FMT_V16U16 = 64,
    OZM_FMT_D16_LOCKABLE = 70,
    OZM_FMT_D32 = 71,
    OZM_FMT_D15S1 = 73,
    OZM_FMT_D24S8 = 75,
    OZM_FMT_D24X8 = 77,
    OZM_FMT_D24X4S4 = 79,
    OZM_FMT_D16 = 80,
    OZM_FMT_D32F_LOCKABLE = 82,
};

enum ozmDevType : int32_t { OZM_DEVTYPE_HAL = 1, OZM_DEVTYPE_REF = 2, OZM_DEVTYPE_SW = 3 };

// Capability bits (the device API's values).
enum : uint32_t {
    OZM_DEVCAPS_HWTRANSFORMANDLIGHT = 0x00010000,
    OZM_DEVCAPS_HWRASTERIZATION = 0x00080000,
    OZM_DEVCAPS_PUREDEVICE = 0x00100000,
    OZM_VTXPCAPS_DIRECTIONALLIGHTS = 0x00000008,
    OZM_RASTERCAPS_FOGVERTEX = 0x00000080,
    OZM_RASTERCAPS_FOGTABLE = 0x00000100,
    OZM_RASTERCAPS_MIPMAPLODBIAS = 0x00002000,
    OZM_RASTERCAPS_WBUFFER = 0x00040000,
    OZM_RASTERCAPS_WFOG = 0x00100000,
    OZM_FILTERCAPS_MINFPOINT = 0x00000100,
    OZM_FILTERCAPS_MINFLINEAR = 0x00000200,
    OZM_FILTERCAPS_MINFANISOTROPIC = 0x00000400,
    OZM_FILTERCAPS_MIPFPOINT = 0x00010000,
    OZM_FILTERCAPS_MIPFLINEAR = 0x00020000,
    OZM_FILTERCAPS_MAGFPOINT = 0x01000000,
    OZM_FILTERCAPS_MAGFLINEAR = 0x02000000,
    OZM_FILTERCAPS_MAGFANISOTROPIC = 0x04000000,
};

// Device creation behaviour flags.
enum : uint32_t {
    OZM_CREATE_MULTITHREADED = 0x04,
    OZM_CREATE_PUREDEVICE = 0x10,
    OZM_CREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
    OZM_CREATE_HARDWARE_VERTEXPROCESSING = 0x40,
    OZM_CREATE_MIXED_VERTEXPROCESSING = 0x80,
};

// Clear flags.
enum : uint32_t { OZM_CLEAR_TARGET = 1, OZM_CLEAR_ZBUFFER = 2, OZM_CLEAR_STENCIL = 4 };

struct ozmModeDesc {
    int width = 0;
    int height = 0;
    int refreshRate = 0;
    int32_t format = OZM_FMT_UNKNOWN;
};

struct ozmDeviceCaps {
    uint32_t devCaps = 0;
    uint32_t vertexProcessingCaps = 0;
    uint32_t rasterCaps = 0;
    uint32_t textureFilterCaps = 0;
    uint32_t textureOpCaps = 0;
    int vertexShaderVersion = 0; // major * 256 + minor
    int maxSimultaneousTextures = 0;
    int maxAnisotropy = 0;
    int maxVertexBlendMatrices = 0;
    int maxVertexBlendMatrixIndex = 0;
    int maxTextureWidth = 0;
    int maxTextureHeight = 0;
};

struct ozmPresentParams {
    int backBufferWidth = 0;
    int backBufferHeight = 0;
    int32_t backBufferFormat = OZM_FMT_UNKNOWN;
    int backBufferCount = 1;
    int multiSampleType = 0;
    void* window = nullptr;
    bool windowed = true;
    bool autoDepthStencil = true;
    int32_t depthStencilFormat = OZM_FMT_UNKNOWN;
    bool lockableBackBuffer = false;
    int refreshRate = 0;
    bool immediatePresent = false;
};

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
    // Clears the current viewport.
    virtual gfx::Result Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) = 0;
    virtual gfx::Result SetViewport(int x, int y, int width, int height, float minZ, float maxZ) = 0;
    virtual gfx::Result Reset(const ozmPresentParams& params) = 0;
    virtual gfx::Result GetCaps(ozmDeviceCaps& out) = 0;
};

class ozmGraphicsSystem {
public:
    virtual ~ozmGraphicsSystem() = default;

    // Starts the graphics API; false when it is not available. Close undoes it.
    virtual bool Open() = 0;
    virtual void Close() = 0;

    // Adapters and their modes.
    virtual int GetAdapterCount() = 0;
    virtual std::string GetAdapterDescription(int adapter) = 0;
    virtual bool GetAdapterDisplayMode(int adapter, ozmModeDesc& out) = 0;
    virtual int GetAdapterModeCount(int adapter, int32_t format) = 0;
    virtual bool EnumAdapterModes(int adapter, int32_t format, int index, ozmModeDesc& out) = 0;

    // Format and device-type checks; S_OK when supported.
    virtual gfx::Result CheckDeviceType(int adapter, ozmDevType type, int32_t displayFormat,
                                        int32_t backFormat, bool windowed) = 0;
    // usageDepthStencil: the candidate is asked for as a depth-stencil surface, else as a texture.
    virtual gfx::Result CheckDeviceFormat(int adapter, ozmDevType type, int32_t adapterFormat,
                                          bool usageDepthStencil, int32_t checkFormat) = 0;
    virtual gfx::Result CheckDepthStencilMatch(int adapter, ozmDevType type, int32_t adapterFormat,
                                               int32_t targetFormat, int32_t depthFormat) = 0;
    virtual gfx::Result CheckDeviceMultiSampleType(int adapter, ozmDevType type, int32_t format,
                                                   bool windowed, int samples) = 0;
    virtual gfx::Result GetDeviceCaps(int adapter, ozmDevType type, ozmDeviceCaps& out) = 0;

    virtual gfx::Result CreateDevice(int adapter, ozmDevType type, void* window, uint32_t behaviour,
                                     const ozmPresentParams& params,
                                     std::unique_ptr<ozmGraphicsDevice>& out) = 0;

    // Window services the device set-up needs: a window with the given client size, centred
    // on the screen and shown.
    virtual void PlaceWindow(void* window, int width, int height) = 0;
    virtual void GetClientSize(void* window, int& width, int& height) = 0;
    virtual void ShowCursor(bool show) = 0;
};
