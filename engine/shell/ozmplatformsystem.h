// The machine as the platform layer serves it: the SDL window, its messages, the keyboard and
// controller, and the graphics adapter gfx::Direct3D with its OpenGL device.
//
// The graphics queries go to the adapter unchanged, with two additions of the engine's own: the
// desktop's size is the window system's answer (GetDesktopSize, which a test may set), and when
// the display lists no size of the engine's mode table (a virtual screen has just its own size)
// the standard sizes that fit the desktop stand in as 32-bit modes, since a window can be any
// size. Devices are made on the window the handle names. The program makes one object and hands
// it to the engine as both systems; windows it makes live as long as it does. Main thread only.
#pragma once

#include "engine/shell/ozmgraphicssystem.h"
#include "engine/shell/ozmwindowsystem.h"
#include "platform/gfx/gfxadapter.h"
#include "platform/input/joystick.h"
#include "platform/window/window.h"

#include <map>
#include <memory>
#include <vector>

class ozmPlatformSystem : public ozmGraphicsSystem, public ozmWindowSystem {
public:
    ozmPlatformSystem();
    ~ozmPlatformSystem() override;

    // Graphics.
    bool Open() override;
    void Close() override {}
    uint32_t GetAdapterCount() override;
    gfx::Result GetAdapterIdentifier(uint32_t adapter, gfx::D3DADAPTER_IDENTIFIER9& out) override;
    gfx::Result GetAdapterDisplayMode(uint32_t adapter, gfx::D3DDISPLAYMODE& out) override;
    uint32_t GetAdapterModeCount(uint32_t adapter, gfx::D3DFORMAT format) override;
    gfx::Result EnumAdapterModes(uint32_t adapter, gfx::D3DFORMAT format, uint32_t index,
                                 gfx::D3DDISPLAYMODE& out) override;
    gfx::Result CheckDeviceType(uint32_t adapter, gfx::D3DDEVTYPE type, gfx::D3DFORMAT displayFormat,
                                gfx::D3DFORMAT backBufferFormat, bool windowed) override;
    gfx::Result CheckDeviceFormat(uint32_t adapter, gfx::D3DDEVTYPE type, gfx::D3DFORMAT adapterFormat,
                                  gfx::DWORD usage, gfx::D3DRESOURCETYPE resourceType,
                                  gfx::D3DFORMAT format) override;
    gfx::Result CheckDepthStencilMatch(uint32_t adapter, gfx::D3DDEVTYPE type, gfx::D3DFORMAT adapterFormat,
                                       gfx::D3DFORMAT renderTargetFormat,
                                       gfx::D3DFORMAT depthStencilFormat) override;
    gfx::Result CheckDeviceMultiSampleType(uint32_t adapter, gfx::D3DDEVTYPE type, gfx::D3DFORMAT format,
                                           bool windowed, gfx::D3DMULTISAMPLE_TYPE samples) override;
    gfx::Result GetDeviceCaps(uint32_t adapter, gfx::D3DDEVTYPE type, gfx::D3DCAPS9& out) override;
    gfx::Result CreateDevice(uint32_t adapter, gfx::D3DDEVTYPE type, void* window, gfx::DWORD behaviour,
                             const gfx::D3DPRESENT_PARAMETERS& params,
                             std::unique_ptr<ozmGraphicsDevice>& out) override;
    void PlaceWindow(void* window, int width, int height) override;
    void GetClientSize(void* window, int& width, int& height) override;
    void ShowCursor(bool show) override;

    // Windows and input.
    void* CreateMainWindow(const char* title, int width, int height) override;
    void DestroyWindow(void* window) override;
    void SetWindowTitle(void* window, const char* title) override;
    bool SetWindowIcon(void* window, const uint32_t* argb, int width, int height) override;
    bool GetDesktopSize(int& width, int& height) override;
    bool PeekMessage(ozmWindowMessage& out) override;
    void WaitMessage(int timeoutMs) override;
    void PostQuitMessage(int exitCode) override;
    bool KeyDown(int virtualKey) override;
    std::bitset<256> TakeKeyPresses() override;
    bool OpenJoystick() override;
    void CloseJoystick() override;
    int JoystickButtonCount() override;
    bool JoystickMustBePolled() override;
    bool PollJoystick(ozmJoystickState& out) override;

private:
    // The adapter, made on first use; null when there is no display.
    gfx::Direct3D* Adapter();
    const std::vector<gfx::D3DDISPLAYMODE>& Modes(gfx::D3DFORMAT format);

    std::unique_ptr<gfx::Direct3D> adapter_;
    std::vector<std::unique_ptr<platform::Window>> windows_;
    std::map<gfx::D3DFORMAT, std::vector<gfx::D3DDISPLAYMODE>> modes_;
    platform::Joystick joystick_;
};
