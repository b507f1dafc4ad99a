// Device creation, clearing, presenting and release.
#include "engine/shell/ozmadapter.h"

#include "engine/core/ozmerror.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/texture/ozmtexturebase.h"
#include "platform/gfx/gfxpresentfit.h"
#include "platform/gfx/gldevice.h"

namespace {

// Only these two results move the refresh-rate loop in CreateDevice on to its next rate; any other
// failure ends the loop at once.
bool RetryWithNextRate(gfx::Result r)
{
    return r == gfx::D3DERR_INVALIDCALL || r == gfx::D3DERR_NOTAVAILABLE;
}

} // namespace

bool ozmAdapter::Present()
{
    // Without a device there is nothing to present, and the call still reports success; Present
    // returns true in every case.
    if (device_)
        device_->Present();
    return true;
}

bool ozmAdapter::Clear(uint32_t colour, bool setViewport)
{
    // With no device, clearing counts as success and nothing else is done.
    if (!device_)
        return true;
    if (setViewport) {
        // The viewport takes the back buffer's width and height, which CreateDevice may have
        // shrunk to the settings' shape, not the window's.
        gfx::D3DVIEWPORT9 whole;
        whole.Width = static_cast<gfx::DWORD>(backBufferWidth);
        whole.Height = static_cast<gfx::DWORD>(backBufferHeight);
        device_->SetViewport(whole);
    }
    // The target is always cleared. Depth is cleared only when the device was made with an
    // automatic depth-stencil buffer, and stencil only when the created mode has stencil bits.
    // Depth goes to 1.0 and stencil to 0.
    gfx::DWORD flags = gfx::D3DCLEAR_TARGET;
    if (autoDepthStencil)
        flags |= gfx::D3DCLEAR_ZBUFFER;
    if (modeStencilBits > 0)
        flags |= gfx::D3DCLEAR_STENCIL;
    const gfx::Result r = device_->Clear(flags, colour, 1.0f, 0);
    if (gfx::Failed(r)) {
        OZM_REPORT(r, OZM_DEVICE_FAILURE);
        return false;
    }
    return true;
}

namespace {

// The draw path, the textures and the device's own diagnostics all work on the device the engine
// made; they learn of it here, and forget it when it goes.
void ConnectDevice(gfx::Device* device, const ozmDisplayMode* mode, int maxWidth, int maxHeight)
{
    ozmSetDevice(device);
    ozmTextureEnvironment& env = ozmGetTextureEnvironment();
    env.device = device;
    // A mode of unknown format leaves the environment's earlier display and bump formats in place,
    // and a null mode, as on release, changes neither.
    if (mode && mode->format != gfx::D3DFMT_UNKNOWN)
        env.displayFormat = mode->format;
    if (mode && mode->bumpFormat != gfx::D3DFMT_UNKNOWN)
        env.bumpFormat = mode->bumpFormat;
    env.maxTextureWidth = maxWidth;
    env.maxTextureHeight = maxHeight;
    gfx::DeviceErrorSink toReporter = [](gfx::Result, const char* text) { ozmReportText(text, OZM_WARNING); };
    // Device error text is forwarded to the engine's reporter as warnings, and a null device
    // removes the sink.
    gfx::SetDeviceErrorSink(device ? toReporter : nullptr);
}

} // namespace

bool ozmAdapter::ReleaseDevice()
{
    // Everything connected forgets the device before it is destroyed. The graphics system is
    // closed afterwards, so a later CreateDevice has to open it again.
    ConnectDevice(nullptr, nullptr, 0, 0);
    if (device_) {
        device_->Reset(presentParams);
        device_.reset();
    }
    CloseSystem();
    return true;
}

