// The display: adapters, device types and display modes, and the one device.
//
// ozmDisplayInterface -> ozmDisplay -> ozmAdapter -> ozmEngine -> ozmPCEngine is the chain of
// the engine object. This file holds the records the enumeration fills (adapters, their device
// types, each device type's display modes), the device options and the state shared by the
// display classes. The records live from ozmAdapter::Enumerate until FreeAdapters (engine
// release); the device lives from CreateDevice to ReleaseDevice and is made again on every
// display reset.
//
// The display reaches the machine only through an ozmGraphicsSystem (ozmgraphicssystem.h),
// which is opened by the engine's start (and again by CreateDevice after a release).
#pragma once

#include "engine/core/ozmenginecore.h"
#include "engine/render/draw/ozmdeviceoptions.h"
#include "engine/shell/ozmdisplaysettings.h"
#include "engine/shell/ozmgraphicssystem.h"
#include "engine/shell/ozmviewport.h"
#include "engine/shell/ozmwindowsystem.h"

#include <memory>
#include <string>
#include <vector>

struct ozmDisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int stencilBits = 0;
    gfx::D3DFORMAT format = gfx::D3DFMT_UNKNOWN;
    gfx::D3DFORMAT bumpFormat = gfx::D3DFMT_UNKNOWN; // filled by CreateDevice
    gfx::D3DFORMAT depthFormat = gfx::D3DFMT_UNKNOWN;
    bool desktopFormat = false; // the default-mode mark of the full-screen choice
};

struct ozmDeviceInfo {
    std::string name; // "HAL", "SOFTWARE" or "REFERENCE"
    gfx::D3DCAPS9 caps;
    gfx::D3DDEVTYPE type = gfx::D3DDEVTYPE_HAL;
    std::vector<ozmDisplayMode> modes;
    gfx::DWORD behaviour = 0; // gfx::D3DCREATE_... flags
    bool hardware = false;
    bool desktopFormatAccepted = false;

    int ModeCount() const { return static_cast<int>(modes.size()); }
};

struct ozmAdapterInfo {
    int ordinal = 0;
    std::string name; // at most 63 characters
    gfx::D3DDISPLAYMODE desktop;
    std::vector<ozmDeviceInfo> devices; // at most 8

    int DeviceCount() const { return static_cast<int>(devices.size()); }
};

constexpr int kMaxAdapters = 5;
constexpr int kMaxDevicesPerAdapter = 8;

class ozmDisplayInterface : public ozmEngineCore {
public:
    virtual bool Present() = 0;
    virtual bool Clear(uint32_t colour, bool setViewport) = 0;
    virtual bool CaptureState() { return true; }
    virtual bool ApplyState() { return true; }
};

class ozmDisplay : public ozmDisplayInterface {
public:
    ozmDisplay();
    ~ozmDisplay() override;

    virtual bool Enumerate() = 0;
    virtual bool CreateDevice(ozmAdapterInfo* adapter, ozmDeviceInfo* device, ozmDisplayMode* mode,
                              int kind) = 0;
    virtual bool ReleaseDevice() = 0;
    virtual bool FindDefaultMode(ozmDisplayMode& mode) = 0;

    bool HasDevice() const { return device_ != nullptr; }
    // Presents wait for the display (false) or not (true): on the device there is and on every
    // device made later.
    void SetImmediatePresent(bool immediate);
    bool IsFullScreen() const override { return fullScreen; }
    // Cameras read the rectangles of the viewports this display draws.
    ozmViewportRect GetViewportRect(int index) const override;

    // The graphics system the display works through (not owned; the program's platform
    // system unless a test sets its own). Null = no graphics available.
    void SetGraphicsSystem(ozmGraphicsSystem* system) { system_ = system; }
    ozmGraphicsSystem* System() const { return system_; }
    ozmGraphicsDevice* Device() const { return device_.get(); }
    // The window system the application and the input map work through (not owned).
    void SetWindowSystem(ozmWindowSystem* system) { windows_ = system; }
    ozmWindowSystem* Windows() const { return windows_; }

    // Frees the adapter records (each device's modes, then the adapter count 0).
    void FreeAdapters();
    int AdapterCount() const { return static_cast<int>(adapters.size()); }

    ozmViewportSet viewportSet;
    ozmDisplaySettings settings; // what the engine's start asked for (mode ranges, sizes)
    ozmDeviceOptions caps = ozmDeviceOptions::Cleared();
    ozmDeviceOptions options;
    int stencilBits = 0; // requested
    bool lockableBackBuffer = false;
    std::vector<ozmAdapterInfo> adapters;
    int currentAdapter = -1; // indices into the records; -1 = none
    int currentDevice = -1;
    int currentMode = 0; // a mode index, or a negative window mode
    bool autoDepthStencil = true;
    gfx::D3DPRESENT_PARAMETERS presentParams;
    gfx::D3DCAPS9 deviceCaps;
    int backBufferWidth = 0;
    int backBufferHeight = 0;
    bool fullScreen = false;
    void* window = nullptr;
    int depthBits = 0;       // requested, copied from the settings record
    int modeStencilBits = 0; // of the created mode
    int modeBits = 0;
    int maxAnisotropy = 0;
    int maxVertexBlendMatrices = 0;
    int maxTextureWidth = 0;
    int maxTextureHeight = 0;
    const int blendMatrixLimit = 4;

    ozmAdapterInfo* CurrentAdapter();
    ozmDeviceInfo* CurrentDevice();

protected:
    // Opens the graphics system when it is not open yet; false when there is none.
    bool OpenSystem();
    void CloseSystem();
    bool SystemOpen() const { return systemOpen_; }

    std::unique_ptr<ozmGraphicsDevice> device_;

private:
    ozmGraphicsSystem* system_ = nullptr;
    ozmWindowSystem* windows_ = nullptr;
    bool systemOpen_ = false;
};
