// Device creation, clearing, presenting and release.
#include "engine/shell/ozmadapter.h"

#include "engine/core/ozmerror.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/texture/ozmtexturebase.h"
#include "platform/gfx/gldevice.h"

namespace {

bool RetryWithNextRate(gfx::Result r)
{
    return r == gfx::D3DERR_INVALIDCALL || r == gfx::D3DERR_NOTAVAILABLE;
}

} // namespace

bool ozmAdapter::Present()
{
    if (device_)
        device_->Present();
    return true;
}

bool ozmAdapter::Clear(uint32_t colour, bool setViewport)
{
    if (!device_)
        return true;
    if (setViewport)
        device_->SetViewport(0, 0, backBufferWidth, backBufferHeight, 0.0f, 1.0f);
    uint32_t flags = OZM_CLEAR_TARGET;
    if (autoDepthStencil)
        flags |= OZM_CLEAR_ZBUFFER;
    if (modeStencilBits > 0)
        flags |= OZM_CLEAR_STENCIL;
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
    if (mode && mode->format != OZM_FMT_UNKNOWN)
        env.displayFormat = mode->format;
    if (mode && mode->bumpFormat != OZM_FMT_UNKNOWN)
        env.bumpFormat = mode->bumpFormat;
    env.maxTextureWidth = maxWidth;
    env.maxTextureHeight = maxHeight;
    gfx::DeviceErrorSink toReporter = [](gfx::Result, const char* text) { ozmReportText(text, OZM_WARNING); };
    gfx::SetDeviceErrorSink(device ? toReporter : nullptr);
}

} // namespace

bool ozmAdapter::ReleaseDevice()
{
    ConnectDevice(nullptr, nullptr, 0, 0);
    if (device_) {
        device_->Reset(presentParams);
        device_.reset();
    }
    CloseSystem();
    return true;
}

void ozmAdapter::UnpackCaps(const ozmDeviceCaps& c, uint32_t behaviour)
{
    const bool mixed = (behaviour & OZM_CREATE_MIXED_VERTEXPROCESSING) != 0;
    const bool directional = (c.vertexProcessingCaps & OZM_VTXPCAPS_DIRECTIONALLIGHTS) != 0;
    caps.hwRasterization = (c.devCaps & OZM_DEVCAPS_HWRASTERIZATION) != 0;
    caps.hwVertexProcessing = directional;
    caps.pureDevice = (behaviour & OZM_CREATE_PUREDEVICE) != 0;
    caps.softwareVertexProcessing = mixed;
    caps.hwTransform = !(mixed && !(directional && c.maxVertexBlendMatrices >= 3));
    caps.skinning = 1;
    caps.wFog = (c.rasterCaps & OZM_RASTERCAPS_WFOG) != 0;
    caps.tableFog = (c.rasterCaps & OZM_RASTERCAPS_FOGTABLE) != 0;
    caps.vertexFog = (c.rasterCaps & OZM_RASTERCAPS_FOGVERTEX) != 0;
    caps.wBuffer = (c.rasterCaps & OZM_RASTERCAPS_WBUFFER) != 0;
    ozmSamplerOptions& s = caps.sampler;
    s.multiTexture = c.maxSimultaneousTextures >= 2;
    s.mipMapping = (c.rasterCaps & OZM_RASTERCAPS_MIPMAPLODBIAS) != 0;
    s.anisoMag1 = s.anisoMag2 = 0;
    s.anisoMag3 = (c.textureFilterCaps & OZM_FILTERCAPS_MAGFANISOTROPIC) != 0;
    s.linearMag = (c.textureFilterCaps & OZM_FILTERCAPS_MAGFLINEAR) != 0;
    s.pointMag = (c.textureFilterCaps & OZM_FILTERCAPS_MAGFPOINT) != 0;
    s.anisoMin = (c.textureFilterCaps & OZM_FILTERCAPS_MINFANISOTROPIC) != 0;
    s.linearMin = (c.textureFilterCaps & OZM_FILTERCAPS_MINFLINEAR) != 0;
    s.pointMin = (c.textureFilterCaps & OZM_FILTERCAPS_MINFPOINT) != 0;
    s.linearMip = (c.textureFilterCaps & OZM_FILTERCAPS_MIPFLINEAR) != 0;
    s.pointMip = (c.textureFilterCaps & OZM_FILTERCAPS_MIPFPOINT) != 0;
}

