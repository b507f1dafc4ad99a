// Adapter, device-type and display-mode enumeration, and the depth-stencil choice.
#include "engine/shell/ozmadapter.h"

#include "engine/core/ozmerror.h"

#include <algorithm>

namespace {

constexpr int kMaxScratchModes = 100;
constexpr int kMaxFormats = 50;
constexpr int32_t kModeFormats[] = {OZM_FMT_X8R8G8B8, OZM_FMT_A8R8G8B8, OZM_FMT_A2R10G10B10,
                                    OZM_FMT_X1R5G5B5, OZM_FMT_A1R5G5B5, OZM_FMT_R5G6B5};

struct FormatChoice {
    int32_t format = OZM_FMT_UNKNOWN;
    bool accepted = false;
    int stencilBits = 0;
    int32_t depthFormat = OZM_FMT_UNKNOWN;
};

} // namespace

int FormatBits(int32_t format)
{
    switch (format) {
    case OZM_FMT_R8G8B8:
        return 24;
    case OZM_FMT_A8R8G8B8:
    case OZM_FMT_X8R8G8B8:
    case OZM_FMT_X8L8V8U8:
    case OZM_FMT_Q8W8V8U8:
    case OZM_FMT_V16U16:
    case OZM_FMT_D32:
    case OZM_FMT_D24S8:
    case OZM_FMT_D24X8:
    case OZM_FMT_D24X4S4:
        return 32;
    case OZM_FMT_R5G6B5:
    case OZM_FMT_X1R5G5B5:
    case OZM_FMT_A1R5G5B5:
    case OZM_FMT_A4R4G4B4:
    case OZM_FMT_A8R3G3B2:
    case OZM_FMT_X4R4G4B4:
    case OZM_FMT_A8L8:
    case OZM_FMT_V8U8:
    case OZM_FMT_L6V5U5:
    case OZM_FMT_D16_LOCKABLE:
    case OZM_FMT_D15S1:
    case OZM_FMT_D16:
        return 16;
    case OZM_FMT_R3G3B2:
    case OZM_FMT_A8:
    case OZM_FMT_A8P8:
    case OZM_FMT_P8:
    case OZM_FMT_L8:
    case OZM_FMT_A4L4:
        return 8;
    default:
        return 0;
    }
}

bool CompareDisplayModes(const ozmDisplayMode& a, const ozmDisplayMode& b)
{
    if (a.width != b.width)
        return a.width < b.width;
    if (a.height != b.height)
        return a.height < b.height;
    return a.bitsPerPixel > b.bitsPerPixel;
}

bool ozmAdapter::FindDepthStencil(int adapter, ozmDevType type, int32_t format, int32_t& depthFormat,
                                  int& depth, int& stencil)
{
    ozmGraphicsSystem* sys = System();
    if (!sys)
        return false;
    const int s = stencilBits;
    auto accepts = [&](int32_t candidate, int d, int st) {
        if (gfx::Failed(sys->CheckDeviceFormat(adapter, type, format, true, candidate)) ||
            gfx::Failed(sys->CheckDepthStencilMatch(adapter, type, format, format, candidate)))
            return false;
        depthFormat = candidate;
        depth = d;
        stencil = st;
        return true;
    };
    for (;;) {
        const int d = depthBits;
        if (d < 17 && s == 0 && accepts(OZM_FMT_D16, 16, 0))
            return true;
        if (d <= 15 && s <= 1 && accepts(OZM_FMT_D15S1, 15, 1))
            return true;
        if (d < 25) {
            if (s == 0 && accepts(OZM_FMT_D24X8, 24, 0))
                return true;
            if (s <= 8 && accepts(OZM_FMT_D24S8, 24, 8))
                return true;
            if (s <= 4 && accepts(OZM_FMT_D24X4S4, 24, 4))
                return true;
        }
        if (d < 33 && s == 0 && accepts(OZM_FMT_D32, 32, 0))
            return true;
        // The lowered request stays for the formats tried after this one.
        if (d == 32)
            depthBits = 24;
        else if (d == 24)
            depthBits = 16;
        else if (d == 16)
            depthBits = 15;
        else
            return false;
    }
}

uint32_t ozmAdapter::BehaviourFlags(const ozmDeviceCaps& c) const
{
    uint32_t flags = OZM_CREATE_SOFTWARE_VERTEXPROCESSING;
    if ((c.devCaps & OZM_DEVCAPS_HWTRANSFORMANDLIGHT) && c.vertexShaderVersion >= 0x100) {
        const bool hardwareAllowed =
            options.hwVertexProcessing && options.hwTransform && !options.softwareVertexProcessing;
        if (hardwareAllowed && options.pureDevice && (c.devCaps & OZM_DEVCAPS_PUREDEVICE))
            flags = OZM_CREATE_PUREDEVICE | OZM_CREATE_HARDWARE_VERTEXPROCESSING;
        else if (hardwareAllowed && (c.vertexProcessingCaps & OZM_VTXPCAPS_DIRECTIONALLIGHTS))
            flags = OZM_CREATE_HARDWARE_VERTEXPROCESSING;
        else
            flags = OZM_CREATE_MIXED_VERTEXPROCESSING;
    }
    return flags | OZM_CREATE_MULTITHREADED;
}

