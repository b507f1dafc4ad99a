// Fake window and graphics systems for tests of the engine object, the application and the
// input map: adapters, modes and format checks are tables the test fills; created devices and
// window calls are recorded. Header only; link zm_render.
#pragma once

#include "engine/core/ozmerror.h"
#include "engine/shell/ozmgraphicssystem.h"
#include "engine/shell/ozmwindowsystem.h"

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace zmtest {

// A reporter that keeps each report's message (give it to an engine with SetErrorHandler).
class RecordingErrorHandler : public ozmEngineErrorHandler {
public:
    std::vector<std::string> messages;

    int Count(const std::string& text) const
    {
        int n = 0;
        for (const auto& m : messages)
            n += m.compare(0, text.size(), text) == 0 ? 1 : 0;
        return n;
    }
    void DebugOutput(const char* text) override
    {
        if (text == LastMessage())
            messages.emplace_back(text);
    }

protected:
    void ShowMessageBox(const char*) override {}
};

struct FakeDeviceLog {
    int presents = 0;
    int clears = 0;
    uint32_t lastClearFlags = 0;
    uint32_t lastClearColour = 0;
    int resets = 0;
    int destroyed = 0;
};

class FakeDevice : public ozmGraphicsDevice {
public:
    FakeDevice(FakeDeviceLog* log, ozmDeviceCaps caps) : log_(log), caps_(caps) {}
    ~FakeDevice() override { ++log_->destroyed; }
    gfx::Result Present() override
    {
        ++log_->presents;
        return gfx::S_OK;
    }
    gfx::Result Clear(uint32_t flags, uint32_t colour, float, uint32_t) override
    {
        ++log_->clears;
        log_->lastClearFlags = flags;
        log_->lastClearColour = colour;
        return gfx::S_OK;
    }
    gfx::Result SetViewport(int, int, int, int, float, float) override { return gfx::S_OK; }
    gfx::Result Reset(const ozmPresentParams&) override
    {
        ++log_->resets;
        return gfx::S_OK;
    }
    gfx::Result GetCaps(ozmDeviceCaps& out) override
    {
        out = caps_;
        return gfx::S_OK;
    }

private:
    FakeDeviceLog* log_;
    ozmDeviceCaps caps_;
};

struct FakeAdapter {
    std::string name = "Fake adapter";
    ozmModeDesc desktop{1920, 1080, 60, OZM_FMT_X8R8G8B8};
    std::map<int32_t, std::vector<ozmModeDesc>> modes;  // by format
    std::set<std::pair<int, int32_t>> deviceTypes;      // (type, format) accepted
    std::set<std::pair<int32_t, int32_t>> depthFormats; // (display format, depth format) accepted
    ozmDeviceCaps caps;
};

// A machine with adapters, modes and format checks set by the test.
class FakeGraphicsSystem : public ozmGraphicsSystem {
public:
    std::vector<FakeAdapter> adapters;
    bool available = true;
    int opens = 0;
    int closes = 0;
    // Results of the next CreateDevice calls (S_OK once the queue is empty).
    std::deque<gfx::Result> createResults;
    struct CreateCall {
        int adapter;
        ozmDevType type;
        int refreshRate;
        bool windowed;
        int width, height;
    };
    std::vector<CreateCall> creates;
    FakeDeviceLog deviceLog;
    int clientWidth = -1, clientHeight = -1; // -1: the client is what was asked for
    int placedWidth = 0, placedHeight = 0;
    std::vector<bool> cursorCalls;

    // A HAL adapter with the given modes (format X8R8G8B8 unless given) accepting D24X8.
    FakeAdapter& AddAdapter(std::vector<ozmModeDesc> modes)
    {
        FakeAdapter a;
        for (ozmModeDesc m : modes) {
            if (m.format == OZM_FMT_UNKNOWN)
                m.format = OZM_FMT_X8R8G8B8;
            a.modes[m.format].push_back(m);
            a.deviceTypes.insert({OZM_DEVTYPE_HAL, m.format});
            a.depthFormats.insert({m.format, OZM_FMT_D24X8});
        }
        a.deviceTypes.insert({OZM_DEVTYPE_HAL, a.desktop.format});
        a.depthFormats.insert({a.desktop.format, OZM_FMT_D24X8});
        a.caps.rasterCaps = OZM_RASTERCAPS_MIPMAPLODBIAS;
        a.caps.maxSimultaneousTextures = 8;
        adapters.push_back(a);
        return adapters.back();
    }

    bool Open() override
    {
        ++opens;
        return available;
    }
    void Close() override { ++closes; }
    int GetAdapterCount() override { return static_cast<int>(adapters.size()); }
    std::string GetAdapterDescription(int a) override { return adapters[a].name; }
    bool GetAdapterDisplayMode(int a, ozmModeDesc& out) override
    {
        out = adapters[a].desktop;
        return true;
    }
    int GetAdapterModeCount(int a, int32_t format) override
    {
        auto it = adapters[a].modes.find(format);
        return it == adapters[a].modes.end() ? 0 : static_cast<int>(it->second.size());
    }
    bool EnumAdapterModes(int a, int32_t format, int index, ozmModeDesc& out) override
    {
        out = adapters[a].modes[format][index];
        return true;
    }
    gfx::Result CheckDeviceType(int a, ozmDevType type, int32_t format, int32_t, bool) override
    {
        return adapters[a].deviceTypes.count({type, format}) ? gfx::S_OK : gfx::D3DERR_NOTAVAILABLE;
    }
    gfx::Result CheckDeviceFormat(int a, ozmDevType, int32_t adapterFormat, bool depth,
                                  int32_t check) override
    {
        if (depth) {
            depthChecks.push_back(check);
            return adapters[a].depthFormats.count({adapterFormat, check}) ? gfx::S_OK
                                                                          : gfx::D3DERR_NOTAVAILABLE;
        }
        return bumpFormats.count(check) ? gfx::S_OK : gfx::D3DERR_NOTAVAILABLE;
    }
    gfx::Result CheckDepthStencilMatch(int, ozmDevType, int32_t, int32_t, int32_t) override
    {
        return gfx::S_OK;
    }
    gfx::Result CheckDeviceMultiSampleType(int, ozmDevType, int32_t, bool, int) override
    {
        return gfx::D3DERR_NOTAVAILABLE;
    }
    gfx::Result GetDeviceCaps(int a, ozmDevType, ozmDeviceCaps& out) override
    {
        out = adapters[a].caps;
        return gfx::S_OK;
    }
    gfx::Result CreateDevice(int a, ozmDevType type, void*, uint32_t, const ozmPresentParams& p,
                             std::unique_ptr<ozmGraphicsDevice>& out) override
    {
        creates.push_back({a, type, p.refreshRate, p.windowed, p.backBufferWidth, p.backBufferHeight});
        gfx::Result r = gfx::S_OK;
        if (!createResults.empty()) {
            r = createResults.front();
            createResults.pop_front();
        }
        if (gfx::Succeeded(r))
            out = std::make_unique<FakeDevice>(&deviceLog, adapters[a].caps);
        return r;
    }
    void PlaceWindow(void*, int width, int height) override
    {
        placedWidth = width;
        placedHeight = height;
    }
    void GetClientSize(void*, int& width, int& height) override
    {
        width = clientWidth >= 0 ? clientWidth : placedWidth;
        height = clientHeight >= 0 ? clientHeight : placedHeight;
    }
    void ShowCursor(bool show) override { cursorCalls.push_back(show); }

    std::set<int32_t> bumpFormats;
    std::vector<int32_t> depthChecks; // depth-stencil candidates asked for, in order
};

// A window system with a message queue, keys and a controller set by the test.
class FakeWindowSystem : public ozmWindowSystem {
public:
    int windowsCreated = 0;
    int windowsDestroyed = 0;
    std::string title;
    bool iconSet = false;
    int desktopWidth = 1920, desktopHeight = 1080;
    std::deque<ozmWindowMessage> queue;
    std::set<int> keys;
    bool joystickPresent = false;
    bool joystickPolled = true;
    int joystickButtons = 0;
    bool joystickLost = false;
    ozmJoystickState joystick;
    int joystickPolls = 0;
    bool failWindow = false;
    int window = 0; // the handle given out is its address

    void Post(uint32_t message, uint32_t wParam = 0, uint32_t lParam = 0)
    {
        queue.push_back({message, wParam, lParam});
    }

    void* CreateMainWindow(const char* t, int, int) override
    {
        if (failWindow)
            return nullptr;
        ++windowsCreated;
        title = t;
        return &window;
    }
    void DestroyWindow(void*) override
    {
        ++windowsDestroyed;
        Post(OZM_WM_DESTROY);
    }
    void SetWindowTitle(void*, const char* t) override { title = t; }
    bool SetWindowIcon(void*, const uint32_t*, int, int) override
    {
        iconSet = true;
        return true;
    }
    bool GetDesktopSize(int& w, int& h) override
    {
        w = desktopWidth;
        h = desktopHeight;
        return true;
    }
    bool PeekMessage(ozmWindowMessage& out) override
    {
        if (queue.empty())
            return false;
        out = queue.front();
        queue.pop_front();
        return true;
    }
    void PostQuitMessage(int code) override { Post(OZM_WM_QUIT, static_cast<uint32_t>(code)); }
    bool KeyDown(int vk) override { return keys.count(vk) != 0; }
    bool OpenJoystick() override { return joystickPresent; }
    void CloseJoystick() override {}
    int JoystickButtonCount() override { return joystickButtons; }
    bool JoystickMustBePolled() override { return joystickPolled; }
    bool PollJoystick(ozmJoystickState& out) override
    {
        ++joystickPolls;
        if (joystickLost)
            return false;
        out = joystick;
        return true;
    }
};

} // namespace zmtest