void ozmAdapter::ChooseBumpFormat(ozmAdapterInfo& adapter, ozmDeviceInfo& device, ozmDisplayMode& mode)
{
    caps.sampler.bumpMapping = 0;
    const uint32_t ops = deviceCaps.textureOpCaps & 0xFF;
    if (!(ops & 0x16) || !(ops & 0x17))
        return;
    for (int32_t format : {OZM_FMT_V8U8, OZM_FMT_L6V5U5, OZM_FMT_X8L8V8U8}) {
        if (gfx::Succeeded(
                System()->CheckDeviceFormat(adapter.ordinal, device.type, mode.format, false, format))) {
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
    fullScreen = (kind & 1) != 0;

    if (!fullScreen) {
        // Our window system sizes the client area itself, so the window is asked for the mode's
        // size as it stands and the back buffer is whatever client area it got.
        sys->PlaceWindow(window, mode->width, mode->height);
        sys->GetClientSize(window, mode->width, mode->height);
        sys->ShowCursor(true);
    }
    backBufferWidth = mode->width;
    backBufferHeight = mode->height;

    int samples = options.multiSampleType >= 2 ? options.multiSampleType : 0;
    if (samples &&
        (lockableBackBuffer || gfx::Failed(sys->CheckDeviceMultiSampleType(
                                   adapter->ordinal, device->type, mode->format, !fullScreen, samples))))
        samples = 0;

    ozmPresentParams& p = presentParams;
    p = ozmPresentParams{};
    p.backBufferWidth = mode->width;
    p.backBufferHeight = mode->height;
    p.backBufferFormat = mode->format;
    p.backBufferCount = 1;
    p.multiSampleType = samples;
    p.window = window;
    p.windowed = !fullScreen;
    p.autoDepthStencil = autoDepthStencil;
    p.depthStencilFormat = mode->depthFormat;
    p.lockableBackBuffer = lockableBackBuffer;
    p.immediatePresent = settings.immediatePresent != 0;

    modeStencilBits = mode->stencilBits;
    modeBits = mode->bitsPerPixel;
    if (modeStencilBits < stencilBits)
        OZM_REPORT(OZM_E_STENCIL_UNSUPPORTED, OZM_WARNING);

    static constexpr int kFullScreenRates[] = {85, 75, 0, 0};
    static constexpr int kWindowRates[] = {0};
    const int* rates = fullScreen ? kFullScreenRates : kWindowRates;
    const int rateCount = fullScreen ? 4 : 1;
    gfx::Result r = gfx::E_FAIL;
    for (int i = 0; i < rateCount; ++i) {
        p.refreshRate = rates[i];
        device_.reset();
        r = sys->CreateDevice(adapter->ordinal, device->type, window, device->behaviour, p, device_);
        if (gfx::Succeeded(r) || !RetryWithNextRate(r))
            break;
    }
    if (gfx::Failed(r) || !device_) {
        device_.reset();
        OZM_REPORT(r, OZM_DEVICE_FAILURE);
        OZM_REPORT(OZM_E_TRYING_REFERENCE_RASTERIZER, OZM_WARNING);
        ozmDeviceInfo* reference = nullptr;
        for (ozmDeviceInfo& d : adapter->devices)
            if (d.type == OZM_DEVTYPE_REF) {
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
        reference->hardware = false;
        device = reference;
    }

    Clear(0, false);
    r = device_->GetCaps(deviceCaps);
    if (gfx::Failed(r)) {
        OZM_REPORT(r, OZM_DEVICE_FAILURE);
        return false;
    }
    UnpackCaps(deviceCaps, device->behaviour);
    maxAnisotropy = deviceCaps.maxAnisotropy;
    maxVertexBlendMatrices = deviceCaps.maxVertexBlendMatrices;
    maxTextureWidth = deviceCaps.maxTextureWidth;
    maxTextureHeight = deviceCaps.maxTextureHeight;
    ChooseBumpFormat(*adapter, *device, *mode);

    const bool ownRecords = adapter >= adapters.data() && adapter < adapters.data() + adapters.size();
    if (ownRecords) {
        currentAdapter = static_cast<int>(adapter - adapters.data());
        currentDevice = static_cast<int>(device - adapter->devices.data());
    }
    Clear(0, false);
    ConnectDevice(device_->Gfx(), mode, maxTextureWidth, maxTextureHeight);
    return true;
}
