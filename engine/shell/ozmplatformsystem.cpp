#include "engine/shell/ozmplatformsystem.h"

#include "engine/shell/ozmdisplaysettings.h"
#include "platform/gfx/gldevice.h"
#include "platform/input/keyboard.h"
#include "platform/window/messagepump.h"

#include <algorithm>

namespace {

platform::Window* AsWindow(void* handle)
{
    return static_cast<platform::Window*>(handle);
}

ozmDeviceCaps ToCaps(const gfx::D3DCAPS9& c)
{
    ozmDeviceCaps caps;
    caps.devCaps = c.DevCaps;
    caps.vertexProcessingCaps = c.VertexProcessingCaps;
    caps.rasterCaps = c.RasterCaps;
    caps.textureFilterCaps = c.TextureFilterCaps;
    caps.textureOpCaps = c.TextureOpCaps;
    caps.vertexShaderVersion = static_cast<int>(c.VertexShaderVersion & 0xFFFF);
    caps.maxSimultaneousTextures = static_cast<int>(c.MaxSimultaneousTextures);
    caps.maxAnisotropy = static_cast<int>(c.MaxAnisotropy);
    caps.maxVertexBlendMatrices = static_cast<int>(c.MaxVertexBlendMatrices);
    caps.maxVertexBlendMatrixIndex = static_cast<int>(c.MaxVertexBlendMatrixIndex);
    caps.maxTextureWidth = static_cast<int>(c.MaxTextureWidth);
    caps.maxTextureHeight = static_cast<int>(c.MaxTextureHeight);
    return caps;
}

gfx::D3DPRESENT_PARAMETERS ToParams(const ozmPresentParams& p)
{
    gfx::D3DPRESENT_PARAMETERS out;
    out.BackBufferWidth = static_cast<uint32_t>(p.backBufferWidth);
    out.BackBufferHeight = static_cast<uint32_t>(p.backBufferHeight);
    out.BackBufferFormat = static_cast<gfx::D3DFORMAT>(p.backBufferFormat);
    out.BackBufferCount = static_cast<uint32_t>(p.backBufferCount);
    out.Windowed = p.windowed;
    out.EnableAutoDepthStencil = p.autoDepthStencil;
    out.AutoDepthStencilFormat = static_cast<gfx::D3DFORMAT>(p.depthStencilFormat);
    out.Flags = p.lockableBackBuffer ? static_cast<gfx::DWORD>(gfx::D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) : 0u;
    out.FullScreen_RefreshRateInHz = static_cast<uint32_t>(p.refreshRate);
    out.PresentationInterval = static_cast<gfx::DWORD>(p.immediatePresent ? gfx::D3DPRESENT_INTERVAL_IMMEDIATE
                                                                          : gfx::D3DPRESENT_INTERVAL_DEFAULT);
    return out;
}

// The OpenGL device as the display classes use it.
class PlatformDevice : public ozmGraphicsDevice {
public:
    explicit PlatformDevice(gfx::Device* device) : device_(device) {}
    ~PlatformDevice() override { delete device_; }

    gfx::Result Present() override { return device_->Present(); }
    gfx::Result Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) override
    {
        return device_->Clear(0, nullptr, flags, colour, z, stencil);
    }
    gfx::Result SetViewport(int x, int y, int width, int height, float minZ, float maxZ) override
    {
        gfx::D3DVIEWPORT9 v;
        v.X = static_cast<gfx::DWORD>(x);
        v.Y = static_cast<gfx::DWORD>(y);
        v.Width = static_cast<gfx::DWORD>(width);
        v.Height = static_cast<gfx::DWORD>(height);
        v.MinZ = minZ;
        v.MaxZ = maxZ;
        return device_->SetViewport(&v);
    }
    gfx::Result Reset(const ozmPresentParams& params) override { return device_->Reset(ToParams(params)); }
    gfx::Result GetCaps(ozmDeviceCaps& out) override
    {
        out = ToCaps(device_->GetDeviceCaps());
        return gfx::S_OK;
    }
    gfx::Device* Gfx() override { return device_; }

private:
    gfx::Device* device_;
};

} // namespace

ozmPlatformSystem::ozmPlatformSystem() = default;

ozmPlatformSystem::~ozmPlatformSystem()
{
    joystick_.Close();
    windows_.clear();
}

bool ozmPlatformSystem::Open()
{
    return platform::InitVideo();
}

std::string ozmPlatformSystem::GetAdapterDescription(int)
{
    return "OpenGL 3.3";
}

bool ozmPlatformSystem::GetAdapterDisplayMode(int, ozmModeDesc& out)
{
    int w = 0, h = 0;
    if (!GetDesktopSize(w, h))
        return false;
    out = {w, h, 0, OZM_FMT_X8R8G8B8};
    return true;
}

