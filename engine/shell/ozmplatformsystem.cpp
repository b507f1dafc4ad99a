/*
 * Implements both engine system interfaces over the platform layer. Graphics queries go to a
 * gfx::Direct3D adapter that is made on first use, and every graphics method returns
 * D3DERR_NOTAVAILABLE or zero while it cannot be made. Window and input calls go straight to
 * platform functions and the joystick member. Display modes are read once per format from adapter
 * 0 and cached, so later count and enumerate calls index the same list. Devices and windows stay
 * owned here: devices by their PlatformDevice wrapper, windows by windows_ until this object is
 * destroyed.
 */
#include "engine/shell/ozmplatformsystem.h"

#include "engine/shell/ozmdisplaysettings.h"
#include "platform/input/keyboard.h"
#include "platform/window/messagepump.h"

#include <algorithm>

namespace {

// The cast assumes the handle is the platform::Window pointer that CreateMainWindow returned.
platform::Window* AsWindow(void* handle)
{
    return static_cast<platform::Window*>(handle);
}

// The adapter's device as the display classes use it.
class PlatformDevice : public ozmGraphicsDevice {
public:
    // Takes ownership of the raw device and deletes it on destruction, so a device must be wrapped
    // only once.
    explicit PlatformDevice(gfx::Device* device) : device_(device) {}
    ~PlatformDevice() override { delete device_; }

    gfx::Result Present() override { return device_->Present(); }
    gfx::Result Clear(gfx::DWORD flags, gfx::D3DCOLOR colour, float z, gfx::DWORD stencil) override
    {
        // A rectangle count of 0 with a null list clears the whole current viewport.
        return device_->Clear(0, nullptr, flags, colour, z, stencil);
    }
    gfx::Result SetViewport(const gfx::D3DVIEWPORT9& viewport) override
    {
        return device_->SetViewport(&viewport);
    }
    gfx::Result Reset(const gfx::D3DPRESENT_PARAMETERS& params) override { return device_->Reset(params); }
    gfx::Result SetPresentationInterval(gfx::DWORD interval) override
    {
        return device_->SetPresentationInterval(interval);
    }
    gfx::Result GetCaps(gfx::D3DCAPS9& out) override
    {
        // The caps are copied from the device, and the call reports success.
        out = device_->GetDeviceCaps();
        return gfx::S_OK;
    }
    // The device is still owned by this wrapper, so callers must not delete it.
    gfx::Device* Gfx() override { return device_; }

private:
    gfx::Device* device_;
};

} // namespace

ozmPlatformSystem::ozmPlatformSystem() = default;

// Closes the controller and frees every window made by CreateMainWindow, so handles given out
// earlier no longer point at live windows.
ozmPlatformSystem::~ozmPlatformSystem()
{
    joystick_.Close();
    windows_.clear();
}

gfx::Direct3D* ozmPlatformSystem::Adapter()
{
    // A failed creation leaves adapter_ null, so the next call tries again.
    if (!adapter_)
        adapter_ = gfx::Direct3D::Create();
    return adapter_.get();
}

bool ozmPlatformSystem::Open()
{
    return Adapter() != nullptr;
}

uint32_t ozmPlatformSystem::GetAdapterCount()
{
    return Adapter() ? adapter_->GetAdapterCount() : 0;
}

gfx::Result ozmPlatformSystem::GetAdapterIdentifier(uint32_t adapter, gfx::D3DADAPTER_IDENTIFIER9& out)
{
    return Adapter() ? adapter_->GetAdapterIdentifier(adapter, 0, &out) : gfx::D3DERR_NOTAVAILABLE;
}

gfx::Result ozmPlatformSystem::GetAdapterDisplayMode(uint32_t adapter, gfx::D3DDISPLAYMODE& out)
{
    if (!Adapter())
        return gfx::D3DERR_NOTAVAILABLE;
    // Format and refresh rate come from the adapter, but width and height are replaced by the
    // window system's desktop size.
    const gfx::Result r = adapter_->GetAdapterDisplayMode(adapter, &out);
    int w = 0, h = 0;
    // If either query fails, the call fails: the adapter's error is returned first, otherwise
    // D3DERR_NOTAVAILABLE.
    if (gfx::Failed(r) || !GetDesktopSize(w, h))
        return gfx::Failed(r) ? r : gfx::D3DERR_NOTAVAILABLE;
    out.Width = static_cast<uint32_t>(w);
    out.Height = static_cast<uint32_t>(h);
    return gfx::S_OK;
}