void ozmAdapter::UnpackCaps(const gfx::D3DCAPS9& c, gfx::DWORD behaviour)
{
    const bool mixed = (behaviour & gfx::D3DCREATE_MIXED_VERTEXPROCESSING) != 0;
    const bool directional = (c.VertexProcessingCaps & gfx::D3DVTXPCAPS_DIRECTIONALLIGHTS) != 0;
    caps.hwRasterization = (c.DevCaps & gfx::D3DDEVCAPS_HWRASTERIZATION) != 0;
    caps.hwVertexProcessing = directional;
    caps.pureDevice = (behaviour & gfx::D3DCREATE_PUREDEVICE) != 0;
    caps.softwareVertexProcessing = mixed;
    // Hardware transform is off only for mixed vertex processing without both directional lights
    // and at least 3 blend matrices. For example, mixed with 2 matrices gives false, and a
    // non-mixed device always gives true.
    caps.hwTransform = !(mixed && !(directional && c.MaxVertexBlendMatrices >= 3));
    caps.skinning = 1;
    caps.wFog = (c.RasterCaps & gfx::D3DPRASTERCAPS_WFOG) != 0;
    caps.tableFog = (c.RasterCaps & gfx::D3DPRASTERCAPS_FOGTABLE) != 0;
    caps.vertexFog = (c.RasterCaps & gfx::D3DPRASTERCAPS_FOGVERTEX) != 0;
    caps.wBuffer = (c.RasterCaps & gfx::D3DPRASTERCAPS_WBUFFER) != 0;
    ozmSamplerOptions& s = caps.sampler;
    s.multiTexture = c.MaxSimultaneousTextures >= 2;
    s.mipMapping = (c.RasterCaps & gfx::D3DPRASTERCAPS_MIPMAPLODBIAS) != 0;
    s.anisoMag1 = s.anisoMag2 = 0;
    s.anisoMag3 = (c.TextureFilterCaps & gfx::D3DPTFILTERCAPS_MAGFANISOTROPIC) != 0;
    s.linearMag = (c.TextureFilterCaps & gfx::D3DPTFILTERCAPS_MAGFLINEAR) != 0;
    s.pointMag = (c.TextureFilterCaps & gfx::D3DPTFILTERCAPS_MAGFPOINT) != 0;
    s.anisoMin = (c.TextureFilterCaps & gfx::D3DPTFILTERCAPS_MINFANISOTROPIC) != 0;
    s.linearMin = (c.TextureFilterCaps & gfx::D3DPTFILTERCAPS_MINFLINEAR) != 0;
    s.pointMin = (c.TextureFilterCaps & gfx::D3DPTFILTERCAPS_MINFPOINT) != 0;
    s.linearMip = (c.TextureFilterCaps & gfx::D3DPTFILTERCAPS_MIPFLINEAR) != 0;
    s.pointMip = (c.TextureFilterCaps & gfx::D3DPTFILTERCAPS_MIPFPOINT) != 0;
}

void ozmAdapter::ChooseBumpFormat(ozmAdapterInfo& adapter, ozmDeviceInfo& device, ozmDisplayMode& mode)
{
    // Bump mapping starts off and is switched on only when one of the formats below is accepted.
    caps.sampler.bumpMapping = 0;
    const uint32_t ops = deviceCaps.TextureOpCaps & 0xFF;
    if (!(ops & 0x16) || !(ops & 0x17))
        return;
    // The first format the device accepts as a texture on the mode's format wins, tried in this
    // order. When none passes, mode.bumpFormat keeps its earlier value.
    for (gfx::D3DFORMAT format : {gfx::D3DFMT_V8U8, gfx::D3DFMT_L6V5U5, gfx::D3DFMT_X8L8V8U8}) {
        if (gfx::Succeeded(System()->CheckDeviceFormat(adapter.ordinal, device.type, mode.format, 0,
                                                       gfx::D3DRTYPE_TEXTURE, format))) {
            mode.bumpFormat = format;
            caps.sampler.bumpMapping = 1;
            return;
        }
    }
}

