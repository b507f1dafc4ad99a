// Fake window and graphics systems for tests of the engine object, the application and the
// input map: adapters, modes and format checks are tables the test fills; created devices and
// window calls are recorded. Header only; link zm_render.
#pragma once

#include "engine/core/ozmerror.h"
#include "engine/shell/ozmgraphicssystem.h"
#include "engine/shell/ozmwindowsystem.h"

#include <cstdio>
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

    // Counts messages that start with text, so a test can match a report by its opening words;
    // with messages "Texture failed" and "Texture ok", Count("Texture f") is 1, and an empty text
    // counts every message.
    int Count(const std::string& text) const
    {
        int n = 0;
        for (const auto& m : messages)
            n += m.compare(0, text.size(), text) == 0 ? 1 : 0;
        return n;
    }
    void DebugOutput(const char* text) override
    {
        // Keeps the text only when it matches LastMessage(), so debug output that is not the
        // current report is not recorded.
        if (text == LastMessage())
            messages.emplace_back(text);
    }

protected:
    // Does nothing, so no box is shown during tests.
    void ShowMessageBox(const char*) override {}
};

// Counters shared by every FakeDevice one FakeGraphicsSystem creates; they outlive the devices, so
// a test can read them after a device is destroyed.
struct FakeDeviceLog {
    int presents = 0;
    int clears = 0;
    uint32_t lastClearFlags = 0;
    uint32_t lastClearColour = 0;
    int resets = 0;
    std::vector<gfx::D3DPRESENT_PARAMETERS> resetParams; // of every reset, in order
    int destroyed = 0;
    std::vector<gfx::DWORD> intervals; // present intervals set after creation
};

// A device whose every call returns S_OK and writes what it was asked into a FakeDeviceLog it does
// not own, so the log must outlive it.
class FakeDevice : public ozmGraphicsDevice {
public:
    FakeDevice(FakeDeviceLog* log, const gfx::D3DCAPS9& caps) : log_(log), caps_(caps) {}
    ~FakeDevice() override { ++log_->destroyed; }
    gfx::Result Present() override
    {
        ++log_->presents;
        return gfx::S_OK;
    }
    gfx::Result Clear(gfx::DWORD flags, gfx::D3DCOLOR colour, float, gfx::DWORD) override
    {
        ++log_->clears;
        log_->lastClearFlags = flags;
        log_->lastClearColour = colour;
        return gfx::S_OK;
    }
    // Viewport changes are accepted but not logged.
    gfx::Result SetViewport(const gfx::D3DVIEWPORT9&) override { return gfx::S_OK; }
    gfx::Result Reset(const gfx::D3DPRESENT_PARAMETERS& params) override
    {
        ++log_->resets;
        // Each reset's parameters are kept so a test can check the sizes and modes asked for, in
        // order.
        log_->resetParams.push_back(params);
        return gfx::S_OK;
    }
    gfx::Result SetPresentationInterval(gfx::DWORD interval) override
    {
        log_->intervals.push_back(interval);
        return gfx::S_OK;
    }
    gfx::Result GetCaps(gfx::D3DCAPS9& out) override
    {
        // Gives back the caps copied from the adapter when the device was created.
        out = caps_;
        return gfx::S_OK;
    }

private:
    FakeDeviceLog* log_;
    gfx::D3DCAPS9 caps_;
};

// One adapter as the fake reports it; the desktop defaults to 1920 x 1080 at 60 Hz in X8R8G8B8.
struct FakeAdapter {
    std::string name = "Fake adapter";
    gfx::D3DDISPLAYMODE desktop{1920, 1080, 60, gfx::D3DFMT_X8R8G8B8};
    std::map<gfx::D3DFORMAT, std::vector<gfx::D3DDISPLAYMODE>> modes; // by format
    std::set<std::pair<gfx::D3DDEVTYPE, gfx::D3DFORMAT>> deviceTypes; // (type, format) accepted
    std::set<std::pair<gfx::D3DFORMAT, gfx::D3DFORMAT>>
        depthFormats; // (display format, depth format) accepted
    gfx::D3DCAPS9 caps;
};

// A machine with adapters, modes and format checks set by the test.
class FakeGraphicsSystem : public ozmGraphicsSystem {
public:
    // Adapter indices passed to the calls below index this vector directly.
    std::vector<FakeAdapter> adapters;
    bool available = true;
    int opens = 0;
    int closes = 0;
    // Results of the next CreateDevice calls (S_OK once the queue is empty).
    std::deque<gfx::Result> createResults;
    // One entry per CreateDevice call, taken from the adapter index, device type and presentation
    // parameters.
    struct CreateCall {
        int adapter;
        gfx::D3DDEVTYPE type;
        int refreshRate;
        bool windowed;
        int width, height;
        gfx::DWORD flags;
    };
    std::vector<CreateCall> creates;
    FakeDeviceLog deviceLog;
    int clientWidth = -1, clientHeight = -1; // -1: the client is what was asked for
    int placedWidth = 0, placedHeight = 0;
    std::vector<bool> cursorCalls;