bool ozmAdapter::AcceptFormat(ozmAdapterInfo& adapter, ozmDeviceInfo& device, int32_t format,
                              int32_t& depthFormat, int& stencil)
{
    ozmGraphicsSystem* sys = System();
    static constexpr struct {
        ozmDevType type;
        const char* name;
    } kTypes[] = {{OZM_DEVTYPE_HAL, "HAL"}, {OZM_DEVTYPE_SW, "SOFTWARE"}, {OZM_DEVTYPE_REF, "REFERENCE"}};
    bool typeFound = false;
    for (const auto& t : kTypes) {
        if (gfx::Failed(sys->CheckDeviceType(adapter.ordinal, t.type, format, format, false)))
            continue;
        device.type = t.type;
        device.name = t.name;
        device.hardware = t.type == OZM_DEVTYPE_HAL;
        sys->GetDeviceCaps(adapter.ordinal, t.type, device.caps);
        typeFound = true;
        break;
    }
    if (!typeFound)
        return false;
    device.behaviour = BehaviourFlags(device.caps);
    if (!autoDepthStencil)
        return true;
    int depth = 0;
    if (FindDepthStencil(adapter.ordinal, device.type, format, depthFormat, depth, stencil))
        return true;
    if (stencilBits == 0)
        return false;
    const int requested = stencilBits;
    stencilBits = 0;
    const bool found = FindDepthStencil(adapter.ordinal, device.type, format, depthFormat, depth, stencil);
    stencilBits = requested;
    return found;
}

bool ozmAdapter::Enumerate()
{
    FreeAdapters();
    ozmGraphicsSystem* sys = System();
    depthBits = options.depthBits;
    autoDepthStencil = true;

    const int count = sys ? std::min(sys->GetAdapterCount(), kMaxAdapters) : 0;
    for (int a = 0; a < count; ++a) {
        ozmAdapterInfo adapter;
        adapter.ordinal = a;
        adapter.name = sys->GetAdapterDescription(a).substr(0, 63);
        sys->GetAdapterDisplayMode(a, adapter.desktop);

        std::vector<FormatChoice> formats{{adapter.desktop.format}};
        std::vector<ozmDisplayMode> kept;
        for (int32_t format : kModeFormats) {
            const int modeCount = sys->GetAdapterModeCount(a, format);
            for (int m = 0; m < modeCount; ++m) {
                if (static_cast<int>(formats.size()) >= kMaxFormats ||
                    static_cast<int>(kept.size()) >= kMaxScratchModes)
                    break;
                ozmModeDesc desc;
                if (!sys->EnumAdapterModes(a, format, m, desc))
                    continue;
                const int index = ozmGetModeIndex(settings, desc.width, desc.height);
                const int bits = FormatBits(desc.format);
                if (index == kModeIndexOther || index < settings.modeIndexMin ||
                    index > settings.modeIndexMax)
                    continue;
                if (bits < settings.minColourBits || bits > settings.maxColourBits)
                    continue;
                const bool duplicate = std::any_of(kept.begin(), kept.end(), [&](const ozmDisplayMode& k) {
                    return k.width == desc.width && k.height == desc.height && k.format == desc.format;
                });
                if (duplicate)
                    continue;
                ozmDisplayMode mode;
                mode.width = desc.width;
                mode.height = desc.height;
                mode.bitsPerPixel = bits;
                mode.format = desc.format;
                kept.push_back(mode);
                const bool known = std::any_of(formats.begin(), formats.end(), [&](const FormatChoice& f) {
                    return f.format == desc.format;
                });
                if (!known)
                    formats.push_back({desc.format});
            }
        }
        std::stable_sort(kept.begin(), kept.end(), CompareDisplayModes);

        ozmDeviceInfo device;
        const int requestedStencil = stencilBits;
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) {
                if (requestedStencil == 0)
                    break;
                stencilBits = 0;
            }
            for (FormatChoice& f : formats) {
                if (f.accepted)
                    continue;
                f.accepted = AcceptFormat(adapter, device, f.format, f.depthFormat, f.stencilBits);
            }
        }
        stencilBits = requestedStencil;

        for (const ozmDisplayMode& k : kept) {
            auto f = std::find_if(formats.begin(), formats.end(),
                                  [&](const FormatChoice& c) { return c.format == k.format && c.accepted; });
            if (f == formats.end())
                continue;
            ozmDisplayMode mode = k;
            mode.stencilBits = f->stencilBits;
            mode.depthFormat = f->depthFormat;
            mode.desktopFormat = k.format == adapter.desktop.format;
            device.modes.push_back(mode);
        }
        device.desktopFormatAccepted = formats.front().accepted;
        if (device.ModeCount() > 0)
            adapter.devices.push_back(std::move(device));
        if (adapter.DeviceCount() > 0)
            adapters.push_back(std::move(adapter));
    }
    if (adapters.empty()) {
        OZM_REPORT(OZM_E_NO_DEVICE_ACCEPTED, OZM_CRITICAL);
        return false;
    }
    return true;
}

bool ozmAdapter::FindDefaultMode(ozmDisplayMode& mode)
{
    mode.bitsPerPixel = 0;
    for (const ozmAdapterInfo& adapter : adapters) {
        for (const ozmDeviceInfo& device : adapter.devices) {
            if (!device.desktopFormatAccepted)
                continue;
            bool copied = false;
            for (const ozmDisplayMode& m : device.modes) {
                if (!m.desktopFormat)
                    continue;
                mode.bitsPerPixel = m.bitsPerPixel;
                mode.stencilBits = m.stencilBits;
                mode.format = adapter.desktop.format;
                mode.bumpFormat = m.bumpFormat;
                mode.depthFormat = m.depthFormat;
                copied = true;
                if (m.depthFormat == OZM_FMT_D32 || m.depthFormat == OZM_FMT_D24S8 ||
                    m.depthFormat == OZM_FMT_D24X8 || m.depthFormat == OZM_FMT_D32F_LOCKABLE)
                    return true;
            }
            if (copied)
                return true;
        }
    }
    return false;
}