const std::vector<platform::DisplayMode>& ozmPlatformSystem::Modes(int32_t format)
{
    auto found = modes_.find(format);
    if (found != modes_.end())
        return found->second;
    std::vector<platform::DisplayMode>& modes = modes_[format];
    const int bits = format == OZM_FMT_X8R8G8B8 ? 32 : format == OZM_FMT_R5G6B5 ? 16 : 0;
    if (bits == 0)
        return modes;
    modes = platform::GetDisplayModes(bits);
    ozmDisplaySettings defaults;
    const bool anyStandard = std::any_of(modes.begin(), modes.end(), [&](const platform::DisplayMode& m) {
        return ozmGetModeIndex(defaults, m.width, m.height) < kModeIndexCustom;
    });
    if (!anyStandard && bits == 32) {
        // Some displays list no size of the engine's table (a virtual screen has just its own
        // size); a window can still be any size, so the standard sizes that fit the desktop
        // stand in.
        int dw = 0, dh = 0;
        GetDesktopSize(dw, dh);
        for (int index = 0; index < kModeIndexCustom; ++index) {
            int w = 0, h = 0;
            if (ozmGetModeSize(defaults, index, w, h) && w <= dw && h <= dh)
                modes.push_back({w, h, 32, 0});
        }
    }
    return modes;
}

int ozmPlatformSystem::GetAdapterModeCount(int, int32_t format)
{
    return static_cast<int>(Modes(format).size());
}

bool ozmPlatformSystem::EnumAdapterModes(int, int32_t format, int index, ozmModeDesc& out)
{
    const auto& modes = Modes(format);
    if (index < 0 || index >= static_cast<int>(modes.size()))
        return false;
    out = {modes[index].width, modes[index].height, modes[index].refreshRate, format};
    return true;
}

gfx::Result ozmPlatformSystem::CheckDeviceType(int, ozmDevType type, int32_t displayFormat, int32_t, bool)
{
    if (type != OZM_DEVTYPE_HAL)
        return gfx::D3DERR_NOTAVAILABLE;
    const bool known = displayFormat == OZM_FMT_X8R8G8B8 || displayFormat == OZM_FMT_A8R8G8B8 ||
                       displayFormat == OZM_FMT_R5G6B5;
    return known ? gfx::S_OK : gfx::D3DERR_NOTAVAILABLE;
}

gfx::Result ozmPlatformSystem::CheckDeviceFormat(int, ozmDevType, int32_t, bool usageDepthStencil,
                                                 int32_t check)
{
    if (!usageDepthStencil)
        return gfx::D3DERR_NOTAVAILABLE;
    // The window's framebuffer has 24 depth bits and 8 stencil bits.
    const bool known = check == OZM_FMT_D24S8 || check == OZM_FMT_D24X8 || check == OZM_FMT_D16;
    return known ? gfx::S_OK : gfx::D3DERR_NOTAVAILABLE;
}

gfx::Result ozmPlatformSystem::GetDeviceCaps(int, ozmDevType, ozmDeviceCaps& out)
{
    out = ToCaps(gfx::QueryGLCaps());
    return gfx::S_OK;
}

gfx::Result ozmPlatformSystem::CreateDevice(int, ozmDevType, void* window, uint32_t,
                                            const ozmPresentParams& params,
                                            std::unique_ptr<ozmGraphicsDevice>& out)
{
    platform::Window* w = AsWindow(window);
    if (!w || w->IsDestroyed())
        return gfx::D3DERR_INVALIDCALL;
    if (!params.windowed) {
        platform::DisplayMode mode{params.backBufferWidth, params.backBufferHeight,
                                   params.backBufferFormat == OZM_FMT_R5G6B5 ? 16 : 32, params.refreshRate};
        if (!w->SetFullScreen(mode))
            return gfx::D3DERR_NOTAVAILABLE;
        w->Show();
    }
    gfx::Device* device = nullptr;
    const gfx::Result r = gfx::CreateGLDevice(w->Handle(), ToParams(params), &device);
    if (gfx::Failed(r))
        return r;
    out = std::make_unique<PlatformDevice>(device);
    return gfx::S_OK;
}

void ozmPlatformSystem::PlaceWindow(void* window, int width, int height)
{
    platform::Window* w = AsWindow(window);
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
    if (!w)
        return nullptr;
    windows_.push_back(std::move(w));
    return windows_.back().get();
}

void ozmPlatformSystem::DestroyWindow(void* window)
{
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
    return platform::InitVideo() && platform::GetDesktopSize(width, height);
}

bool ozmPlatformSystem::PeekMessage(ozmWindowMessage& out)
{
    platform::WindowMessage m;
    if (!platform::PeekWindowMessage(m))
        return false;
    out = {m.message, m.wParam, m.lParam};
    return true;
}

void ozmPlatformSystem::PostQuitMessage(int exitCode)
{
    platform::PostQuitMessage(exitCode);
}

bool ozmPlatformSystem::KeyDown(int virtualKey)
{
    return (platform::GetAsyncKeyState(virtualKey) & 0x8000) != 0;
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
    if (!joystick_.Poll(s))
        return false;
    out.x = s.x;
    out.y = s.y;
    out.rz = s.rz;
    for (int i = 0; i < 32; ++i)
        out.buttons[i] = s.buttons[static_cast<size_t>(i)];
    return true;
}
