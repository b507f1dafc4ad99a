#include "engine/shell/ozmpcengine.h"

#include "engine/core/ozmerror.h"
#include "engine/shell/ozmconfigdialog.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

ozmPCEngine::ozmPCEngine()
    : configDialog([](ozmPCEngine& engine) { return ozmEngineConfigDialog::Run(engine); })
{
    SetBaseFolder();
}

ozmPCEngine::~ozmPCEngine()
{
    ReleaseDevice();
    FreeAdapters();
}

void ozmPCEngine::SetBaseFolder()
{
    std::error_code error;
    std::string folder = std::filesystem::current_path(error).string();
    std::replace(folder.begin(), folder.end(), '\\', '/');
    // The root itself is the one folder that keeps its separator; joining adds its own.
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    baseFolder = folder;
    ShareFolders();
}

bool ozmPCEngine::Init(const ozmDisplaySettings* given)
{
    if (given)
        settings = *given;
    SetBaseFolder();
    fullScreen = !settings.windowed;
    Release();
    if (!OpenSystem()) {
        OZM_REPORT(OZM_E_RUNTIME9_MISSING, OZM_CRITICAL);
        return false;
    }
    if (!Enumerate())
        return false;

    if (settings.adapter < 0 || settings.adapter >= AdapterCount())
        settings.adapter = 0;
    currentAdapter = settings.adapter;
    ozmAdapterInfo& adapter = adapters[currentAdapter];
    // A negative index asks for the default device, the adapter's last; only a device that
    // was asked for by index and is not there is reported.
    if (settings.device >= adapter.DeviceCount())
        OZM_REPORT(OZM_E_DEFAULT_DEVICE_UNSUPPORTED, OZM_WARNING);
    if (settings.device < 0 || settings.device >= adapter.DeviceCount())
        settings.device = adapter.DeviceCount() - 1;
    currentDevice = settings.device;
    const ozmDeviceInfo& device = adapter.devices[currentDevice];
    if (settings.mode >= device.ModeCount())
        settings.mode = device.ModeCount() - 1;
    currentMode = settings.mode;

    if (settings.showConfigDialog && configDialog && !configDialog(*this))
        return false;
    return true;
}

bool ozmPCEngine::Release()
{
    FreeAdapters();
    ReleaseDevice();
    return true;
}

void ozmPCEngine::ResetRenderQueue()
{
    // Nothing queued for one device is drawn on the next; the queue keeps its camera.
    const ozmVector3 camera = renderer.cameraPosition;
    renderer.Reset(renderer.hasCamera ? &camera : nullptr);
}

bool ozmPCEngine::SetDisplayMode()
{
    ReleaseDevice();
    ResetRenderQueue();
    ozmAdapterInfo* adapter = CurrentAdapter();
    ozmDeviceInfo* device = CurrentDevice();
    if (!adapter || !device)
        return false;

    ozmDisplayMode windowMode;
    ozmDisplayMode* mode = nullptr;
    int kind = 0;
    if (currentMode >= 0) {
        if (currentMode >= device->ModeCount())
            return false;
        mode = &device->modes[currentMode];
        kind = 3;
    } else {
        const int index = currentMode == -4   ? settings.largeWindowMode
                          : currentMode == -3 ? settings.mediumWindowMode
                                              : settings.smallWindowMode;
        // A window-size index without a size of its own falls back to the smallest window
        // rather than leaving the size undefined.
        if (!GetModeSize(index, windowMode.width, windowMode.height)) {
            windowMode.width = 640;
            windowMode.height = 480;
        }
        FindDefaultMode(windowMode);
        mode = &windowMode;
        kind = 2;
    }
    if (!CreateDevice(adapter, device, mode, kind)) {
        ReleaseDevice();
        return false;
    }
    viewportSet.SetViewport(0, ozmViewportSet::WholeTarget(backBufferWidth, backBufferHeight), false);
    ResetRenderQueue();
    lastModeWindow = window;
    return true;
}