const std::vector<gfx::D3DDISPLAYMODE>& ozmPlatformSystem::Modes(gfx::D3DFORMAT format)
{
    auto found = modes_.find(format);
    if (found != modes_.end())
        return found->second;
    // The entry is created before the adapter is checked. A format first asked while there is no
    // adapter keeps an empty list, even after an adapter appears.
    std::vector<gfx::D3DDISPLAYMODE>& modes = modes_[format];
    if (!Adapter())
        return modes;
    // Only adapter 0 is enumerated. A mode whose enumeration fails is skipped, so indices here can
    // differ from the adapter's own.
    const uint32_t count = adapter_->GetAdapterModeCount(0, format);
    for (uint32_t i = 0; i < count; ++i) {
        gfx::D3DDISPLAYMODE m;
        if (gfx::Succeeded(adapter_->EnumAdapterModes(0, format, i, &m)))
            modes.push_back(m);
    }
    // A default settings object supplies the engine's standard size table. A mode counts as
    // standard when its size maps to an index below kModeIndexCustom.
    ozmDisplaySettings defaults;
    const bool anyStandard = std::any_of(modes.begin(), modes.end(), [&](const gfx::D3DDISPLAYMODE& m) {
        return ozmGetModeIndex(defaults, static_cast<int>(m.Width), static_cast<int>(m.Height)) <
               kModeIndexCustom;
    });
    // Standard sizes are added only for X8R8G8B8 and only when no listed mode is standard. Each
    // addition has refresh rate 0.
    if (!anyStandard && format == gfx::D3DFMT_X8R8G8B8) {
        int dw = 0, dh = 0;
        // If the desktop query fails, dw and dh stay 0 and no standard size fits, so nothing is
        // added.
        GetDesktopSize(dw, dh);
        for (int index = 0; index < kModeIndexCustom; ++index) {
            int w = 0, h = 0;
            if (ozmGetModeSize(defaults, index, w, h) && w <= dw && h <= dh)
                modes.push_back({static_cast<uint32_t>(w), static_cast<uint32_t>(h), 0, format});
        }
    }
    return modes;
}

uint32_t ozmPlatformSystem::GetAdapterModeCount(uint32_t adapter, gfx::D3DFORMAT format)
{
    // Any adapter other than 0 reports zero without building a list.
    return adapter == 0 ? static_cast<uint32_t>(Modes(format).size()) : 0;
}

gfx::Result ozmPlatformSystem::EnumAdapterModes(uint32_t adapter, gfx::D3DFORMAT format, uint32_t index,
                                                gfx::D3DDISPLAYMODE& out)
{
    // The list is built before the adapter index is checked, so even a refused call fills the
    // cache for that format.
    const auto& modes = Modes(format);
    if (adapter != 0 || index >= modes.size())
        return gfx::D3DERR_INVALIDCALL;
    out = modes[index];
    return gfx::S_OK;
}

gfx::Result ozmPlatformSystem::CheckDeviceType(uint32_t adapter, gfx::D3DDEVTYPE type,
                                               gfx::D3DFORMAT displayFormat, gfx::D3DFORMAT backBufferFormat,
                                               bool windowed)
{
    return Adapter() ? adapter_->CheckDeviceType(adapter, type, displayFormat, backBufferFormat, windowed)
                     : gfx::D3DERR_NOTAVAILABLE;
}

gfx::Result ozmPlatformSystem::CheckDeviceFormat(uint32_t adapter, gfx::D3DDEVTYPE type,
                                                 gfx::D3DFORMAT adapterFormat, gfx::DWORD usage,
                                                 gfx::D3DRESOURCETYPE resourceType, gfx::D3DFORMAT format)
{
    return Adapter() ? adapter_->CheckDeviceFormat(adapter, type, adapterFormat, usage, resourceType, format)
                     : gfx::D3DERR_NOTAVAILABLE;
}

gfx::Result ozmPlatformSystem::CheckDepthStencilMatch(uint32_t adapter, gfx::D3DDEVTYPE type,
                                                      gfx::D3DFORMAT adapterFormat,
                                                      gfx::D3DFORMAT renderTargetFormat,
                                                      gfx::D3DFORMAT depthStencilFormat)
{
    return Adapter() ? adapter_->CheckDepthStencilMatch(adapter, type, adapterFormat, renderTargetFormat,
                                                        depthStencilFormat)
                     : gfx::D3DERR_NOTAVAILABLE;
}

gfx::Result ozmPlatformSystem::CheckDeviceMultiSampleType(uint32_t adapter, gfx::D3DDEVTYPE type,
                                                          gfx::D3DFORMAT format, bool windowed,
                                                          gfx::D3DMULTISAMPLE_TYPE samples)
{
    // The quality-level count is not requested.
    return Adapter() ? adapter_->CheckDeviceMultiSampleType(adapter, type, format, windowed, samples, nullptr)
                     : gfx::D3DERR_NOTAVAILABLE;
}

gfx::Result ozmPlatformSystem::GetDeviceCaps(uint32_t adapter, gfx::D3DDEVTYPE type, gfx::D3DCAPS9& out)
{
    return Adapter() ? adapter_->GetDeviceCaps(adapter, type, &out) : gfx::D3DERR_NOTAVAILABLE;
}

