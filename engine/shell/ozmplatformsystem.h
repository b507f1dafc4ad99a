// The machine as the platform layer serves it: the SDL window, its messages, the keyboard and
// controller, and the OpenGL graphics device.
//
// One adapter ("OpenGL 3.3"), whose display modes are the main display's (32 and 16 bits;
// when the window system lists none, the standard sizes that fit the desktop), accepting the
// depth formats of the window's framebuffer. Devices are made on the window the handle names.
// The program makes one object and hands it to the engine as both systems; windows it makes
// live as long as it does. Main thread only.
#pragma once

#include "engine/shell/ozmgraphicssystem.h"
#include "engine/shell/ozmwindowsystem.h"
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
    int GetAdapterCount() override { return 1; }
    std::string GetAdapterDescription(int adapter) override;
    bool GetAdapterDisplayMode(int adapter, ozmModeDesc& out) override;
    int GetAdapterModeCount(int adapter, int32_t format) override;
    bool EnumAdapterModes(int adapter, int32_t format, int index, ozmModeDesc& out) override;
    gfx::Result CheckDeviceType(int adapter, ozmDevType type, int32_t displayFormat, int32_t backFormat,
                                bool windowed) override;
    gfx::Result CheckDeviceFormat(int adapter, ozmDevType type, int32_t adapterFormat, bool usageDepthStencil,
                                  int32_t checkFormat) override;
    gfx::Result CheckDepthStencilMatch(int, ozmDevType, int32_t, int32_t, int32_t) override
    {
        return gfx::S_OK;
    }
    gfx::Result CheckDeviceMultiSampleType(int, ozmDevType, int32_t, bool, int) override
    {
        return gfx::D3DERR_NOTAVAILABLE;
    }
    gfx::Result GetDeviceCaps(int adapter, ozmDevType type, ozmDeviceCaps& out) override;
    gfx::Result CreateDevice(int adapter, ozmDevType type, void* window, uint32_t behaviour,
                             const ozmPresentParams& params,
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
    void PostQuitMessage(int exitCode) override;
    bool KeyDown(int virtualKey) override;
    bool OpenJoystick() override;
    void CloseJoystick() override;
    int JoystickButtonCount() override;
    bool JoystickMustBePolled() override;
    bool PollJoystick(ozmJoystickState& out) override;

private:
    const std::vector<platform::DisplayMode>& Modes(int32_t format);

    std::vector<std::unique_ptr<platform::Window>> windows_;
    std::map<int32_t, std::vector<platform::DisplayMode>> modes_;
    platform::Joystick joystick_;
};