    // A HAL adapter with the given modes (format X8R8G8B8 unless given) accepting D24X8.
    FakeAdapter& AddAdapter(std::vector<gfx::D3DDISPLAYMODE> modes)
    {
        // Each mode adds its format to the HAL device types and to the D24X8 depth pairs; a mode
        // {800, 600, 60, D3DFMT_UNKNOWN} lands in modes[X8R8G8B8].
        FakeAdapter a;
        for (gfx::D3DDISPLAYMODE m : modes) {
            if (m.Format == gfx::D3DFMT_UNKNOWN)
                m.Format = gfx::D3DFMT_X8R8G8B8;
            a.modes[m.Format].push_back(m);
            a.deviceTypes.insert({gfx::D3DDEVTYPE_HAL, m.Format});
            a.depthFormats.insert({m.Format, gfx::D3DFMT_D24X8});
        }
        // The desktop format is accepted too, even when no mode uses it.
        a.deviceTypes.insert({gfx::D3DDEVTYPE_HAL, a.desktop.Format});
        a.depthFormats.insert({a.desktop.Format, gfx::D3DFMT_D24X8});
        // Caps give mipmap LOD bias and eight simultaneous textures.
        a.caps.RasterCaps = gfx::D3DPRASTERCAPS_MIPMAPLODBIAS;
        a.caps.MaxSimultaneousTextures = 8;
        adapters.push_back(a);
        // The reference points into adapters, so it stays valid only until the next adapter is
        // added.
        return adapters.back();
    }

    bool Open() override
    {
        // Every call is counted, including those that fail when available is false.
        ++opens;
        return available;
    }
    void Close() override { ++closes; }
    uint32_t GetAdapterCount() override { return static_cast<uint32_t>(adapters.size()); }
    gfx::Result GetAdapterIdentifier(uint32_t a, gfx::D3DADAPTER_IDENTIFIER9& out) override
    {
        out = gfx::D3DADAPTER_IDENTIFIER9{};
        // Zeroes the identifier, then copies the name, cut to fit Description.
        std::snprintf(out.Description, sizeof out.Description, "%s", adapters[a].name.c_str());
        return gfx::S_OK;
    }
    gfx::Result GetAdapterDisplayMode(uint32_t a, gfx::D3DDISPLAYMODE& out) override
    {
        out = adapters[a].desktop;
        return gfx::S_OK;
    }
    uint32_t GetAdapterModeCount(uint32_t a, gfx::D3DFORMAT format) override
    {
        auto it = adapters[a].modes.find(format);
        // A format with no list gives 0 without adding an entry.
        return it == adapters[a].modes.end() ? 0 : static_cast<uint32_t>(it->second.size());
    }
    gfx::Result EnumAdapterModes(uint32_t a, gfx::D3DFORMAT format, uint32_t index,
                                 gfx::D3DDISPLAYMODE& out) override
    {
        // operator[] adds an empty list for an unknown format, so index must be below
        // GetAdapterModeCount for that format.
        out = adapters[a].modes[format][index];
        return gfx::S_OK;
    }
    gfx::Result CheckDeviceType(uint32_t a, gfx::D3DDEVTYPE type, gfx::D3DFORMAT format, gfx::D3DFORMAT,
                                bool) override
    {
        // Only the (type, display format) pair is checked; the back-buffer format and windowed
        // flag are ignored.
        return adapters[a].deviceTypes.count({type, format}) ? gfx::S_OK : gfx::D3DERR_NOTAVAILABLE;
    }
    gfx::Result CheckDeviceFormat(uint32_t a, gfx::D3DDEVTYPE, gfx::D3DFORMAT adapterFormat, gfx::DWORD usage,
                                  gfx::D3DRESOURCETYPE, gfx::D3DFORMAT check) override
    {
        // Depth-stencil queries are recorded in depthChecks and pass only for an (adapter format,
        // candidate) pair in depthFormats.
        if (usage & gfx::D3DUSAGE_DEPTHSTENCIL) {
            depthChecks.push_back(check);
            return adapters[a].depthFormats.count({adapterFormat, check}) ? gfx::S_OK
                                                                          : gfx::D3DERR_NOTAVAILABLE;
        }
        // Any other usage passes only for formats in bumpFormats, on every adapter and resource
        // type.
        return bumpFormats.count(check) ? gfx::S_OK : gfx::D3DERR_NOTAVAILABLE;
    }
    gfx::Result CheckDepthStencilMatch(uint32_t, gfx::D3DDEVTYPE, gfx::D3DFORMAT, gfx::D3DFORMAT,
                                       gfx::D3DFORMAT) override
    {
        return gfx::S_OK;
    }
    gfx::Result CheckDeviceMultiSampleType(uint32_t, gfx::D3DDEVTYPE, gfx::D3DFORMAT, bool,
                                           gfx::D3DMULTISAMPLE_TYPE) override
    {
        // No multisample type is offered.
        return gfx::D3DERR_NOTAVAILABLE;
    }
    gfx::Result GetDeviceCaps(uint32_t a, gfx::D3DDEVTYPE, gfx::D3DCAPS9& out) override
    {
        out = adapters[a].caps;
        return gfx::S_OK;
    }
    gfx::Result CreateDevice(uint32_t a, gfx::D3DDEVTYPE type, void*, gfx::DWORD,
                             const gfx::D3DPRESENT_PARAMETERS& p,
                             std::unique_ptr<ozmGraphicsDevice>& out) override
    {
        // The call is recorded before its result is chosen, so failed attempts show up in creates
        // too.
        creates.push_back({static_cast<int>(a), type, static_cast<int>(p.FullScreen_RefreshRateInHz),
                           p.Windowed, static_cast<int>(p.BackBufferWidth),
                           static_cast<int>(p.BackBufferHeight), p.Flags});
        gfx::Result r = gfx::S_OK;
        // Results are used in order; with createResults {D3DERR_NOTAVAILABLE}, the first create
        // fails and the second returns S_OK.
        if (!createResults.empty()) {
            r = createResults.front();
            createResults.pop_front();
        }
        // On failure out is left untouched and no device is made.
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
        // A negative override means the client is the placed size; with clientWidth 640 after
        // placing 800 x 600, the client is 640 x 600.
        width = clientWidth >= 0 ? clientWidth : placedWidth;
        height = clientHeight >= 0 ? clientHeight : placedHeight;
    }
    // Each argument is kept in call order.
    void ShowCursor(bool show) override { cursorCalls.push_back(show); }