gfx::Result ozmPlatformSystem::CreateDevice(uint32_t adapter, gfx::D3DDEVTYPE type, void* window,
                                            gfx::DWORD behaviour, const gfx::D3DPRESENT_PARAMETERS& params,
                                            std::unique_ptr<ozmGraphicsDevice>& out)
{
    if (!Adapter())
        return gfx::D3DERR_NOTAVAILABLE;
    // The adapter call takes a non-const pointer, so a copy is passed and the caller's parameters
    // stay as given. On failure `out` is left untouched.
    gfx::D3DPRESENT_PARAMETERS asked = params;
    gfx::Device* device = nullptr;
    const gfx::Result r = adapter_->CreateDevice(adapter, type, AsWindow(window), behaviour, &asked, &device);
    if (gfx::Failed(r))
        return r;
    out = std::make_unique<PlatformDevice>(device);
    return gfx::S_OK;
}

void ozmPlatformSystem::PlaceWindow(void* window, int width, int height)
{
    platform::Window* w = AsWindow(window);
    // A null or destroyed window is ignored. Otherwise the window leaves full screen before its
    // client area is sized, centred and shown.
    if (!w || w->IsDestroyed())
        return;
    if (w->IsFullScreen())
        w->SetWindowed();
    w->SetClientSize(width, height);
    w->Centre();
    w->Show();
}

void ozmPlatformSystem::GetClientSize(void* window, int& width, int& height)
{
    platform::Window* w = AsWindow(window);
    // Width and height are left unchanged for a null or destroyed window, so callers should preset
    // them.
    if (w && !w->IsDestroyed())
        w->GetClientSize(width, height);
}

void ozmPlatformSystem::ShowCursor(bool show)
{
    platform::ShowCursor(show);
}

void* ozmPlatformSystem::CreateMainWindow(const char* title, int width, int height)
{
    std::unique_ptr<platform::Window> w = platform::Window::Create(title, width, height);
    // On failure nothing is stored and null is returned. On success windows_ keeps the window and
    // the raw pointer serves as the handle.
    if (!w)
        return nullptr;
    windows_.push_back(std::move(w));
    return windows_.back().get();
}

void ozmPlatformSystem::DestroyWindow(void* window)
{
    // Only Destroy is called. The object stays in windows_, so the handle remains a pointer that
    // IsDestroyed can be asked on.
    if (platform::Window* w = AsWindow(window))
        w->Destroy();
}

void ozmPlatformSystem::SetWindowTitle(void* window, const char* title)
{
    if (platform::Window* w = AsWindow(window); w && !w->IsDestroyed())
        w->SetTitle(title);
}

bool ozmPlatformSystem::SetWindowIcon(void* window, const uint32_t* argb, int width, int height)
{
    platform::Window* w = AsWindow(window);
    return w && !w->IsDestroyed() && w->SetIcon(argb, width, height);
}

bool ozmPlatformSystem::GetDesktopSize(int& width, int& height)
{
    // Video is initialised on each call before the size is read, and a failure there reports
    // false.
    return platform::InitVideo() && platform::GetDesktopSize(width, height);
}

bool ozmPlatformSystem::PeekMessage(ozmWindowMessage& out)
{
    platform::WindowMessage m;
    if (!platform::PeekWindowMessage(m))
        return false;
    // The platform message's fields are copied unchanged into the engine's message.
    out = {m.message, m.wParam, m.lParam};
    return true;
}

void ozmPlatformSystem::WaitMessage(int timeoutMs)
{
    platform::WaitWindowMessage(timeoutMs);
}

void ozmPlatformSystem::PostQuitMessage(int exitCode)
{
    platform::PostQuitMessage(exitCode);
}

bool ozmPlatformSystem::KeyDown(int virtualKey)
{
    // Only bit 0x8000 of the returned key state is tested.
    return (platform::GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

std::bitset<256> ozmPlatformSystem::TakeKeyPresses()
{
    return platform::TakeKeyPresses();
}

bool ozmPlatformSystem::OpenJoystick()
{
    return joystick_.Open();
}

void ozmPlatformSystem::CloseJoystick()
{
    joystick_.Close();
}

int ozmPlatformSystem::JoystickButtonCount()
{
    return joystick_.ButtonCount();
}

bool ozmPlatformSystem::JoystickMustBePolled()
{
    return joystick_.MustBePolled();
}

bool ozmPlatformSystem::PollJoystick(ozmJoystickState& out)
{
    platform::JoystickState s;
    // On a failed poll `out` is left untouched.
    if (!joystick_.Poll(s))
        return false;
    out.x = s.x;
    out.y = s.y;
    out.rz = s.rz;
    // Exactly 32 button flags are copied, the size of ozmJoystickState::buttons.
    for (int i = 0; i < 32; ++i)
        out.buttons[i] = s.buttons[static_cast<size_t>(i)];
    return true;
}
