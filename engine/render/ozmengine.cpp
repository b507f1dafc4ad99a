/*
 * Makes the render engine the process-wide engine, picks an adapter's device and full-screen
 * display mode from the settings, and keeps the texture and base folders in step with the texture
 * environment. The constructor installs the object as both gEngine and gRenderEngine. The
 * destructor clears each one only if it still points here, handing gEngine back to the engine it
 * displaced.
 */
#include "engine/render/ozmengine.h"

#include "engine/render/ozmjoinpath.h"
#include "engine/render/ozmtexture.h"

ozmEngine* gRenderEngine = nullptr;

ozmEngine::ozmEngine() : input(this), previousEngine_(gEngine)
{
    // The one engine object takes over from any foundation-only engine context.
    gEngine = this;
    gRenderEngine = this;
}

ozmEngine::~ozmEngine()
{
    if (gRenderEngine == this)
        gRenderEngine = nullptr;
    if (gEngine == this)
        gEngine = previousEngine_ != this ? previousEngine_ : nullptr;
    window = nullptr;
}

bool ozmEngine::ResetDevice()
{
    // A failed mode change skips restoring the resources.
    if (!SetDisplayMode())
        return false;
    return resources.RestoreAll();
}

// With matchPreferredMode, only modes of the preferred size count, and the first with the
// preferred colour depth wins; otherwise the first desktop-format mode wins. On a miss, index gets
// the last size match (or 0), false is returned and currentMode is unchanged.
bool ozmEngine::ChooseFullScreenMode(const ozmDeviceInfo& device, int& index)
{
    int candidate = 0;
    for (int i = 0; i < device.ModeCount(); ++i) {
        const ozmDisplayMode& m = device.modes[i];
        bool chosen = false;
        if (settings.matchPreferredMode) {
            if (GetModeIndex(m.width, m.height) != settings.preferredModeIndex)
                continue;
            candidate = i;
            chosen = m.bitsPerPixel == settings.preferredColourBits;
        } else if (m.desktopFormat) {
            candidate = i;
            chosen = true;
        }
        if (chosen) {
            index = i;
            currentMode = i;
            return true;
        }
    }
    index = candidate;
    return false;
}

// The first hardware device with a chosen mode wins, and the search has already set currentMode.
// Otherwise device 0 takes its fallback mode. An out-of-range adapter changes nothing; with no
// devices, currentMode is left alone.
void ozmEngine::ChooseDeviceAndMode(int adapter)
{
    if (adapter < 0 || adapter >= AdapterCount())
        return;
    currentAdapter = adapter;
    ozmAdapterInfo& info = adapters[adapter];
    for (int d = 0; d < info.DeviceCount(); ++d) {
        int mode = 0;
        if (info.devices[d].hardware && ChooseFullScreenMode(info.devices[d], mode)) {
            currentDevice = d;
            return;
        }
    }
    currentDevice = 0;
    if (info.DeviceCount() > 0) {
        int mode = 0;
        ChooseFullScreenMode(info.devices[0], mode);
        currentMode = mode;
    }
}

void ozmEngine::Join(std::string& out, const std::string& folder, const char* name)
{
    auto joined = JoinPath(folder.c_str(), name);
    // A null join result leaves out empty.
    out = joined ? joined.get() : "";
}

void ozmEngine::SetFolder(std::string& folder, const char* path, bool relativeToBase)
{
    folder.clear();
    if (!path)
        return;
    if (relativeToBase)
        GetBasePath(folder, path);
    else
        folder = path;
}

void ozmEngine::SetTextureFolder(const char* path, bool relativeToBase)
{
    SetFolder(textureFolder, path, relativeToBase);
    // Copies both folders to the texture environment, so texture loading sees the new folder.
    ShareFolders();
}

void ozmEngine::ShareFolders() const
{
    ozmTextureEnvironment& env = ozmGetTextureEnvironment();
    env.textureFolder = textureFolder;
    env.baseFolder = baseFolder;
}
