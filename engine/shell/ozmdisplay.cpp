/*
 * Keeps the base display's shared bookkeeping. It opens and closes the graphics system at most
 * once per open, looks up the current adapter and device records by index, and keeps the present
 * interval in the settings, the parameters and any live device. It also answers viewport
 * rectangles from its viewport set.
 */
#include "engine/shell/ozmdisplay.h"

ozmDisplay::ozmDisplay() : viewportSet(this) {}

ozmDisplay::~ozmDisplay()
{
    // The device goes before the system it came from is closed.
    device_.reset();
    CloseSystem();
}

void ozmDisplay::FreeAdapters()
{
    adapters.clear();
    // With both indices at -1, CurrentAdapter and CurrentDevice return null.
    currentAdapter = -1;
    currentDevice = -1;
}

void ozmDisplay::SetImmediatePresent(bool immediate)
{
    // An unchanged choice returns early without touching the parameters or the device.
    if ((settings.immediatePresent != 0) == immediate)
        return;
    settings.immediatePresent = immediate ? 1 : 0;
    presentParams.PresentationInterval =
        immediate ? gfx::D3DPRESENT_INTERVAL_IMMEDIATE : gfx::D3DPRESENT_INTERVAL_DEFAULT;
    if (device_)
        device_->SetPresentationInterval(presentParams.PresentationInterval);
}

ozmAdapterInfo* ozmDisplay::CurrentAdapter()
{
    if (currentAdapter < 0 || currentAdapter >= AdapterCount())
        return nullptr;
    return &adapters[currentAdapter];
}

ozmDeviceInfo* ozmDisplay::CurrentDevice()
{
    ozmAdapterInfo* adapter = CurrentAdapter();
    if (!adapter || currentDevice < 0 || currentDevice >= adapter->DeviceCount())
        return nullptr;
    return &adapter->devices[currentDevice];
}

bool ozmDisplay::OpenSystem()
{
    if (systemOpen_)
        return true;
    if (!system_ || !system_->Open())
        return false;
    systemOpen_ = true;
    return true;
}

void ozmDisplay::CloseSystem()
{
    if (systemOpen_ && system_)
        system_->Close();
    // The flag clears even without a system, so the next OpenSystem tries to open again.
    systemOpen_ = false;
}

ozmDeviceOptions ozmDeviceOptions::Cleared()
{
    ozmDeviceOptions o;
    o.hwRasterization = o.hwVertexProcessing = o.pureDevice = o.softwareVertexProcessing = 0;
    o.meshOption = o.hwTransform = o.skinning = o.wFog = o.tableFog = o.vertexFog = o.wBuffer = 0;
    o.depthBits = 0;
    o.multiSampleType = 0;
    o.sampler = ozmSamplerOptions{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0};
    o.normalizeNormals = 0;
    return o;
}

ozmViewportRect ozmDisplay::GetViewportRect(int index) const
{
    // Out-of-range indices give an empty rectangle.
    if (index < 0 || index >= kViewportCount)
        return {};
    const ozmViewport& v = viewportSet.viewports[index];
    return {v.x, v.y, v.width, v.height};
}