    // Formats CheckDeviceFormat accepts for any usage other than depth-stencil.
    std::set<gfx::D3DFORMAT> bumpFormats;
    std::vector<gfx::D3DFORMAT> depthChecks; // depth-stencil candidates asked for, in order
};

// A window system with a message queue, keys and a controller set by the test.
class FakeWindowSystem : public ozmWindowSystem {
public:
    int windowsCreated = 0;
    int windowsDestroyed = 0;
    int createdWidth = 0, createdHeight = 0; // the size the last window was asked for
    std::string title;
    bool iconSet = false;
    int desktopWidth = 1920, desktopHeight = 1080;
    std::deque<ozmWindowMessage> queue;
    std::set<int> keys;
    std::set<int> presses; // taken by the next input update
    bool joystickPresent = false;
    bool joystickPolled = true;
    int joystickButtons = 0;
    bool joystickLost = false;
    ozmJoystickState joystick;
    int joystickPolls = 0;
    bool failWindow = false;
    // Every window gets this same address as its handle.
    int window = 0; // the handle given out is its address
    std::vector<int> waits;

    void Post(uint32_t message, uint32_t wParam = 0, uint32_t lParam = 0)
    {
        queue.push_back({message, wParam, lParam});
    }

    void* CreateMainWindow(const char* t, int width, int height) override
    {
        // A refused window is neither counted nor recorded.
        if (failWindow)
            return nullptr;
        ++windowsCreated;
        createdWidth = width;
        createdHeight = height;
        title = t;
        return &window;
    }
    void DestroyWindow(void*) override
    {
        ++windowsDestroyed;
        // Destroying posts OZM_WM_DESTROY, so a later PeekMessage returns it.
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
    // Messages come out in the order posted, one per call.
    bool PeekMessage(ozmWindowMessage& out) override
    {
        if (queue.empty())
            return false;
        out = queue.front();
        queue.pop_front();
        return true;
    }
    // Returns at once; the timeouts asked for are kept.
    void WaitMessage(int timeoutMs) override { waits.push_back(timeoutMs); }
    // The exit code travels as wParam of OZM_WM_QUIT.
    void PostQuitMessage(int code) override { Post(OZM_WM_QUIT, static_cast<uint32_t>(code)); }
    bool KeyDown(int vk) override { return keys.count(vk) != 0; }
    // Hands over and clears the pending presses, so each press is reported once; a code outside 0
    // to 255 makes bitset::set throw std::out_of_range.
    std::bitset<256> TakeKeyPresses() override
    {
        std::bitset<256> taken;
        for (int vk : presses)
            taken.set(static_cast<size_t>(vk));
        presses.clear();
        return taken;
    }
    // Opening succeeds only when joystickPresent is set.
    bool OpenJoystick() override { return joystickPresent; }
    void CloseJoystick() override {}
    int JoystickButtonCount() override { return joystickButtons; }
    bool JoystickMustBePolled() override { return joystickPolled; }
    bool PollJoystick(ozmJoystickState& out) override
    {
        ++joystickPolls;
        // Polls are counted even when the joystick is lost; a lost poll returns false and leaves
        // out unchanged.
        if (joystickLost)
            return false;
        out = joystick;
        return true;
    }
};

} // namespace zmtest