bool ozmAdapter::CreateDevice(ozmAdapterInfo* adapter, ozmDeviceInfo* device, ozmDisplayMode* mode, int kind)
{
    if (!adapter || !device || !mode || !OpenSystem())
        return false;
    ozmGraphicsSystem* sys = System();
    // Bit 0 of kind selects full screen; no other bit is read here.
    fullScreen = (kind & 1) != 0;

    if (!fullScreen) {
        // Our window system sizes the client area itself, so the window is asked for the mode's
        // size as it stands and the back buffer is whatever client area it got.
        sys->PlaceWindow(window, mode->width, mode->height);
        // The mode record is overwritten with the client size the window got, so a windowed mode
        // holds that size afterwards.
        sys->GetClientSize(window, mode->width, mode->height);
        sys->ShowCursor(true);
    }
    // The back buffer keeps the settings' shape: in a mode or window of another shape it is the
    // largest of its shape inside, and the device shows it scaled to fit between black bars.
    int width = mode->width, height = mode->height;
    if (settings.shapeWidth > 0 && settings.shapeHeight > 0 && width > 0 && height > 0) {
        const gfx::ShownRect inside =
            gfx::FitBackBuffer(settings.shapeWidth, settings.shapeHeight, width, height);
        width = inside.width;
        height = inside.height;
    }
    // reshaped stays false when the shape is unset or the fit equals the mode's size, and then
    // neither the keep-size flag nor the reset below applies.
    const bool reshaped = width != mode->width || height != mode->height;
    backBufferWidth = width;
    backBufferHeight = height;

    // Multisample types below 2 become none, so 1 is treated like 0. A requested type is also
    // dropped for a lockable back buffer, or when the device rejects it for this format and window
    // state.
    auto samples =
        static_cast<gfx::D3DMULTISAMPLE_TYPE>(options.multiSampleType >= 2 ? options.multiSampleType : 0);
    if (samples != gfx::D3DMULTISAMPLE_NONE &&
        (lockableBackBuffer || gfx::Failed(sys->CheckDeviceMultiSampleType(
                                   adapter->ordinal, device->type, mode->format, !fullScreen, samples))))
        samples = gfx::D3DMULTISAMPLE_NONE;

    gfx::D3DPRESENT_PARAMETERS& p = presentParams;
    // The parameters start from zero before the set-up below, so nothing from an earlier device
    // carries over.
    p = gfx::D3DPRESENT_PARAMETERS{};
    // A full-screen device takes the display to the size it is made with: the mode's. A back
    // buffer of another size follows by a reset.
    p.BackBufferWidth = static_cast<uint32_t>(fullScreen ? mode->width : width);
    p.BackBufferHeight = static_cast<uint32_t>(fullScreen ? mode->height : height);
    p.BackBufferFormat = mode->format;
    p.BackBufferCount = 1;
    p.MultiSampleType = samples;
    p.Windowed = !fullScreen;
    p.EnableAutoDepthStencil = autoDepthStencil;
    p.AutoDepthStencilFormat = mode->depthFormat;
    p.Flags = (lockableBackBuffer ? gfx::D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0u) |
              (reshaped ? gfx::D3DPRESENTFLAG_KEEPBACKBUFFERSIZE : 0u);
    p.PresentationInterval = settings.immediatePresent != 0 ? gfx::D3DPRESENT_INTERVAL_IMMEDIATE
                                                            : gfx::D3DPRESENT_INTERVAL_DEFAULT;

    modeStencilBits = mode->stencilBits;
    modeBits = mode->bitsPerPixel;
    // A mode with fewer stencil bits than requested only raises a warning; the device is still
    // made.
    if (modeStencilBits < stencilBits)
        OZM_REPORT(OZM_E_STENCIL_UNSUPPORTED, OZM_WARNING);

    // Full screen tries 85 Hz, then 75 Hz, then 0 twice, while a window tries 0 only. Each try
    // discards the previous device pointer first.
    static constexpr uint32_t kFullScreenRates[] = {85, 75, 0, 0};
    static constexpr uint32_t kWindowRates[] = {0};
    const uint32_t* rates = fullScreen ? kFullScreenRates : kWindowRates;
    const int rateCount = fullScreen ? 4 : 1;
    gfx::Result r = gfx::E_FAIL;
    for (int i = 0; i < rateCount; ++i) {
        p.FullScreen_RefreshRateInHz = rates[i];
        device_.reset();
        r = sys->CreateDevice(adapter->ordinal, device->type, window, device->behaviour, p, device_);
        if (gfx::Succeeded(r) || !RetryWithNextRate(r))
            break;
    }
    // When every try failed, the adapter's first reference device, if it lists one, is tried once
    // with the same parameters. Without one, CreateDevice fails.
    if (gfx::Failed(r) || !device_) {
        device_.reset();
        OZM_REPORT(r, OZM_DEVICE_FAILURE);
        OZM_REPORT(OZM_E_TRYING_REFERENCE_RASTERIZER, OZM_WARNING);
        ozmDeviceInfo* reference = nullptr;
        for (ozmDeviceInfo& d : adapter->devices)
            if (d.type == gfx::D3DDEVTYPE_REF) {
                reference = &d;
                break;
            }
        if (!reference)
            return false;
        r = sys->CreateDevice(adapter->ordinal, reference->type, window, reference->behaviour, p, device_);
        if (gfx::Failed(r) || !device_) {
            device_.reset();
            OZM_REPORT(r, OZM_DEVICE_FAILURE);
            return false;
        }
        // The reference record is marked as not hardware. device now points at it, so caps are
        // unpacked with its behaviour flags and the current device index names it.
        reference->hardware = false;
        device = reference;
    }
    // A full-screen device was made at the mode's size, and this reset brings its back buffer to
    // the fitted size. A failed reset drops the device.
    if (fullScreen && reshaped) {
        p.BackBufferWidth = static_cast<uint32_t>(width);
        p.BackBufferHeight = static_cast<uint32_t>(height);
        r = device_->Reset(p);
        if (gfx::Failed(r)) {
            device_.reset();
            OZM_REPORT(r, OZM_DEVICE_FAILURE);
            return false;
        }
    }

    Clear(0, false);
    r = device_->GetCaps(deviceCaps);
    if (gfx::Failed(r)) {
        OZM_REPORT(r, OZM_DEVICE_FAILURE);
        return false;
    }
    UnpackCaps(deviceCaps, device->behaviour);
    // These limits come from the created device's caps, not from the caps stored at enumeration.
    maxAnisotropy = static_cast<int>(deviceCaps.MaxAnisotropy);
    maxVertexBlendMatrices = static_cast<int>(deviceCaps.MaxVertexBlendMatrices);
    maxTextureWidth = static_cast<int>(deviceCaps.MaxTextureWidth);
    maxTextureHeight = static_cast<int>(deviceCaps.MaxTextureHeight);
    ChooseBumpFormat(*adapter, *device, *mode);

    // The current indices change only when the adapter record lies inside this display's adapters.
    // Records from elsewhere leave currentAdapter and currentDevice as they were.
    const bool ownRecords = adapter >= adapters.data() && adapter < adapters.data() + adapters.size();
    if (ownRecords) {
        currentAdapter = static_cast<int>(adapter - adapters.data());
        currentDevice = static_cast<int>(device - adapter->devices.data());
    }
    Clear(0, false);
    // The connection comes last, after the caps and bump format are known, so the texture
    // environment gets this device's size limits and the mode's bump format.
    ConnectDevice(device_->Gfx(), mode, maxTextureWidth, maxTextureHeight);
    return true;
}
